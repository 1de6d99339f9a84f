#pragma once
// The simulated unit behind the serial port interface, so the link talks to it
// exactly as to a real COM port.

#include <memory>
#include <string>

#include "link/SerialPort.h"
#include "sim/SimUnit.h"

class SimPort : public SerialPort {
public:
    explicit SimPort(SimUnit& unit);
    int Read(uint8_t* buffer, int max) override;
    int Write(const uint8_t* data, int length) override;
    // False once the unit hung up after this port was opened.
    bool IsUsable() const override;

private:
    SimUnit& m_unit;
    long m_connection;
};

class SimPortOpener : public PortOpener {
public:
    explicit SimPortOpener(SimUnit& unit);
    // A new port on the unit (reconnecting a hung-up line); fails while unavailable.
    std::unique_ptr<SerialPort> Open(ComNumber number, std::string* error) override;
    void SetAvailable(bool available) { m_available = available; }
    int OpenCount() const { return m_openCount; }
    // The number the last Open asked for.
    ComNumber LastNumber() const { return m_lastNumber; }

private:
    SimUnit& m_unit;
    bool m_available = true;
    int m_openCount = 0;
    ComNumber m_lastNumber;
};
