#include "cli/PathPortOpener.h"

#include "link/ports/SystemPorts.h"

PathPortOpener::PathPortOpener(std::string path) : m_path(std::move(path)) {}

std::unique_ptr<SerialPort> PathPortOpener::Open(int, std::string* error) {
    return OpenSystemPort(m_path, error);
}

std::unique_ptr<PortOpener> MakePortOpener(const CliOptions& options) {
    if (options.portIndex >= 0) return MakeSystemPortOpener();
    return std::make_unique<PathPortOpener>(options.portPath);
}

int PortIndexFor(const CliOptions& options) { return options.portIndex >= 0 ? options.portIndex : 0; }
