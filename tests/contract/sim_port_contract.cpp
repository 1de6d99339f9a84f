// The simulated unit's port under the serial port's contract.

#include "contract/SerialPortContract.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"

namespace {

class SimPortRig : public SerialPortRig {
public:
    SimPortRig() : m_opener(m_unit) { m_unit.LoadFactoryDefaults(); }
    std::unique_ptr<SerialPort> Open(std::string* error) override { return m_opener.Open(ComNumber(1), error); }
    std::unique_ptr<SerialPort> OpenMissing(std::string* error, std::string* name) override {
        SimPortOpener unplugged(m_unit);
        unplugged.SetAvailable(false);
        *name = "COM2";
        return unplugged.Open(ComNumber(2), error);
    }
    // The unit's time moves only when stepped: its reply is due after a few milliseconds.
    void Serve() override { m_unit.Advance(10); }
    bool HangUp() override {
        m_unit.HangUp();
        return true;
    }

private:
    SimUnit m_unit;
    SimPortOpener m_opener;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(SimPort, SerialPortContract,
                         ::testing::Values(SerialPortBackEnd{"SimPort", [] { return std::make_unique<SimPortRig>(); }}),
                         SerialPortBackEndName);
