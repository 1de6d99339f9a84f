/*
 * Supplies the Windows wording for help and messages. All of it is fixed text except
 * HighComDevice, which checks the number and leaves the device's name to the port code.
 */
#include "cli/SystemWords.h"

#include "link/ports/SystemPorts.h"

namespace {

// The most COM numbers Windows' COM name arbiter hands out.
constexpr int HIGHEST_COM = 4096;

}  // namespace

std::string StopRequestWords() { return "Ctrl+C or Ctrl+Break"; }

// Each backslash is doubled in the literal, so the user reads \\.\COM20.
std::string PortArgumentWords() { return "COMn, as Windows numbers its ports, or a device name such as \\\\.\\COM20"; }

std::string HighComDevice(int number) {
    // 1 and 4096 pass, 0 and 4097 get the empty answer. Numbers up to 16 are not turned away here;
    // asking only for higher ones is the caller's part.
    if (number < 1 || number > HIGHEST_COM) return "";
    return SystemComDevice(ComNumber(number));
}

std::string NoStateFolderWords() { return "LOCALAPPDATA is not set"; }

std::string PortsCommandHelp() {
    return "  ports                     list the COM numbers and the serial ports present, as the\n"
           "                            window's COM Port list; a port above COM16 gets a free\n"
           "                            number from 1 to 16 that it keeps (by its COM name)\n";
}

std::string PortOptionHelp() {
    return "  --port PORT       COM1 to COM16 (as the window: the device from VORNEL_COMn, else\n"
           "                    the port given that number, else the system's own \\\\.\\COMn),\n"
           "                    a higher COMn as Windows numbered it (COM20 opens \\\\.\\COM20),\n"
           "                    or a device name such as \\\\.\\COM20; required for every\n"
           "                    command but report, ports, log and history (which accept and\n"
           "                    ignore it)\n";
}

// The percent signs are plain text: write the result as it is, never as a printf format.
std::string SessionLogHelp() {
    return "What is done to units is appended to the session log, one JSON line an event, in\n"
           "%LOCALAPPDATA%\\Vornel\\session.jsonl; a log that cannot be written is noted on\n"
           "standard error once and the command goes on. Each event then goes on to the\n"
           "calibration history, history.db beside the log.\n";
}
