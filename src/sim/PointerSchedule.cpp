/*
 * Turns comma-separated MS:TENTHS stops into a timed path for a pointer and gives its position at
 * a given moment, in tenths of a degree from 0 to 3599. Between stops it moves evenly, the shorter
 * way round; before the first and after the last it stands still.
 */
#include "sim/PointerSchedule.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

bool ParseWhole(const std::string& text, long long min, long long max, long long* value) {
    // strtoll would accept a leading sign or space, so they are refused first.
    if (text.empty() || text[0] == '+' || text[0] == '-' || text[0] == ' ') return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    *value = v;
    return true;
}

}  // namespace

bool PointerSchedule::Parse(const std::string& text, PointerSchedule* schedule, std::string* error) {
    std::vector<PointerStop> stops;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::string where = "stop " + std::to_string(stops.size() + 1) + " (\"" + item + "\")";
        const std::size_t colon = item.find(':');
        long long ms = 0;
        long long tenths = 0;
        if (colon == std::string::npos) {
            *error = where + " is not MS:TENTHS";
            return false;
        }
        // A day is far past any run the schedule is for; the bound keeps the sums defined.
        if (!ParseWhole(item.substr(0, colon), 0, 86400000LL, &ms)) {
            *error = where + ": the time must be 0 to 86400000 ms";
            return false;
        }
        if (!ParseWhole(item.substr(colon + 1), 0, 3599, &tenths)) {
            *error = where + ": the position must be 0 to 3599 tenths of a degree";
            return false;
        }
        // Equal times pass and act as a jump, since PositionAt steps past both stops at once.
        if (!stops.empty() && ms < stops.back().ms) {
            *error = where + ": the time goes back";
            return false;
        }
        stops.push_back(PointerStop{ms, static_cast<uint16_t>(tenths)});
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    *schedule = PointerSchedule(std::move(stops));
    return true;
}

uint16_t PointerSchedule::PositionAt(int64_t ms) const {
    if (ms <= m_stops.front().ms) return m_stops.front().position;
    for (std::size_t i = 1; i < m_stops.size(); ++i) {
        const PointerStop& to = m_stops[i];
        if (ms >= to.ms) continue;
        const PointerStop& from = m_stops[i - 1];
        // From 3500 to 100 the turn is 200, through zero; from 100 to 3500 it is 3400, taken as
        // -200. Three quarters along the latter, 100 - 150 = -50 wraps to 3550.
        int turn = (to.position - from.position + 3600) % 3600;
        if (turn > 1800) turn -= 3600;
        // Here to.ms is above ms and from.ms is not, so the divisor is never zero.
        const double share = static_cast<double>(ms - from.ms) / static_cast<double>(to.ms - from.ms);
        const long at = from.position + std::lround(turn * share);
        return static_cast<uint16_t>(((at % 3600) + 3600) % 3600);
    }
    return m_stops.back().position;
}
