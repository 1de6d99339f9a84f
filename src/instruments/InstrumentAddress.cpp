#include "instruments/InstrumentAddress.h"

#include <cctype>
#include <cstdlib>

#include "link/ports/ComPorts.h"

namespace {

// "COM4" (any case) -> 4; 0 when the text is not a COM name.
int ComNumberOf(const std::string& text) {
    if (text.size() < 4 || text.size() > 7) return 0;
    for (size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != "COM"[i]) return 0;
    int number = 0;
    for (size_t i = 3; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

template <typename Table>
std::string KnownModels(const std::vector<Table>& tables) {
    std::string names;
    for (const Table& t : tables) names += (names.empty() ? "" : ", ") + t.model;
    return names;
}

}  // namespace

bool ParseInstrumentAddress(const std::string& text, InstrumentAddress* address, std::string* error) {
    InstrumentAddress parsed;
    parsed.text = text;
    std::string port = text;
    const size_t at = text.rfind('@');
    if (at != std::string::npos) {
        port = text.substr(0, at);
        parsed.model = text.substr(at + 1);
        if (parsed.model.empty()) {
            *error = "'" + text + "': no model after '@'";
            return false;
        }
    }
    if (port.empty()) {
        *error = "'" + text + "': no port";
        return false;
    }
    if (port.rfind("tcp:", 0) == 0) {
        const std::string rest = port.substr(4);
        const size_t colon = rest.rfind(':');
        if (colon == std::string::npos || colon == 0) {
            *error = "'" + text + "': a TCP address is tcp:HOST:PORT";
            return false;
        }
        const std::string number = rest.substr(colon + 1);
        char* end = nullptr;
        const long value = std::strtol(number.c_str(), &end, 10);
        if (number.empty() || *end != '\0' || value < 1 || value > 65535) {
            *error = "'" + text + "': the TCP port must be 1..65535";
            return false;
        }
        parsed.tcp = true;
        parsed.host = rest.substr(0, colon);
        parsed.tcpPort = static_cast<int>(value);
    } else if (const int com = ComNumberOf(port); com > 0) {
        parsed.device = ComDevicePath(ComNumber(com));
    } else {
        parsed.device = port;
    }
    *address = parsed;
    return true;
}

const ControllerTable* ControllerTableFor(const InstrumentAddress& address, std::string* error) {
    if (address.model.empty()) return &ControllerTables().front();
    if (const ControllerTable* table = FindControllerTable(address.model)) return table;
    *error = "'" + address.text + "': no pressure controller model '" + address.model +
             "' (known: " + KnownModels(ControllerTables()) + ")";
    return nullptr;
}

const MeterTable* MeterTableFor(const InstrumentAddress& address, std::string* error) {
    if (address.model.empty()) return &MeterTables().front();
    if (const MeterTable* table = FindMeterTable(address.model)) return table;
    *error = "'" + address.text + "': no current meter model '" + address.model +
             "' (known: " + KnownModels(MeterTables()) + ")";
    return nullptr;
}
