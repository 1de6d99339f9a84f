#pragma once
// vornel-cli ports: the COM numbers and the serial ports present, one a line,
// as the window's COM Port list shows them.

#include <string>
#include <vector>

#include "cli/CliSession.h"
#include "link/ports/ComPortTable.h"

// "COM2  /dev/ttyUSB0  FTDI ... (/dev/serial/by-id/...)" for every number that
// stands for something, then "-     /dev/ttyACM1  ... (no COM number free)" for
// ports without one; "no serial port is present" when there is nothing.
std::string FormatPortList(const std::vector<ComSlot>& slots, const std::vector<PortInfo>& unassigned);

// Lists the ports, gives new ones their numbers and keeps them in `mapPath`
// (a note on standard error when that fails). Exit status 0.
int RunPortsCommand(ComPortTable& table, const std::string& mapPath, CliConsole console);
