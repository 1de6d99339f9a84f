#pragma once
// The port vornel-cli opens: COMn through the window's own mapping, or a
// device path given directly.

#include <memory>
#include <string>

#include "cli/CliArgs.h"
#include "link/SerialPort.h"

// Opens one device path whatever index it is asked for.
class PathPortOpener : public PortOpener {
public:
    explicit PathPortOpener(std::string path);
    std::unique_ptr<SerialPort> Open(int index, std::string* error) override;

private:
    std::string m_path;
};

// The opener for the --port of `options` (the system's opener for COMn).
std::unique_ptr<PortOpener> MakePortOpener(const CliOptions& options);
// Index to hand to CDevLink::Open for the --port of `options`.
int PortIndexFor(const CliOptions& options);
