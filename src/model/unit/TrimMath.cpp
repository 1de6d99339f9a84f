/*
 * Computes the 16-bit words and counts of the sensor debug window and keeps its log text. An
 * override word carries its kind in the top four bits and its value below them. DebugLog starts
 * from LogHeader, puts each new line directly under it and cuts old lines off the end.
 */
#include "model/unit/TrimMath.h"

#include <cstdio>

#include "model/unit/Counts.h"

namespace {

// One trim point is 4 mA, thus 4 * 200 codes: point 0 is 800 and point 4 is 4000, which still fits
// the 12 bits below OVERRIDE_DAC.
constexpr int DAC_CODES_PER_POINT = 800;
constexpr double DAC_CODES_PER_MA = 200.0;

}  // namespace

uint16_t NominalDacCode(int point) { return static_cast<uint16_t>((point + 1) * DAC_CODES_PER_POINT); }

uint16_t DacOverrideWord(int point) { return static_cast<uint16_t>(NominalDacCode(point) | OVERRIDE_DAC); }

uint16_t TrimValue(int point, double measuredMa) {
    const double nominal = NominalDacCode(point);
    // The nominal code is corrected by the error: at point 1 (1600) a measured 7.5 mA gives 3200 -
    // 1500 = 1700.
    return static_cast<uint16_t>(TruncCount(2.0 * nominal - DAC_CODES_PER_MA * measuredMa));
}

uint16_t CurrentOverrideWord(bool empty, double desiredMa) {
    // An empty field differs from a typed 0: that gives 0xB000, an override to zero current. 4 mA
    // gives 512, so 0xB200.
    if (empty) return OVERRIDE_OFF;
    return static_cast<uint16_t>(static_cast<uint16_t>(TruncCount(desiredMa * 128.0)) | OVERRIDE_CURRENT);
}

// Negative degrees wrap into the unsigned count: -1.5 becomes -15, held as 65521.
uint16_t ZeroOffsetCount(double degrees) { return static_cast<uint16_t>(TruncCount(degrees * 10.0)); }

std::string TrimText(uint16_t trim) {
    char text[16];
    std::snprintf(text, sizeof text, "%.4i", static_cast<int>(trim));
    return text;
}

const std::string& LogHeader() {
    // The length must stay equal to LOG_HEADER_LENGTH, since AddLine inserts at that offset.
    static const std::string header =
        "Td[ms] Msg   St RX1    RX1 TX  RX2    RX2 TX  SIN    COS      MLAMBDA  FLAMBDA  MAG     CURRENT  "
        "DAC     GAIN \r\n" +
        std::string(109, '-') + "\r\n";
    return header;
}

std::string FormatLogLine(uint64_t deltaMs, const LiveData& v) {
    char line[256];
    // A delta of 2^31 ms or more shows as negative.
    const int td = static_cast<int32_t>(static_cast<uint32_t>(deltaMs & 0xFFFFFFFFu));
    std::snprintf(line, sizeof line,
                  "%.4i>  %.5i %.2X a%+.4i A%+.4i  b%+.4i B%+.4i  s%+.4i c%+.4i   L%+.4i   F%+.4i   "
                  "M%+.4i  C%+.4i   D%+.4i  g%+.2i \r\n",
                  td, static_cast<int>(v.val_n), static_cast<unsigned>(v.status), static_cast<int>(v.val_a),
                  static_cast<int>(v.val_A), static_cast<int>(v.val_b), static_cast<int>(v.val_B),
                  static_cast<int>(v.val_s), static_cast<int>(v.val_c), static_cast<int>(v.pos_L),
                  static_cast<int>(v.pos_F), static_cast<int>(v.val_M), static_cast<int>(v.out_C),
                  static_cast<int>(v.val_D), static_cast<int>(v.val_g));
    return line;
}

DebugLog::DebugLog() : m_text(LogHeader()) {}

void DebugLog::AddLine(const std::string& line) {
    // The smaller offset is taken because insert throws when the position lies beyond the text's
    // end.
    const std::size_t at = m_text.size() < LOG_HEADER_LENGTH ? m_text.size() : LOG_HEADER_LENGTH;
    m_text.insert(at, line);
    CutIfLong();
}

void DebugLog::PrefixPortError() { m_text.insert(0, LOG_PORT_ERROR_PREFIX); }

void DebugLog::CutIfLong() {
    if (m_text.size() <= LOG_LIMIT) return;
    const std::size_t firstLf = m_text.find('\n');
    if (firstLf == std::string::npos) return;
    // The header's first line feed is at index 111, so the text drops to 1110 characters in one
    // go, header included. The newest lines survive because they stand on top; the last one kept
    // may be cut midway.
    const std::size_t keep = 10 * firstLf;
    if (keep < m_text.size()) m_text.resize(keep);
}
