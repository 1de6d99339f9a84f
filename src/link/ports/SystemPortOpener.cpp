#include "link/ports/SystemPortOpener.h"

#include "link/ports/ComPortTable.h"
#include "link/ports/ComPorts.h"
#include "link/ports/SystemPorts.h"

std::unique_ptr<SerialPort> SystemPortOpener::Open(int index, std::string* error) {
    const std::string device = m_table ? m_table->DeviceOf(index) : ComDevicePath(index);
    std::string reason;
    PortFailure failure = PortFailure::None;
    std::unique_ptr<SerialPort> port = OpenSystemPort(device, &reason, &failure);
    if (port) return port;
    if (failure == PortFailure::Missing) {
        const ComPortTable systemPorts;
        reason += "; present: " + (m_table ? m_table : &systemPorts)->PresentPortsText();
    }
    if (error) *error = ComPortName(index) + " (" + reason + ")";
    return nullptr;
}

std::unique_ptr<PortOpener> MakeSystemPortOpener(const ComPortTable* table) {
    return std::make_unique<SystemPortOpener>(table);
}
