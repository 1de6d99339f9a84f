#pragma once
// What every SerialPort (and the PortOpener that makes it) must do, whatever
// lies behind it: serial_port_contract.cpp states it once, and each back-end
// instantiates it with a rig that opens its ports and plays the unit at the
// far end of the line.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "link/SerialPort.h"

class SerialPortRig {
public:
    virtual ~SerialPortRig() = default;
    // Why this back-end cannot be tried here (nothing set up for it), or "".
    virtual std::string Unavailable() const { return ""; }
    // A port on the line whose far end plays a factory unit.
    virtual std::unique_ptr<SerialPort> Open(std::string* error) = 0;
    // A port with no device behind it; `name` gets the name it was asked for.
    virtual std::unique_ptr<SerialPort> OpenMissing(std::string* error, std::string* name) = 0;
    // Lets the far end take what came and answer (a unit in this process needs
    // to be stepped; one in another process answers by itself).
    virtual void Serve() {}
    // The far end hangs up the line; false when this rig cannot make it.
    virtual bool HangUp() { return false; }
};

struct SerialPortBackEnd {
    const char* name;
    std::function<std::unique_ptr<SerialPortRig>()> make;
};

// Named in a failure's line by its name, not its bytes.
inline void PrintTo(const SerialPortBackEnd& backEnd, std::ostream* out) { *out << backEnd.name; }

class SerialPortContract : public ::testing::TestWithParam<SerialPortBackEnd> {
protected:
    void SetUp() override {
        m_rig = GetParam().make();
        const std::string why = m_rig->Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
    }
    SerialPortRig& Rig() { return *m_rig; }

private:
    std::unique_ptr<SerialPortRig> m_rig;
};

// The instantiations' test names: the back-end's name.
inline std::string SerialPortBackEndName(const ::testing::TestParamInfo<SerialPortBackEnd>& info) {
    return info.param.name;
}
