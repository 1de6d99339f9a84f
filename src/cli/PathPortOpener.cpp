/*
 * Chooses how the port given on the command line is opened. MakePortOpener turns the options into
 * a PortOpener: the system's own for a COM number, otherwise a PathPortOpener bound to one device
 * path.
 */
#include "cli/PathPortOpener.h"

#include "link/ports/SystemPorts.h"

// The table is kept by reference, so it must outlive the opener.
PathPortOpener::PathPortOpener(std::string path, const ComPortTable& table) : m_path(std::move(path)), m_table(table) {}

std::unique_ptr<SerialPort> PathPortOpener::Open(ComNumber, std::string* error) {
    PortFailure failure = PortFailure::None;
    std::unique_ptr<SerialPort> port = OpenSystemPort(m_path, error, &failure);
    // The list of ports is added for a missing device alone; other failures keep their message as
    // it is.
    if (!port && failure == PortFailure::Missing && error) *error += "; present: " + m_table.PresentPortsText();
    return port;
}

std::unique_ptr<PortOpener> MakePortOpener(const CliOptions& options, const ComPortTable& table, std::string* error) {
    // A COM number comes first, then a port name, and the path is what remains.
    if (options.comPort) return MakeSystemPortOpener(&table);
    if (!options.portName.empty()) {
        const std::string device = table.FindDevice(options.portName);
        if (device.empty()) {
            if (error)
                *error = "no port named " + options.portName + " is present; present: " + table.PresentPortsText();
            return nullptr;
        }
        return std::make_unique<PathPortOpener>(device, table);
    }
    return std::make_unique<PathPortOpener>(options.portPath, table);
}

ComNumber PortNumberFor(const CliOptions& options) { return options.comPort.value_or(ComNumber()); }
