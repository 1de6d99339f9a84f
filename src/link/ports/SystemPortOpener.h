#pragma once
// The PortOpener of the programs: COMn is opened on the device the
// COM table names (or ComDevicePath without one), through the system's back-end.
// A missing device's message lists the ports that are present.

#include "link/SerialPort.h"

class ComPortTable;

class SystemPortOpener : public PortOpener {
public:
    explicit SystemPortOpener(const ComPortTable* table = nullptr) : m_table(table) {}
    std::unique_ptr<SerialPort> Open(ComNumber number, std::string* error) override;

private:
    const ComPortTable* m_table;
};
