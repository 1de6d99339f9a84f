/*
 * Opens the device behind a COM number and, on failure, wraps the back-end's reason in one message
 * under that number. The table is only pointed to, so it must outlive the opener.
 */
#include "link/ports/SystemPortOpener.h"

#include "link/ports/ComPortTable.h"
#include "link/ports/ComPorts.h"
#include "link/ports/SystemPorts.h"

std::unique_ptr<SerialPort> SystemPortOpener::Open(ComNumber number, std::string* error) {
    const std::string device = m_table ? m_table->DeviceOf(number) : ComDevicePath(number);
    std::string reason;
    PortFailure failure = PortFailure::None;
    std::unique_ptr<SerialPort> port = OpenSystemPort(device, &reason, &failure);
    if (port) return port;
    if (failure == PortFailure::Missing) {
        // Stands in when no table was given; its map is empty, but listing the ports needs none.
        const ComPortTable systemPorts;
        reason += "; present: " + (m_table ? m_table : &systemPorts)->PresentPortsText();
    }
    if (error) *error = number.Name() + " (" + reason + ")";
    return nullptr;
}

std::unique_ptr<PortOpener> MakeSystemPortOpener(const ComPortTable* table) {
    return std::make_unique<SystemPortOpener>(table);
}
