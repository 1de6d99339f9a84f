#include "model/SettleRule.h"

#include <algorithm>
#include <vector>

namespace {

// A band computed from a percentage may miss a whole count by the last bit;
// a spread exactly at the band still lies within it.
constexpr double BAND_SLACK_COUNTS = 1e-6;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// The angle from `from` to `pos` on the shorter way round, -1800..1799.
double SignedAngle(uint16_t from, uint16_t pos) {
    const int d = AngleDiff(from, pos);
    return d >= 1800 ? d - 3600 : d;
}

bool Usable(const CheckPoll& poll) {
    return poll.position <= 3599 && poll.reading != NO_READING && poll.current != NO_CURRENT;
}

}  // namespace

SettleRule::SettleRule(double band, int64_t settleMs) : m_band(band), m_settleMs(settleMs) {}

void SettleRule::Reset() {
    m_polls.clear();
    m_steady = false;
}

bool SettleRule::WithinBand() const {
    const auto [low, high] = std::minmax_element(m_polls.begin(), m_polls.end(),
                                                 [](const auto& a, const auto& b) { return a.reading < b.reading; });
    return high->reading - low->reading <= m_band * READING_COUNTS_PER_UNIT + BAND_SLACK_COUNTS;
}

bool SettleRule::Feed(const CheckPoll& poll) {
    if (!Usable(poll) || (!m_polls.empty() && poll.ms < m_polls.back().ms)) {
        Reset();
        if (!Usable(poll)) return false;
    }
    m_polls.push_back(poll);
    while (m_polls.size() > 1 && !WithinBand()) m_polls.pop_front();
    // Once the run covers the settle time, only its last settle time is kept.
    while (m_polls.size() >= 2 && poll.ms - m_polls[1].ms >= m_settleMs) m_polls.pop_front();
    m_steady = poll.ms - m_polls.front().ms >= m_settleMs;
    return m_steady;
}

SettledPoint SettleRule::Point() const {
    SettledPoint point;
    point.polls = static_cast<int>(m_polls.size());
    if (m_polls.empty()) return point;
    const uint16_t origin = m_polls.front().position;
    std::vector<double> positions, readings, currents;
    for (const CheckPoll& p : m_polls) {
        positions.push_back(SignedAngle(origin, p.position));
        readings.push_back(p.reading);
        currents.push_back(p.current);
    }
    double position = origin + Median(positions);
    if (position < 0.0) position += 3600.0;
    if (position >= 3600.0) position -= 3600.0;
    point.position = position;
    point.reading = Median(readings) / READING_COUNTS_PER_UNIT;
    point.current = Median(currents) / CURRENT_COUNTS_PER_MA;
    return point;
}
