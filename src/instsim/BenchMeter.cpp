/*
 * Answers current queries from a value set from outside, stored in mA and sent in A, so 4 mA goes
 * out as 0.004. READ? depends on an earlier CONF, MEAS does not.
 */
#include "instsim/BenchMeter.h"

#include "instsim/BenchController.h"

std::optional<std::string> BenchMeter::Handle(const std::string& header, const std::string&, int64_t) {
    if (header == "CONF:CURR:DC" || header == "CONF:CURR") {
        m_configured = true;
        return std::nullopt;
    }
    if (header == "MEAS:CURR:DC?") return BenchNumberText(m_currentMa / 1000.0);
    if (header == "READ?") {
        // Without a current configuration there is no current to read.
        if (!m_configured) {
            PushError(-221, "Settings conflict");
            // A reply goes out besides the queued error.
            return BenchNumberText(9.91e37);
        }
        return BenchNumberText(m_currentMa / 1000.0);
    }
    PushError(-113, "Undefined header");
    return std::nullopt;
}
