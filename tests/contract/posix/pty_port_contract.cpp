// The termios port under the serial port's contract: a COM number mapped to a
// pseudo-terminal, whose far end this process serves with a simulated unit.

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "contract/SerialPortContract.h"
#include "link/ports/SystemPorts.h"
#include "sim/SimUnit.h"
#include "support/ScopedEnv.h"

namespace {

// The far end of a pseudo-terminal, in raw mode and never waiting, with a
// factory unit that answers what arrives there.
class PtyPortRig : public SerialPortRig {
public:
    // A step that fails returns before the opener is made, so m_opener stays null and Unavailable
    // gives the reason; the destructor still closes whatever m_master holds.
    PtyPortRig() {
        m_unit.LoadFactoryDefaults();
        // O_NONBLOCK lets the read in Serve end with -1 when nothing has arrived; a blocking
        // master would stall the one thread that plays both ends.
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        char name[128];
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0 ||
            ptsname_r(m_master, name, sizeof name) != 0)
            return;
        // Raw mode keeps the line discipline from echoing requests back or translating the LF that
        // ends a reply line.
        termios tio{};
        tcgetattr(m_master, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_master, TCSANOW, &tio);
        m_map.Set(name);
        m_opener = MakeSystemPortOpener();
    }
    ~PtyPortRig() override { CloseMaster(); }
    PtyPortRig(const PtyPortRig&) = delete;
    PtyPortRig& operator=(const PtyPortRig&) = delete;

    std::string Unavailable() const override { return m_opener ? "" : "no pseudo-terminal could be made"; }
    std::unique_ptr<SerialPort> Open(std::string* error) override { return m_opener->Open(ComNumber(1), error); }
    std::unique_ptr<SerialPort> OpenMissing(std::string* error, std::string* name) override {
        *name = "/dev/vornel-contract-no-such-port";
        // The mapping need only last through the Open call: the guard goes out of scope once the
        // result is made.
        const ScopedEnv missing("VORNEL_COM2", *name);
        return m_opener->Open(ComNumber(2), error);
    }
    void Serve() override {
        uint8_t buffer[256];
        ssize_t n = 0;
        while ((n = read(m_master, buffer, sizeof buffer)) > 0) m_unit.Receive(buffer, static_cast<size_t>(n));
        m_unit.Advance(10);
        // Sends the reply in blocks of up to 256 bytes until Transmit gives 0; a short write would
        // lose the rest, so it fails the test.
        while (const size_t out = m_unit.Transmit(buffer, sizeof buffer))
            ASSERT_EQ(write(m_master, buffer, out), static_cast<ssize_t>(out));
    }
    bool HangUp() override {
        CloseMaster();
        return true;
    }

private:
    // Resetting m_master to -1 lets the destructor run after HangUp without closing the descriptor
    // a second time.
    void CloseMaster() {
        if (m_master >= 0) close(m_master);
        m_master = -1;
    }

    SimUnit m_unit;
    int m_master = -1;
    ScopedEnv m_map{"VORNEL_COM1", nullptr};
    std::unique_ptr<PortOpener> m_opener;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(PseudoTerminal, SerialPortContract,
                         ::testing::Values(SerialPortBackEnd{"PosixSerialPort",
                                                             [] { return std::make_unique<PtyPortRig>(); }}),
                         SerialPortBackEndName);
