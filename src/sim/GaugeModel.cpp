/*
 * Turns a text of stops into a gauge, then finds the pointer's position for a reference by
 * straight-line interpolation round the circle. Parse sets up what PositionFor relies on: at least
 * two stops, with references that rise.
 */
#include "sim/GaugeModel.h"

#include <cmath>

#include "model/text/NumberText.h"

namespace {

constexpr double CIRCLE = 3600.0;

// The shorter way round, from -1800 to below 1800 tenths. From 3500 to 100 the difference of -3400
// becomes +200, across zero; an exact half turn comes out as -1800.
double SignedTurn(double from, double to) {
    double turn = std::fmod(to - from, CIRCLE);
    if (turn < -CIRCLE / 2) turn += CIRCLE;
    if (turn >= CIRCLE / 2) turn -= CIRCLE;
    return turn;
}

// A reference a gauge shows: the unit's readings are tenths in 16 bits.
constexpr double REFERENCE_LIMIT = 3276.7;

}  // namespace

// The stops gather in a local list, so a refused text leaves `gauge` as it was.
bool GaugeModel::Parse(const std::string& text, GaugeModel* gauge, std::string* error) {
    std::vector<GaugeStop> stops;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::string where = "stop " + std::to_string(stops.size() + 1) + " (\"" + item + "\")";
        // An empty text or a trailing comma gives an empty item, which is refused here for lack of
        // a colon.
        const std::size_t colon = item.find(':');
        double reference = 0.0, degrees = 0.0;
        if (colon == std::string::npos) {
            *error = where + " is not REF:DEG";
            return false;
        }
        if (!ParseWholeNumber(item.substr(0, colon), &reference) || std::fabs(reference) > REFERENCE_LIMIT) {
            *error = where + ": the reference must be a number from -3276.7 to 3276.7";
            return false;
        }
        if (!ParseWholeNumber(item.substr(colon + 1), &degrees) || !(degrees >= 0.0 && degrees < 360.0)) {
            *error = where + ": the position must be 0 to 359.9 deg";
            return false;
        }
        // Equal references are refused too: PositionFor divides by the difference between
        // neighbours.
        if (!stops.empty() && reference <= stops.back().reference) {
            *error = where + ": the references must rise";
            return false;
        }
        stops.push_back(GaugeStop{reference, std::round(degrees * 10.0)});
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (stops.size() < 2) {
        *error = "a gauge needs at least two stops";
        return false;
    }
    gauge->m_stops = std::move(stops);
    return true;
}

uint16_t GaugeModel::PositionFor(double reference) const {
    // The segment that holds the reference, or the nearest end's.
    std::size_t k = 1;
    while (k + 1 < m_stops.size() && reference > m_stops[k].reference) ++k;
    const GaugeStop& a = m_stops[k - 1];
    const GaugeStop& b = m_stops[k];
    // Below 0 before the first stop and above 1 past the last, which carries the pointer on along
    // the end segment. With stops 0:350 and 100:10, reference 150 gives 1.5, so 3500 + 1.5 * 200 =
    // 3800, shown as 200.
    const double share = (reference - a.reference) / (b.reference - a.reference);
    const double at = a.position + share * SignedTurn(a.position, b.position);
    const long steps = std::lround(at);
    // % keeps the sign of a negative number, so a turn is added before the second one: -50 becomes
    // 3550.
    return static_cast<uint16_t>(((steps % 3600) + 3600) % 3600);
}
