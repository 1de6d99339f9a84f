#pragma once
// Where an instrument is, as a person writes it: PORT[@MODEL], PORT a COM name
// ("COM4"), a device path ("/dev/ttyUSB1", "\\.\COM4") or "tcp:HOST:PORT"
// (5025 is SCPI's raw socket port by convention); MODEL one of the tables'
// names (without it, the generic table).

#include <string>

#include "instruments/ScpiTables.h"

struct InstrumentAddress {
    std::string text;    // as given, for messages
    std::string device;  // the serial device to open (COMn resolved); empty for TCP
    bool tcp = false;
    std::string host;
    int tcpPort = 0;
    std::string model;  // empty: the generic table
};

// False with the reason in `error` for an empty port, a TCP address without a
// host or with a port outside 1..65535.
bool ParseInstrumentAddress(const std::string& text, InstrumentAddress* address, std::string* error);

// The table the address names; nullptr with the known names in `error`.
const ControllerTable* ControllerTableFor(const InstrumentAddress& address, std::string* error);
const MeterTable* MeterTableFor(const InstrumentAddress& address, std::string* error);
