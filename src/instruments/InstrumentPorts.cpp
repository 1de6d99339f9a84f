#include "instruments/InstrumentPorts.h"

#include "link/ports/SystemPorts.h"

std::string RefuseInstrumentPort(const InstrumentAddress& instrument, const std::string& unitDevice,
                                 const InstrumentAddress* other) {
    if (instrument.tcp) {
        if (other && other->tcp && other->host == instrument.host && other->tcpPort == instrument.tcpPort)
            return "'" + instrument.text + "' is the other instrument's address too";
        return std::string();
    }
    if (!unitDevice.empty() && SameDevice(instrument.device, unitDevice))
        return "'" + instrument.text + "' is the unit's port (" + unitDevice +
               "); an instrument needs a port of its own";
    if (other && !other->tcp && SameDevice(instrument.device, other->device))
        return "'" + instrument.text + "' is the other instrument's port too";
    return std::string();
}

std::unique_ptr<SerialPort> OpenInstrumentPort(const InstrumentAddress& instrument, const std::string& unitDevice,
                                               std::string* error) {
    const std::string refused = RefuseInstrumentPort(instrument, unitDevice);
    if (!refused.empty()) {
        *error = refused;
        return nullptr;
    }
    if (instrument.tcp) return OpenTcpPort(instrument.host, instrument.tcpPort, TCP_CONNECT_TIMEOUT_MS, error);
    return OpenSystemPort(instrument.device, error);
}
