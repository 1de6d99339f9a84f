#pragma once
// The instruments' own ports: the serial back-ends of the link, and a TCP
// socket per system (posix/, win32/). Never the unit's line.

#include <memory>
#include <string>

#include "instruments/InstrumentAddress.h"
#include "link/SerialPort.h"

// The longest wait for a TCP connection before the instrument counts as absent.
constexpr int TCP_CONNECT_TIMEOUT_MS = 3000;

// True when the two names open the same device (one tty through a link, the
// same COM port in another spelling). Per system.
bool SameDevice(const std::string& a, const std::string& b);

// Why `instrument` may not be opened beside the unit on `unitDevice` (and, when
// given, another instrument on `otherDevice`); empty when it may. Nothing is opened.
std::string RefuseInstrumentPort(const InstrumentAddress& instrument, const std::string& unitDevice,
                                 const InstrumentAddress* other = nullptr);

// Refuses as above, then opens the serial device or connects the socket;
// nullptr with the reason in `error`.
std::unique_ptr<SerialPort> OpenInstrumentPort(const InstrumentAddress& instrument, const std::string& unitDevice,
                                               std::string* error);

// A connected, non-blocking TCP socket behind the port interface. Per system.
std::unique_ptr<SerialPort> OpenTcpPort(const std::string& host, int port, int connectTimeoutMs, std::string* error);
