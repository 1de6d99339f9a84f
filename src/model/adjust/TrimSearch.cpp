/*
 * Searches for the DAC code of each trim point as a state machine driven from outside. Start asks
 * for the first code; the caller hands the meter's current for each Drive step to Measured, which
 * accepts the point, asks for another code or gives up. Found stores the code and current and
 * moves on to the next point, whose first guess builds on the points already stored. The stored
 * codes are a full set only once a Done step is returned.
 */
#include "model/adjust/TrimSearch.h"

#include <cmath>

#include "model/check/CheckPoint.h"
#include "model/text/NumberText.h"

namespace {

constexpr double NOMINAL_CODES_PER_MA = 200.0;

}  // namespace

double TrimPointMa(int point) { return 4.0 * (point + 1); }

TrimSearch::TrimSearch(double bandMa, int maxTries) : m_band(bandMa), m_maxTries(maxTries) {}

TrimStep TrimSearch::Start() {
    m_point = 0;
    m_tries = 0;
    m_finished = false;
    m_havePrevious = false;
    return Drive(NominalDacCode(0));
}

TrimStep TrimSearch::Drive(double code) {
    const double rounded = std::floor(code + 0.5);
    // Written as a negated range test so that NaN also gives up, and done before the cast, which
    // needs a value that fits.
    if (!(rounded >= 0.0 && rounded <= DAC_CODE_MAX))
        return GiveUp("trim point " + std::to_string(m_point + 1) + " (" + FormatFixed(TrimPointMa(m_point), 0) +
                      " mA) needs a DAC code outside 0 to 4095");
    m_code = static_cast<uint16_t>(rounded);
    ++m_tries;
    return TrimStep{TrimStepKind::Drive, m_point, m_code, {}};
}

TrimStep TrimSearch::GiveUp(std::string why) {
    m_finished = true;
    return TrimStep{TrimStepKind::GaveUp, m_point, m_code, std::move(why)};
}

TrimStep TrimSearch::Found(uint16_t code, double meterMa) {
    m_trims[Here()] = code;
    m_currents[Here()] = meterMa;
    if (m_point + 1 == TRIM_POINTS) {
        m_finished = true;
        return TrimStep{TrimStepKind::Done, m_point, code, {}};
    }
    ++m_point;
    m_tries = 0;
    m_havePrevious = false;
    // The next point starts from this one along the slope between the last two found.
    double slope = NOMINAL_CODES_PER_MA;
    // Two found points are needed for a slope; with only one, the second index would fall before
    // the array.
    if (m_point > 1) {
        const double dc = static_cast<double>(m_trims[Here(1)]) - m_trims[Here(2)];
        const double di = m_currents[Here(1)] - m_currents[Here(2)];
        if (di > 0.0 && dc > 0.0) slope = dc / di;
    }
    // With code 800 found at 4.001 mA and the nominal slope, the 8 mA point starts at 800 + 3.999
    // * 200 = 1599.8, driven as 1600.
    return Drive(code + (TrimPointMa(m_point) - meterMa) * slope);
}

TrimStep TrimSearch::Measured(double meterMa) {
    if (m_finished) return GiveUp("the search has ended");
    const std::string where = "trim point " + std::to_string(m_point + 1) + " (" +
                              FormatFixed(TrimPointMa(m_point), 0) + " mA)";
    if (!std::isfinite(meterMa) || meterMa < CHECK_METER_MIN_MA || meterMa > CHECK_METER_MAX_MA)
        return GiveUp(where + ": the meter's current is not one a 4 to 20 mA loop gives");
    const double miss = TrimPointMa(m_point) - meterMa;
    // The small allowance keeps a reading exactly on the band's edge from failing through
    // floating-point rounding.
    if (std::fabs(miss) <= m_band + 1e-9) return Found(m_code, meterMa);
    // Two neighbouring codes on either side of the current: the DAC can come no
    // nearer than the better of them, even where that is outside the band.
    if (m_havePrevious && (m_code == m_previousCode + 1 || m_previousCode == m_code + 1)) {
        const double previousMiss = TrimPointMa(m_point) - m_previousMa;
        // Opposite signs mean the two codes enclose the target; on a tie the present code wins.
        if ((miss > 0.0) != (previousMiss > 0.0))
            return std::fabs(previousMiss) < std::fabs(miss) ? Found(m_previousCode, m_previousMa)
                                                             : Found(m_code, meterMa);
    }
    // Tested after both ways of accepting a point, so the last permitted try can still succeed.
    if (m_tries >= m_maxTries)
        return GiveUp(where + ": the meter read " + FormatFixed(meterMa, 4) + " mA after " + std::to_string(m_tries) +
                      " tries");
    double slope = NOMINAL_CODES_PER_MA;
    if (m_havePrevious && meterMa != m_previousMa && m_code != m_previousCode) {
        // Only a positive slope is used, as a negative one would steer away from the target. If
        // 1600 read 7.95 mA and 1610 reads 8.01, the slope is 166.7 and the next code 1608.
        const double secant = (static_cast<double>(m_code) - m_previousCode) / (meterMa - m_previousMa);
        if (secant > 0.0) slope = secant;
    } else if (m_point > 0) {
        // Between the previous point's found code and this reading.
        const double dc = static_cast<double>(m_code) - m_trims[Here(1)];
        const double di = meterMa - m_currents[Here(1)];
        if (dc > 0.0 && di > 0.0) slope = dc / di;
    }
    // Saved after the slope is taken from the older pair and before Drive overwrites m_code.
    m_havePrevious = true;
    m_previousCode = m_code;
    m_previousMa = meterMa;
    double next = m_code + miss * slope;
    // A code that would not move leaves the search stuck; one step the right way instead.
    if (std::floor(next + 0.5) == m_code) next = m_code + (miss > 0.0 ? 1.0 : -1.0);
    return Drive(next);
}
