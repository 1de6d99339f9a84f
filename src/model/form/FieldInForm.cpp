/*
 * Rewords record differences, given as a field name and two counts, into the labels and values of
 * the form. Single numeric fields are read from a throwaway form loaded with the whole record,
 * because a percentage depends on the record's table as well as on its own count. DescribeInForm
 * tries the single controls, then the texts, then the table points, then the fields with wording
 * of their own, and each numeric or worded match hands Describe a function that turns a record
 * into text. Describe calls it for both records until the texts part. Only the difference is
 * written to; the records stay as they are.
 */
#include "model/form/FieldInForm.h"

#include <algorithm>
#include <cstddef>
#include <functional>

#include "model/form/FormBinding.h"
#include "model/text/NumberText.h"

namespace {

// One count can be far smaller than the form's last decimal: over a full scale of 2700 counts,
// hysteresis counts 100 and 101 are 3.7037 % and 3.7407 %, both 3.7 on the form, and one more
// decimal parts them as 3.70 and 3.74.
constexpr uint8_t MAX_EXTRA_DECIMALS = 3;

// The numeric controls that hold one record field each.
struct FormNumber {
    const char* field;
    int id;
    const char* label;
    const char* unit;
};
// Set points are stored as positions but shown here in % FS, so their texts follow the table of
// the record they are read from. A field missing here is still tried as a text, a table point or
// one of the special cases.
constexpr FormNumber FORM_NUMBERS[] = {
    {"output_error_value", ID_IOUT_ERR, "Iout ERR", "mA"},
    {"time_1", ID_TIME0, "Time 0", "s"},
    {"sw_pos", ID_TIME_SW, "Time SW", "% FS"},
    {"sw_hys", ID_TIME_SW_HYS, "Time SW hys", "% FS"},
    {"time_2", ID_TIME1, "Time 1", "s"},
    {"switch_0_pos", ID_RE1_SET, "RE1 setpoint", "% FS"},
    {"switch_0_hys", ID_RE1_HYS, "RE1 hys", "% FS"},
    {"switch_1_pos", ID_RE2_SET, "RE2 setpoint", "% FS"},
    {"switch_1_hys", ID_RE2_HYS, "RE2 hys", "% FS"},
};

struct FormText {
    const char* field;
    const char* label;
};
constexpr FormText FORM_TEXTS[] = {{"serial_no", "Serial no"}, {"type", "Type"}, {"units", "Gauge units"}};

// The form showing `params`, every numeric field with `extraDecimals` more.
FormModel FormShowing(const CalParams& params, uint8_t extraDecimals) {
    FormModel form;
    // The decimals are set before the record is loaded, so that the values go in at the wider
    // precision. The limits stay those of the form.
    for (const NumericFieldRule& rule : FORM_FIELD_RULES)
        form.Field(rule.id).Setup(rule.minimum, rule.maximum, static_cast<uint8_t>(rule.decimals + extraDecimals));
    CalParams copy = params;
    ParamsIntoForm(form, copy);
    return form;
}

// A value of a record as the form shows it, with some decimals more.
using ValueText = std::function<std::string(const CalParams&, uint8_t extraDecimals)>;

ValueText FormField(int id) {
    // The id is captured by value because the function outlives this call. A new form is built for
    // each record and precision, so nothing of one record can carry over into the text of the
    // other.
    return [id](const CalParams& p, uint8_t extra) { return FormShowing(p, extra).Field(id).Text(); };
}

ValueText Point(int index, PointValue what) {
    return [index, what](const CalParams& p, uint8_t extra) { return PointText(p, index, what, extra); };
}

void Describe(FieldDifference& d, const std::string& label, const std::string& unit, const ValueText& value,
              const CalParams& written, const CalParams& readBack) {
    std::string before;
    std::string after;
    // Starts at the form's own precision and stops at the first that parts the values, so a
    // difference is shown with no more decimals than it needs. Without a break both texts are left
    // at the widest precision.
    for (uint8_t extra = 0; extra <= MAX_EXTRA_DECIMALS; ++extra) {
        before = value(written, extra);
        after = value(readBack, extra);
        if (before != after) break;
    }
    // A value the form cannot show (it leaves the field empty) is told by its count.
    const auto shown = [&unit](const std::string& text, const std::string& count) {
        if (text.empty()) return "count " + count;
        return unit.empty() ? text : text + " " + unit;
    };
    d.label = label;
    d.fileText = shown(before, d.fileValue);
    d.unitText = shown(after, d.unitValue);
    // Two empty texts have already become counts above, so they are left out here. Relay codes 0
    // and 3 both show as OFF, for example, and end up as "OFF (count 0)" and "OFF (count 3)".
    if (before == after && !before.empty()) {
        // Closer than the form can show: its own decimals, and the counts that differ.
        d.fileText = shown(value(written, 0), d.fileValue) + " (count " + d.fileValue + ")";
        d.unitText = shown(value(readBack, 0), d.unitValue) + " (count " + d.unitValue + ")";
    }
}

// "point_pos[3]" -> "point_pos" and 3; false for any other name.
bool PointField(const std::string& field, std::string& name, int& index) {
    const std::size_t open = field.find('[');
    // back() is reached only once a bracket was found, so the name is not empty there.
    if (open == std::string::npos || field.back() != ']') return false;
    name = field.substr(0, open);
    index = 0;
    for (std::size_t i = open + 1; i + 1 < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') return false;
        index = index * 10 + (field[i] - '0');
    }
    return index < MAX_POINTS;
}

bool DescribePoint(FieldDifference& d, const CalParams& w, const CalParams& r) {
    std::string name;
    int index = 0;
    if (!PointField(d.field, name, index)) return false;
    PointValue what = PointValue::Position;
    if (name == "point_reading") {
        what = PointValue::Reading;
    } else if (name == "point_current") {
        what = PointValue::Current;
    } else if (name != "point_pos") {
        return false;
    }
    // Must live until the end of the function, since `unit` may point into its buffer. The written
    // record's unit labels both sides.
    const std::string gauge = UnitLabel(TextOf(w.units));
    const char* unit = what == PointValue::Position ? "deg" : what == PointValue::Current ? "mA" : gauge.c_str();
    // In two-point mode the end points are the Gauge 0% and 100% controls, as the record's rows name them.
    const int last = std::clamp(static_cast<int>(w.no_of_points) - 1, 0, MAX_POINTS - 1);
    // Both records have to be in two-point mode: the 100% controls show a record's own last point,
    // which in a record of six points is not the row a two-point record has at index 1. Any other
    // case is named by its row in the table.
    if (w.no_of_points < 3 && r.no_of_points < 3 && (index == 0 || index == last)) {
        const bool zero = index == 0;
        static constexpr int POSITION_IDS[] = {ID_POS0, ID_POS100};
        static constexpr int READING_IDS[] = {ID_GAUGE0, ID_GAUGE100};
        static constexpr int CURRENT_IDS[] = {ID_IOUT0, ID_IOUT100};
        const std::size_t end = zero ? 0 : 1;
        const std::string gaugeLabel = zero ? "Gauge 0%" : "Gauge 100%";
        switch (what) {
            case PointValue::Position:
                Describe(d, gaugeLabel + " position", unit, FormField(POSITION_IDS[end]), w, r);
                break;
            case PointValue::Reading:
                Describe(d, gaugeLabel + " reading", unit, FormField(READING_IDS[end]), w, r);
                break;
            case PointValue::Current:
                Describe(d, zero ? "Iout @ 0%" : "Iout @ 100%", unit, FormField(CURRENT_IDS[end]), w, r);
                break;
        }
        return true;
    }
    // Indexed by PointValue, so the order must follow that enum. Rows are named from 1:
    // point_pos[3] becomes "Point 4 position".
    static constexpr const char* COLUMNS[] = {" position", " reading", " current"};
    Describe(d, "Point " + std::to_string(index + 1) + COLUMNS[static_cast<std::size_t>(what)], unit,
             Point(index, what), w, r);
    return true;
}

}  // namespace

std::string LinCorrectionText(const CalParams& p) {
    if (p.no_of_points < 3) return "off (2 points)";
    return "on (" + std::to_string(p.no_of_points) + " points)";
}

std::string RelayContactText(int radioIndex) {
    if (radioIndex == RELAY_NO) return "NO";
    if (radioIndex == RELAY_NC) return "NC";
    return "OFF";
}

std::string PointText(const CalParams& p, int index, PointValue what, uint8_t extraDecimals) {
    // An index outside the table gives the nearest end entry instead of a read beyond the arrays.
    // The count is then scaled to its unit: position 1701 is 170.1 deg, current 1536 is 12.00 mA.
    const auto k = static_cast<std::size_t>(std::clamp(index, 0, MAX_POINTS - 1));
    switch (what) {
        case PointValue::Position:
            return FormatFixed(p.point_pos[k] * 0.1, static_cast<uint8_t>(1 + extraDecimals));
        case PointValue::Reading:
            return FormatFixed(p.point_reading[k] * 0.1, static_cast<uint8_t>(1 + extraDecimals));
        case PointValue::Current:
            return FormatFixed(p.point_current[k] / 128.0, static_cast<uint8_t>(2 + extraDecimals));
    }
    return std::string();
}

void DescribeInForm(FieldDifference& d, const CalParams& w, const CalParams& r) {
    for (const FormNumber& n : FORM_NUMBERS) {
        if (d.field == n.field) {
            Describe(d, n.label, n.unit, FormField(n.id), w, r);
            return;
        }
    }
    for (const FormText& t : FORM_TEXTS) {
        if (d.field == t.field) {
            d.label = t.label;
            d.fileText = d.fileValue;
            d.unitText = d.unitValue;
            return;
        }
    }
    if (DescribePoint(d, w, r)) return;
    if (d.field == "no_of_points") {
        // The text has no decimals to add, so counts 1 and 2, which both read "off (2 points)", go
        // through every round alike and are told apart by the counts in brackets.
        Describe(
            d, "Lin.correction", "", [](const CalParams& p, uint8_t) { return LinCorrectionText(p); }, w, r);
    } else if (d.field == "switch_0_type" || d.field == "switch_1_type") {
        const bool first = d.field == "switch_0_type";
        Describe(
            d, first ? "RE1 contact" : "RE2 contact", "",
            [first](const CalParams& p, uint8_t) {
                const FormModel form = FormShowing(p, 0);
                return RelayContactText(first ? form.Choices().re1Type : form.Choices().re2Type);
            },
            w, r);
    } else if (d.field == "cal_day" || d.field == "cal_month" || d.field == "cal_year") {
        // Day, month and year share one row, and each shows the whole date. If two of them differ,
        // the list holds two entries with the same label and the same dates.
        Describe(
            d, "Data of last cal", "", [](const CalParams& p, uint8_t) { return LastCalText(p); }, w, r);
    }
}

std::vector<FieldDifference> CompareInForm(const CalParams& file, const CalParams& unit) {
    std::vector<FieldDifference> out = CompareCalParams(file, unit);
    for (FieldDifference& d : out) DescribeInForm(d, file, unit);
    return out;
}
