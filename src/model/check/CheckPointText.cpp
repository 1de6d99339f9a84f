/*
 * Turns a check's numbers and verdicts into display text, with a fixed count of decimals for each
 * kind of number. The formatters go through Fixed, which gives a dash for a value that is not
 * finite, and the functions that trim or sign the text work on its output.
 */
#include "model/check/CheckPointText.h"

#include <cmath>

#include "model/text/NumberText.h"

namespace {

constexpr const char* NO_VALUE = "-";

std::string Fixed(double value, int decimals) {
    return std::isfinite(value) ? FormatFixed(value, static_cast<uint8_t>(decimals)) : NO_VALUE;
}

}  // namespace

std::string CheckGaugeText(double value) { return Fixed(value, CHECK_GAUGE_DECIMALS); }

std::string CheckCurrentText(double value) { return Fixed(value, CHECK_CURRENT_DECIMALS); }

std::string CheckErrorText(double value) {
    const std::string text = Fixed(value, CHECK_ERROR_DECIMALS);
    // The sign is decided from the rounded text, not the value: 0.00004 reads "0.0000" and gets no
    // plus.
    const bool bare = text == NO_VALUE || text[0] == '-' || text.find_first_not_of("0.") == std::string::npos;
    return bare ? text : "+" + text;
}

std::string CheckPlanNumberText(double value) {
    std::string text = Fixed(value, CHECK_ERROR_DECIMALS);
    // This also lets the dash for a missing number through untouched.
    if (text.find('.') == std::string::npos) return text;
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string CheckPlanPointText(const CheckPlan& plan, double value, const std::string& units) {
    const std::string number = CheckPlanNumberText(value);
    if (plan.scale == PointScale::PercentOfSpan) return number + " %";
    return units.empty() ? number : number + " " + units;
}

std::string CheckResultText(const PointResult& point) {
    if (point.error != PointError::None) return "no verdict";
    if (point.passes) return "pass";
    // The double failure is tested first, so below it exactly one of the two has failed.
    if (!point.readingPasses && !point.currentPasses) return "FAIL reading and current";
    return point.readingPasses ? "FAIL current" : "FAIL reading";
}
