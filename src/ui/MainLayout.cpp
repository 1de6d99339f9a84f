#include "ui/MainLayout.h"

#include "model/form/FormIds.h"

namespace {

using K = ControlKind;
constexpr unsigned RO = FLAG_READ_ONLY;
constexpr unsigned DIS = FLAG_DISABLED;

}  // namespace

const std::vector<ControlRow>& MainDialogLayout() {
    static const std::vector<ControlRow> layout = {
        // Input
        {ID_GROUP_INPUT, K::Group, "Input", 6, 6, 216, 90, 0},
        {ID_POS0, K::NumberEdit, "", 72, 27, 30, 12, 0},
        {ID_POS100, K::NumberEdit, "", 72, 39, 30, 12, 0},
        {ID_GAUGE0, K::NumberEdit, "", 132, 27, 30, 12, 0},
        {ID_GAUGE100, K::NumberEdit, "", 132, 39, 30, 12, 0},
        {ID_LIN_CORRECTION, K::CheckBox, "Lin.correction", 24, 54, 60, 12, FLAG_TEXT_LEFT},
        {0, K::LabelRight, "Gauge 0%", 18, 27, 42, 12, 0},
        {0, K::LabelRight, "Gauge 100%", 24, 39, 42, 12, 0},
        // Below the frame's line, whose height follows the group's title.
        {0, K::LabelCenter, "Pos.", 72, 18, 24, 8, 0},
        {0, K::LabelCenter, "Gauge", 138, 18, 24, 8, 0},
        {ID_SET0, K::Button, "SET", 192, 27, 24, 12, 0},
        {ID_SET100, K::Button, "SET", 192, 39, 24, 12, 0},
        {ID_LIN_TABLE, K::Button, "Lin.table", 138, 54, 54, 12, 0},
        {ID_GAUGE0_UNITS_LABEL, K::Label, "units", 168, 27, 18, 8, 0},
        {ID_GAUGE100_UNITS_LABEL, K::Label, "units", 168, 39, 18, 8, 0},
        {0, K::Label, "deg", 108, 27, 12, 8, 0},
        {0, K::Label, "deg", 108, 39, 12, 8, 0},
        {0, K::LabelRight, "Full Scale :", 24, 78, 42, 12, 0},
        {0, K::Label, "deg", 108, 78, 12, 8, 0},
        {ID_FS_GAUGE_UNITS_LABEL, K::Label, "units", 168, 78, 18, 8, 0},
        {ID_FS_POS, K::NumberEdit, "", 72, 78, 30, 12, RO | DIS},
        {ID_FS_GAUGE, K::NumberEdit, "", 132, 78, 30, 12, RO | DIS},
        // Damping
        {ID_GROUP_DAMPING, K::Group, "Damping", 6, 96, 216, 66, 0},
        {ID_TIME0, K::NumberEdit, "", 72, 108, 30, 12, 0},
        {ID_TIME_SW, K::NumberEdit, "", 72, 120, 30, 12, 0},
        {ID_TIME_SW_HYS, K::NumberEdit, "", 72, 132, 30, 12, 0},
        {ID_TIME1, K::NumberEdit, "", 72, 144, 30, 12, 0},
        {ID_TIME_SW_UNITS, K::NumberEdit, "", 132, 120, 30, 12, DIS},
        {0, K::LabelRight, "Time 0", 24, 108, 42, 8, 0},
        {0, K::LabelRight, "Time SW", 24, 120, 42, 8, 0},
        {0, K::LabelRight, "Time SW hys", 18, 132, 48, 8, 0},
        {0, K::LabelRight, "Time 1", 24, 144, 42, 8, 0},
        {0, K::Label, "% FS", 108, 120, 18, 8, 0},
        {0, K::Label, "% FS", 108, 132, 18, 8, 0},
        {0, K::Label, "s", 108, 108, 12, 8, 0},
        {0, K::Label, "s", 108, 144, 12, 8, 0},
        {ID_TIME_SW_UNITS_LABEL, K::Label, "units", 168, 120, 18, 8, 0},
        // Output
        {ID_GROUP_OUTPUT, K::Group, "Output", 228, 6, 204, 66, 0},
        {ID_IOUT0, K::NumberEdit, "", 300, 24, 30, 12, 0},
        {ID_IOUT100, K::NumberEdit, "", 300, 36, 30, 12, 0},
        {ID_IOUT_ERR, K::NumberEdit, "", 300, 54, 30, 12, 0},
        {0, K::LabelRight, "Iout @ 0%", 252, 24, 42, 8, 0},
        {0, K::LabelRight, "Iout @ 100%", 247, 36, 48, 8, 0},
        {0, K::LabelRight, "Iout ERR", 247, 54, 48, 8, 0},
        {0, K::Label, "mA", 336, 24, 12, 8, 0},
        {0, K::Label, "mA", 336, 36, 12, 8, 0},
        {0, K::Label, "mA", 336, 54, 12, 8, 0},
        // Relays
        {ID_GROUP_RELAYS, K::Group, "Relays", 228, 78, 204, 108, 0},
        {ID_RE1_SET, K::NumberEdit, "", 300, 108, 30, 12, 0},
        {ID_RE1_HYS, K::NumberEdit, "", 300, 120, 30, 12, 0},
        {ID_RE1_UNITS, K::NumberEdit, "", 360, 108, 30, 12, DIS},
        {ID_RE2_SET, K::NumberEdit, "", 300, 156, 30, 12, 0},
        {ID_RE2_HYS, K::NumberEdit, "", 300, 168, 30, 12, 0},
        {ID_RE2_UNITS, K::NumberEdit, "", 360, 156, 30, 12, DIS},
        {ID_RE1_NO, K::Radio, "NO", 300, 96, 24, 8, FLAG_GROUP_START},
        {ID_RE1_NC, K::Radio, "NC", 331, 96, 24, 8, 0},
        {ID_RE1_OFF, K::Radio, "OFF", 360, 96, 30, 8, 0},
        {ID_RE2_NO, K::Radio, "NO", 300, 144, 24, 8, FLAG_GROUP_START},
        {ID_RE2_NC, K::Radio, "NC", 331, 144, 24, 8, 0},
        {ID_RE2_OFF, K::Radio, "OFF", 360, 144, 30, 8, 0},
        {0, K::LabelRight, "RE2 type", 252, 144, 42, 8, 0},
        {0, K::LabelRight, "RE1 setpoint", 247, 108, 42, 8, 0},
        {0, K::LabelRight, "RE1 hys", 247, 120, 42, 8, 0},
        {0, K::LabelRight, "RE2 setpoint", 252, 156, 42, 8, 0},
        {0, K::LabelRight, "RE2 hys", 252, 168, 42, 8, 0},
        {0, K::LabelRight, "RE1 type", 247, 96, 42, 8, 0},
        {0, K::Label, "% FS", 336, 108, 18, 8, 0},
        {0, K::Label, "% FS", 336, 120, 18, 8, 0},
        {0, K::Label, "% FS", 336, 156, 18, 8, 0},
        {0, K::Label, "% FS", 336, 168, 18, 8, 0},
        {ID_RE1_UNITS_LABEL, K::Label, "units", 396, 108, 18, 8, 0},
        {ID_RE2_UNITS_LABEL, K::Label, "units", 396, 156, 18, 8, 0},
        // Misc
        {ID_GROUP_MISC, K::Group, "Misc", 6, 168, 216, 84, 0},
        {ID_SERIAL_NO, K::TextEdit, "", 72, 186, 66, 12, 0},
        {ID_TYPE, K::TextEdit, "", 72, 198, 66, 12, 0},
        {ID_UNITS, K::TextEdit, "", 72, 216, 30, 12, 0},
        {0, K::LabelRight, "Serial No", 24, 186, 42, 8, 0},
        {0, K::LabelRight, "Type", 24, 198, 42, 8, 0},
        {0, K::LabelRight, "Gauge units", 24, 216, 42, 8, 0},
        {0, K::LabelRight, "Data of last cal", 12, 234, 54, 8, 0},
        {0, K::Label, "( bar, MPa, C)", 108, 216, 78, 8, 0},
        {ID_LAST_CAL, K::TextEdit, "", 72, 234, 66, 12, RO},
        // Actual Data
        {ID_GROUP_ACTUAL_DATA, K::Group, "Actual Data", 6, 258, 216, 72, 0},
        {ID_POINTER_POS, K::TextEdit, "", 60, 294, 30, 12, RO},
        {ID_LIVE_GAUGE, K::TextEdit, "", 120, 294, 30, 12, RO},
        {ID_OUTPUT, K::TextEdit, "", 60, 312, 30, 12, RO},
        {ID_STATUS, K::TextEdit, "", 60, 270, 48, 12, RO},
        {ID_FW_VERSION, K::TextEdit, "", 156, 270, 60, 12, RO},
        {0, K::LabelRight, "Pointer pos", 12, 294, 42, 8, 0},
        {0, K::LabelRight, "Output", 12, 312, 42, 8, 0},
        {0, K::LabelRight, "Status", 12, 270, 42, 8, 0},
        {0, K::LabelRight, "FW Ver", 114, 270, 36, 8, 0},
        {0, K::Label, "deg", 96, 294, 12, 8, 0},
        {0, K::Label, "mA", 96, 312, 12, 8, 0},
        {ID_LIVE_GAUGE_UNITS_LABEL, K::Label, "units", 156, 294, 18, 8, 0},
        // Unit
        {ID_GROUP_UNIT, K::Group, "Unit", 228, 192, 204, 54, 0},
        {ID_READ, K::Button, "Read", 246, 222, 50, 14, 0},
        {ID_WRITE, K::Button, "Write", 306, 222, 50, 14, 0},
        {ID_FACTORY_RESET, K::Button, "Factory reset", 366, 204, 50, 14, 0},
        {ID_ZERO, K::Button, "Zero", 366, 222, 50, 14, 0},
        {ID_CHECK, K::Button, "Check...", 246, 204, 50, 14, 0},
        {ID_MORE, K::Button, "More", 306, 204, 50, 14, 0},
        // File
        {ID_GROUP_FILE, K::Group, "File", 228, 252, 204, 42, 0},
        {ID_LOAD, K::Button, "Load", 246, 270, 50, 14, 0},
        {ID_SAVE, K::Button, "Save", 306, 270, 50, 14, 0},
        {ID_REPORT, K::Button, "Report", 366, 270, 50, 14, 0},
        // Outside the groups
        {ID_COM_PORT, K::ComboBox, "", 306, 313, 42, 66, 0},
        {0, K::Label, "COM Port", 306, 300, 42, 8, 0},
        {ID_EXIT, K::Button, "Exit", 366, 312, 50, 14, 0},
        {ID_SENSOR_DEBUG, K::Button, "Sensor Debug", 246, 312, 50, 14, 0},
        {ID_PROGRESS, K::Progress, "", 6, 336, 426, 12, 0},
    };
    return layout;
}
