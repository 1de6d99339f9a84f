/*
 * Carries bytes between the serial port interface and one simulated unit; each port remembers the
 * connection number it was opened under, so a hang-up ends it for good, even after the unit
 * reconnects.
 */
#include "sim/SimPort.h"

SimPort::SimPort(SimUnit& unit) : m_unit(unit), m_connection(unit.Connection()) {}

bool SimPort::IsUsable() const { return !m_unit.HungUp() && m_unit.Connection() == m_connection; }

int SimPort::Read(uint8_t* buffer, int max) {
    if (!IsUsable()) return -1;
    if (max <= 0) return 0;
    return static_cast<int>(m_unit.Transmit(buffer, static_cast<size_t>(max)));
}

int SimPort::Write(const uint8_t* data, int length) {
    if (!IsUsable()) return -1;
    if (length <= 0) return 0;
    m_unit.Receive(data, static_cast<size_t>(length));
    return length;
}

SimPortOpener::SimPortOpener(SimUnit& unit) : m_unit(unit) {}

std::unique_ptr<SerialPort> SimPortOpener::Open(ComNumber number, std::string* error) {
    m_lastNumber = number;
    if (!m_available) {
        if (error) *error = number.Name() + ": no such device";
        return nullptr;
    }
    // Must come before the port is built: Reconnect raises the connection number that the new port
    // copies.
    if (m_unit.HungUp()) m_unit.Reconnect();  // the cable is plugged back in
    ++m_openCount;
    return std::make_unique<SimPort>(m_unit);
}
