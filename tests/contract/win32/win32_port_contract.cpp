// The Windows COM port under the serial port's contract, on the COM port that
// scripts/test-windows.sh maps (VORNEL_CONTRACT_COM, beside the link tests' own) to a pseudo-terminal on which
// vornel-sim serves a factory unit. That unit lives in another process: it
// answers by itself and cannot be made to hang up from here.

#include <cstdlib>
#include <string>

#include "contract/SerialPortContract.h"
#include "link/ports/SystemPorts.h"

namespace {

class Win32PortRig : public SerialPortRig {
public:
    Win32PortRig() : m_opener(MakeSystemPortOpener()) {
        const char* number = std::getenv("VORNEL_CONTRACT_COM");
        if (number != nullptr) m_number = std::atoi(number);
    }
    std::string Unavailable() const override {
        return m_number > 0 ? "" : "no COM port mapped to the simulated unit (VORNEL_CONTRACT_COM)";
    }
    std::unique_ptr<SerialPort> Open(std::string* error) override {
        return m_opener->Open(ComNumber(m_number), error);
    }
    std::unique_ptr<SerialPort> OpenMissing(std::string* error, std::string* name) override {
        *name = SystemComDevice(ComNumber(250));
        return m_opener->Open(ComNumber(250), error);
    }

private:
    std::unique_ptr<PortOpener> m_opener;
    int m_number = 0;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Win32, SerialPortContract,
                         ::testing::Values(SerialPortBackEnd{"Win32SerialPort",
                                                             [] { return std::make_unique<Win32PortRig>(); }}),
                         SerialPortBackEndName);
