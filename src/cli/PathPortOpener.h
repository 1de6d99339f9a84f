#pragma once
// The port vornel-cli opens: COMn through the COM table the window uses too,
// a device path given directly, or a port named by its /dev/serial/by-id name.

#include <memory>
#include <string>

#include "cli/CliArgs.h"
#include "link/SerialPort.h"
#include "link/ports/ComPortTable.h"

// Opens one device path whatever number it is asked for. A missing device's
// message lists the ports of `table` that are present.
class PathPortOpener : public PortOpener {
public:
    PathPortOpener(std::string path, const ComPortTable& table);
    std::unique_ptr<SerialPort> Open(ComNumber number, std::string* error) override;

private:
    std::string m_path;
    const ComPortTable& m_table;
};

// The opener for the --port of `options`; nullptr with the reason in `error`
// when a by-id name names no port present.
std::unique_ptr<PortOpener> MakePortOpener(const CliOptions& options, const ComPortTable& table, std::string* error);
// The number to hand to DevLink::Open for the --port of `options` (COM1 for a
// device path or name, which the opener of MakePortOpener does not look at).
ComNumber PortNumberFor(const CliOptions& options);
