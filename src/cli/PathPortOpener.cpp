#include "cli/PathPortOpener.h"

#include "link/PosixSerialPort.h"

PathPortOpener::PathPortOpener(std::string path) : m_path(std::move(path)) {}

std::unique_ptr<SerialPort> PathPortOpener::Open(int, std::string* error) {
    return PosixSerialPort::OpenPath(m_path, error);
}

std::unique_ptr<PortOpener> MakePortOpener(const CliOptions& options) {
    if (options.portIndex >= 0) return std::make_unique<PosixPortOpener>();
    return std::make_unique<PathPortOpener>(options.portPath);
}

int PortIndexFor(const CliOptions& options) { return options.portIndex >= 0 ? options.portIndex : 0; }
