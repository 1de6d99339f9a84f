/*
 * Supplies the Linux wording for help and messages as fixed texts, with no state and no order of
 * calls.
 */
#include "cli/SystemWords.h"

std::string StopRequestWords() { return "SIGINT or SIGTERM"; }

std::string PortArgumentWords() { return "COM1..COM16, a device path or a /dev/serial/by-id name"; }

// Linux has no COM numbers of its own beyond the table's.
std::string HighComDevice(int) { return ""; }

// These are the two places SessionLogHelp derives the log's folder from: the variable itself, or
// HOME, which its ~ stands for.
std::string NoStateFolderWords() { return "neither XDG_STATE_HOME nor HOME is set"; }

// The literals join into one text, so each line needs its own newline, and its leading spaces keep
// the descriptions in one column.
std::string PortsCommandHelp() {
    return "  ports                     list the COM numbers and the serial ports present, as the\n"
           "                            window's COM Port list; a new adapter gets a free number\n"
           "                            that it keeps (by its /dev/serial/by-id name)\n";
}

// The commands that need no port are written out here and in the Windows text; a change to them
// belongs in both.
std::string PortOptionHelp() {
    return "  --port PORT       COM1 to COM16 (as the window: the device from VORNEL_COMn, else\n"
           "                    the adapter given that number, else the system's own port),\n"
           "                    a device path such as /dev/ttyUSB0, or a name in\n"
           "                    /dev/serial/by-id; required for every command but report,\n"
           "                    ports, log and history (which accept and ignore it)\n";
}

std::string SessionLogHelp() {
    return "What is done to units is appended to the session log, one JSON line an event, in\n"
           "$XDG_STATE_HOME/vornel/session.jsonl (default ~/.local/state/vornel/); a log that\n"
           "cannot be written is noted on standard error once and the command goes on. Each\n"
           "event then goes on to the calibration history, history.db beside the log.\n";
}
