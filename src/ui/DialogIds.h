#pragma once
// The control ids of the smaller windows (the objectName of each control), and
// the About box's title, shared by their forms (DialogLayouts) and the windows.
// The main window's are in model/FormIds.h.

// About
inline constexpr char ABOUT_TITLE[] = "Vornel Calibration Software";
constexpr int ID_ABOUT_OK = 1;
constexpr int ID_ABOUT_ICON = 128;
constexpr int ID_ABOUT_VERSION = 129;

// Zero offset
constexpr int ID_ZERO_OK = 1;
constexpr int ID_ZERO_CANCEL = 2;
constexpr int ID_ZERO_TO_225 = 1032;  // the choices, in ZERO_SHIFT_... order
constexpr int ID_ZERO_TO_FS0 = 1033;
constexpr int ID_ZERO_TO_CUSTOM = 1034;
constexpr int ID_ZERO_CUSTOM_ANGLE = 1035;

// Linearization table
constexpr int ID_LINTAB_OK = 1;
constexpr int ID_LINTAB_CANCEL = 2;
constexpr int ID_LINTAB_RECALCULATE = 3;
constexpr int ID_LINTAB_CURVE = 4;
constexpr int ID_LINTAB_POINTS = 202;
constexpr int ID_LINTAB_POINTER_POS = 241;
constexpr int ID_LINTAB_STATUS = 1046;
constexpr int ID_LINTAB_POS_FIRST = 500;
constexpr int ID_LINTAB_READING_FIRST = 600;
constexpr int ID_LINTAB_CURRENT_FIRST = 700;
constexpr int ID_LINTAB_CAPTURE_FIRST = 800;
constexpr int ID_LINTAB_UNITS_FIRST = 1004;

// Debug
constexpr int ID_TRIM_OK = 1;
constexpr int ID_TRIM_MONITOR = 7;
constexpr int ID_TRIM_WRITE = 3;
constexpr int ID_TRIM_READ = 4;
constexpr int ID_ZERO_READ = 5;
constexpr int ID_ZERO_WRITE = 6;
constexpr int ID_TRIM_LOG = 1025;
constexpr int ID_TRIM_FIELD_FIRST = 1026;
constexpr int ID_TRIM_VALUE_FIRST = 1031;
constexpr int ID_TRIM_OVERRIDE = 1036;
constexpr int ID_TRIM_ZERO = 1037;

// Measured check
constexpr int ID_CHECK_FINISH = 1;
constexpr int ID_CHECK_CLOSE = 2;
constexpr int ID_CHECK_POINTS = 1100;
constexpr int ID_CHECK_IN_PERCENT = 1101;  // the points' scale, a radio pair
constexpr int ID_CHECK_IN_UNITS = 1102;
constexpr int ID_CHECK_FALLING = 1103;
constexpr int ID_CHECK_READING_TOL = 1104;
constexpr int ID_CHECK_CURRENT_TOL = 1105;
constexpr int ID_CHECK_BAND = 1106;
constexpr int ID_CHECK_SETTLE_S = 1107;
constexpr int ID_CHECK_METER = 1108;
constexpr int ID_CHECK_AS_FOUND = 1109;  // the stage, a radio pair
constexpr int ID_CHECK_AS_LEFT = 1110;
constexpr int ID_CHECK_START = 1111;
constexpr int ID_CHECK_POINT_GROUP = 1112;
constexpr int ID_CHECK_TARGET = 1113;
constexpr int ID_CHECK_REFERENCE = 1114;
constexpr int ID_CHECK_METER_MA = 1115;
constexpr int ID_CHECK_POINTER = 1116;
constexpr int ID_CHECK_READING = 1117;
constexpr int ID_CHECK_CURRENT = 1118;
constexpr int ID_CHECK_STEADINESS = 1119;
constexpr int ID_CHECK_TAKE = 1120;
constexpr int ID_CHECK_RESULTS = 1121;
constexpr int ID_CHECK_RETAKE = 1122;
constexpr int ID_CHECK_VERDICT = 1123;
constexpr int ID_CHECK_UNITS_FIRST = 1124;  // the three gauge-unit labels
constexpr int ID_CHECK_UNITS_LAST = 1126;
constexpr int ID_CHECK_WINDOW = 1127;       // +- % of span around a target
constexpr int ID_CHECK_CANCEL_TAKE = 1128;  // disarms a take in progress
constexpr int ID_CHECK_TAKE_NOW = 1129;     // takes the point as it stands
constexpr int ID_CHECK_REFERENCES = 1130;   // the IDs of the reference standards used
