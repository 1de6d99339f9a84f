#pragma once
// Control ids of the main window, shared by the form model, the input rules and
// the window itself.

// Numeric fields.
constexpr int ID_POS0 = 1000;          // "Gauge 0%", column "Pos."
constexpr int ID_GAUGE0 = 203;         // "Gauge 0%", column "Gauge"
constexpr int ID_POS100 = 204;         // "Gauge 100%", column "Pos."
constexpr int ID_GAUGE100 = 205;       // "Gauge 100%", column "Gauge"
constexpr int ID_FS_POS = 206;         // "Full Scale :", column "Pos." (read-only)
constexpr int ID_FS_GAUGE = 207;       // "Full Scale :", column "Gauge" (read-only)
constexpr int ID_IOUT0 = 217;          // "Iout @ 0%"
constexpr int ID_IOUT100 = 218;        // "Iout @ 100%"
constexpr int ID_IOUT_ERR = 219;       // "Iout ERR"
constexpr int ID_TIME0 = 211;          // "Time 0"
constexpr int ID_TIME_SW = 212;        // "Time SW" (% FS)
constexpr int ID_TIME_SW_UNITS = 213;  // switch point in gauge units (read-only)
constexpr int ID_TIME_SW_HYS = 214;    // "Time SW hys" (% FS)
constexpr int ID_TIME1 = 215;          // "Time 1"
constexpr int ID_RE1_SET = 221;        // "RE1 setpoint" (% FS)
constexpr int ID_RE1_UNITS = 222;      // RE1 set point in gauge units (read-only)
constexpr int ID_RE1_HYS = 223;        // "RE1 hys" (% FS)
constexpr int ID_RE2_SET = 225;        // "RE2 setpoint" (% FS)
constexpr int ID_RE2_UNITS = 226;      // RE2 set point in gauge units (read-only)
constexpr int ID_RE2_HYS = 227;        // "RE2 hys" (% FS)

// Check box, radio groups and texts.
constexpr int ID_LIN_CORRECTION = 208;
constexpr int ID_RE1_NO = 229;
constexpr int ID_RE1_NC = 230;
constexpr int ID_RE1_OFF = 231;
constexpr int ID_RE2_NO = 232;
constexpr int ID_RE2_NC = 233;
constexpr int ID_RE2_OFF = 234;
constexpr int ID_SERIAL_NO = 236;
constexpr int ID_TYPE = 237;
constexpr int ID_UNITS = 244;
constexpr int ID_LAST_CAL = 245;

// Buttons.
constexpr int ID_EXIT = 2;
constexpr int ID_WRITE = 3;
constexpr int ID_READ = 4;
constexpr int ID_FACTORY_RESET = 5;
constexpr int ID_LOAD = 6;
constexpr int ID_SAVE = 7;
constexpr int ID_REPORT = 8;
constexpr int ID_SENSOR_DEBUG = 9;
constexpr int ID_ZERO = 10;
constexpr int ID_CHECK = 11;  // "Check...": the measured check
constexpr int ID_MORE = 12;   // "More": a menu of the windows and documents beside the form
constexpr int ID_SET0 = 1001;
constexpr int ID_SET100 = 1002;
constexpr int ID_LIN_TABLE = 1003;

// Unit labels showing the gauge-units text, each beside its gauge value.
constexpr int ID_GAUGE0_UNITS_LABEL = 1004;
constexpr int ID_GAUGE100_UNITS_LABEL = 1005;
constexpr int ID_TIME_SW_UNITS_LABEL = 1006;
constexpr int ID_FS_GAUGE_UNITS_LABEL = 1007;
constexpr int ID_RE1_UNITS_LABEL = 1008;
constexpr int ID_RE2_UNITS_LABEL = 1009;
constexpr int ID_LIVE_GAUGE_UNITS_LABEL = 1010;
constexpr int ID_UNIT_LABEL_FIRST = ID_GAUGE0_UNITS_LABEL;
constexpr int ID_UNIT_LABEL_LAST = ID_LIVE_GAUGE_UNITS_LABEL;

// The frames around the groups of fields.
constexpr int ID_GROUP_INPUT = 201;
constexpr int ID_GROUP_DAMPING = 210;
constexpr int ID_GROUP_OUTPUT = 216;
constexpr int ID_GROUP_RELAYS = 220;
constexpr int ID_GROUP_MISC = 235;
constexpr int ID_GROUP_ACTUAL_DATA = 239;
constexpr int ID_GROUP_UNIT = 248;
constexpr int ID_GROUP_FILE = 249;

// Live values, port and progress.
constexpr int ID_STATUS = 1046;
constexpr int ID_FW_VERSION = 10460;
constexpr int ID_POINTER_POS = 241;
constexpr int ID_LIVE_GAUGE = 242;
constexpr int ID_OUTPUT = 243;
constexpr int ID_COM_PORT = 238;
constexpr int ID_PROGRESS = 240;

// Radio group indexes (-1: no button checked).
constexpr int RELAY_NO = 0;
constexpr int RELAY_NC = 1;
constexpr int RELAY_OFF = 2;
constexpr int RELAY_NONE = -1;
