#pragma once
// Arithmetic of the sensor debug window: loop-trim values, the override words,
// the zero offset count, and the log text with its header, line format, insertion
// below the header and the cut that keeps it short.

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/unit/LiveData.h"

constexpr int TRIM_POINTS = 5;  // 4, 8, 12, 16 and 20 mA

constexpr uint16_t OVERRIDE_OFF = 0;
constexpr uint16_t OVERRIDE_DAC = 0xA000;      // low 12 bits: raw DAC code
constexpr uint16_t OVERRIDE_CURRENT = 0xB000;  // low 12 bits: current in 1/128 mA

// Nominal DAC code of trim point i (0..4): 200 codes per mA.
uint16_t NominalDacCode(int point);
// Override word that drives the DAC with the nominal code of point i.
uint16_t DacOverrideWord(int point);
// Trim value of point i for a measured current: 2 x nominal - 200 x mA, truncated
// toward zero and kept as an unsigned 16-bit count (a far-off value wraps).
uint16_t TrimValue(int point, double measuredMa);
// Override word for a desired current; an empty field ends the override (0).
uint16_t CurrentOverrideWord(bool empty, double desiredMa);
// Zero offset in tenths of a degree from the field's degrees, truncated.
uint16_t ZeroOffsetCount(double degrees);
// A trim value as the window shows it ("%.4i").
std::string TrimText(uint16_t trim);

constexpr std::size_t LOG_HEADER_LENGTH = 223;
constexpr std::size_t LOG_LIMIT = 30000;
constexpr const char* LOG_OFFLINE_LINE = "Offline\r\n";
constexpr const char* LOG_PORT_ERROR_PREFIX = "COM Port ERROR...close this window and try to reconect";

// The two header lines, 223 characters.
const std::string& LogHeader();
// One log line of the sensor values decoded from the two debug blocks; deltaMs is
// the time since the previous line (its low 32 bits are shown, as a signed number).
std::string FormatLogLine(uint64_t deltaMs, const LiveData& values);

// The log text, newest line on top directly below the header.
class DebugLog {
public:
    DebugLog();
    const std::string& Text() const { return m_text; }
    // Inserts below the header, then cuts the text if it grew past the limit.
    void AddLine(const std::string& line);
    void AddOffline() { AddLine(LOG_OFFLINE_LINE); }
    // Puts the port-error notice in front of everything, without a line break.
    void PrefixPortError();

private:
    void CutIfLong();
    std::string m_text;
};
