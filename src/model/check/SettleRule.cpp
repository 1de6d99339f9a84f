#include "model/check/SettleRule.h"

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

bool HasPosition(const CheckPoll& poll) { return poll.position <= 3599; }

// Inside the span: the table gives a reading and the unit a current.
bool Inside(const CheckPoll& poll) { return poll.reading != NO_READING && poll.current != NO_CURRENT; }

// Lowest and highest of the readings inside the span and of the positions
// (as angles from `origin`) of a run of polls.
struct Spreads {
    bool anyInside = false;
    double lowReading = 0.0, highReading = 0.0;
    double lowAngle = 0.0, highAngle = 0.0;
    void Add(const CheckPoll& poll, uint16_t origin, bool first) {
        const double angle = SignedAngle(origin, poll.position);
        lowAngle = first ? angle : std::min(lowAngle, angle);
        highAngle = first ? angle : std::max(highAngle, angle);
        if (!Inside(poll)) return;
        lowReading = anyInside ? std::min(lowReading, static_cast<double>(poll.reading)) : poll.reading;
        highReading = anyInside ? std::max(highReading, static_cast<double>(poll.reading)) : poll.reading;
        anyInside = true;
    }
    double ReadingCounts() const { return anyInside ? highReading - lowReading : 0.0; }
    double Angle() const { return highAngle - lowAngle; }
};

}  // namespace

SettleRule::SettleRule(double band, int64_t settleMs, double positionBand)
    : m_band(band), m_settleMs(settleMs), m_positionBand(positionBand) {}

void SettleRule::Reset() {
    m_polls.clear();
    m_steady = false;
}

bool SettleRule::Feed(const CheckPoll& poll) {
    if (!HasPosition(poll) || (!m_polls.empty() && poll.ms < m_polls.back().ms)) {
        Reset();
        if (!HasPosition(poll)) return false;
    }
    m_polls.push_back(poll);
    // Only the last settle time is kept, and the poll just before it.
    while (m_polls.size() >= 2 && poll.ms - m_polls[1].ms >= m_settleMs) m_polls.pop_front();
    m_steady = Judge().wait == SettleWait::None;
    return m_steady;
}

SettleState SettleRule::Judge() const {
    SettleState state;
    state.polls = static_cast<int>(m_polls.size());
    if (m_polls.empty()) {
        state.remainingMs = m_settleMs;
        return state;
    }
    const uint16_t origin = m_polls.back().position;
    const double bandCounts = m_band * READING_COUNTS_PER_UNIT + BAND_SLACK_COUNTS;
    const double positionBand = m_positionBand + BAND_SLACK_COUNTS;
    Spreads all;
    for (std::size_t i = 0; i < m_polls.size(); ++i) {
        all.Add(m_polls[i], origin, i == 0);
        if (!Inside(m_polls[i])) ++state.outside;
    }
    state.spread = all.ReadingCounts() / READING_COUNTS_PER_UNIT;
    state.positionSpread = all.Angle();
    // The newest run within both bands: how long it has held tells the time still to wait.
    Spreads run;
    int64_t since = m_polls.back().ms;
    for (std::size_t k = m_polls.size(); k-- > 0;) {
        Spreads wider = run;
        wider.Add(m_polls[k], origin, k + 1 == m_polls.size());
        if (wider.ReadingCounts() > bandCounts || wider.Angle() > positionBand) break;
        run = wider;
        since = m_polls[k].ms;
    }
    const int64_t covered = m_polls.back().ms - m_polls.front().ms;
    state.remainingMs = std::max<int64_t>(0, m_settleMs - (m_polls.back().ms - since));
    if (all.ReadingCounts() > bandCounts) {
        state.wait = SettleWait::Spread;
    } else if (all.Angle() > positionBand) {
        state.wait = SettleWait::Position;
    } else if (2 * state.outside >= state.polls) {
        state.wait = SettleWait::OutsideSpan;
        state.remainingMs = std::max<int64_t>(state.remainingMs, 1);
    } else if (covered < m_settleMs) {
        state.wait = SettleWait::Time;
    } else {
        state.wait = SettleWait::None;
        state.remainingMs = 0;
    }
    return state;
}

SettleState SettleRule::State() const { return Judge(); }

SettledPoint SettleRule::Point() const {
    SettledPoint point;
    std::vector<double> positions, readings, currents;
    int outside = 0;
    const uint16_t origin = m_polls.empty() ? 0 : m_polls.front().position;
    for (const CheckPoll& p : m_polls) {
        if (!Inside(p)) {
            ++outside;
            continue;
        }
        positions.push_back(SignedAngle(origin, p.position));
        readings.push_back(p.reading);
        currents.push_back(p.current);
    }
    point.polls = static_cast<int>(readings.size());
    if (!m_polls.empty()) point.outsideShare = static_cast<double>(outside) / static_cast<double>(m_polls.size());
    if (readings.empty()) return point;
    double position = origin + Median(positions);
    if (position < 0.0) position += 3600.0;
    if (position >= 3600.0) position -= 3600.0;
    point.position = position;
    point.reading = Median(readings) / READING_COUNTS_PER_UNIT;
    point.current = Median(currents) / CURRENT_COUNTS_PER_MA;
    return point;
}
