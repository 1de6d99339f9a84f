/*
 * Lists the fields in which two parameter sets differ and words each difference for a message. The
 * comparisons fill in the field key and the two raw values; the formatters use the label and the
 * form's texts where a label is present and fall back to the raw values otherwise. The calibration
 * date has its own comparison, so a caller decides whether it counts. For a read-back, the file
 * side stands for what was written.
 */
#include "model/unit/CalCompare.h"

#include "model/text/EscapedText.h"

namespace {

// A text from the unit goes into messages and the log: its control characters escaped.
std::string Quoted(const std::string& text) { return "\"" + EscapedText(text) + "\""; }

// Appends to the caller's list through a reference, so that list must outlive the comparer;
// entries already in it stay.
class Comparer {
public:
    explicit Comparer(std::vector<FieldDifference>& out) : m_out(out) {}

    // Taking long lets one method serve the integer fields of different widths.
    void Number(const std::string& field, long fileValue, long unitValue) {
        if (fileValue != unitValue) m_out.push_back({field, std::to_string(fileValue), std::to_string(unitValue)});
    }
    void Text(const std::string& field, const std::string& fileValue, const std::string& unitValue) {
        // The texts are compared raw and escaped only for showing, so two that look alike once
        // escaped are still reported.
        if (fileValue != unitValue) m_out.push_back({field, Quoted(fileValue), Quoted(unitValue)});
    }

private:
    std::vector<FieldDifference>& m_out;
};

std::string Indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

// The unit both values of the form end with (" % FS" of "25.0 % FS" and "24.1 % FS"),
// to be written once; "" when they do not share one, or a count or a note follows.
std::string SharedUnit(const std::string& a, const std::string& b) {
    const std::size_t digitA = a.find_last_of("0123456789");
    const std::size_t digitB = b.find_last_of("0123456789");
    if (digitA == std::string::npos || digitB == std::string::npos) return "";
    // What follows the last digit is the candidate: for 25.0 % FS it is the text from the space
    // onwards.
    const std::string unit = a.substr(digitA + 1);
    // A unit needs a space and at least one more character, and must be the same in both values.
    if (unit.size() < 2 || unit[0] != ' ' || unit != b.substr(digitB + 1)) return "";
    // A bracket or quote marks a note or a quoted text: the tail of 5 (off) is not taken for a
    // unit.
    return unit.find_first_of("()\"") == std::string::npos ? unit : "";
}

// "label [key]: " and both values as the form shows them, the shared unit last.
std::string InForm(const FieldDifference& d, const std::string& lead, const std::string& between, bool fileFirst) {
    const std::string& a = fileFirst ? d.fileText : d.unitText;
    const std::string& b = fileFirst ? d.unitText : d.fileText;
    const std::string unit = SharedUnit(a, b);
    // The unit is cut from the first value only, so 24.1 % FS and 25.0 % FS become 24.1 -> 25.0 %
    // FS. With no shared unit nothing is cut.
    return d.label + " [" + d.field + "]: " + lead + a.substr(0, a.size() - unit.size()) + between + b;
}

}  // namespace

std::vector<FieldDifference> CompareCalParams(const CalParams& file, const CalParams& unit) {
    std::vector<FieldDifference> out;
    Comparer c(out);
    // All MAX_POINTS rows are compared, not just the first `no_of_points`, so a leftover in an
    // unused row is a difference too.
    for (int i = 0; i < MAX_POINTS; ++i) {
        c.Number(Indexed("point_reading", i), file.point_reading[i], unit.point_reading[i]);
        c.Number(Indexed("point_pos", i), file.point_pos[i], unit.point_pos[i]);
        c.Number(Indexed("point_current", i), file.point_current[i], unit.point_current[i]);
    }
    c.Number("no_of_points", file.no_of_points, unit.no_of_points);
    c.Number("output_error_value", file.output_error_value, unit.output_error_value);
    c.Number("time_1", file.time_1, unit.time_1);
    c.Number("time_2", file.time_2, unit.time_2);
    c.Number("sw_pos", file.sw_pos, unit.sw_pos);
    c.Number("sw_hys", file.sw_hys, unit.sw_hys);
    c.Number("switch_0_type", file.switch_0_type, unit.switch_0_type);
    c.Number("switch_0_pos", file.switch_0_pos, unit.switch_0_pos);
    c.Number("switch_0_hys", file.switch_0_hys, unit.switch_0_hys);
    c.Number("switch_1_type", file.switch_1_type, unit.switch_1_type);
    c.Number("switch_1_pos", file.switch_1_pos, unit.switch_1_pos);
    c.Number("switch_1_hys", file.switch_1_hys, unit.switch_1_hys);
    c.Text("serial_no", TextOf(file.serial_no), TextOf(unit.serial_no));
    c.Text("type", TextOf(file.type), TextOf(unit.type));
    c.Text("units", TextOf(file.units), TextOf(unit.units));
    return out;
}

// Adds to `out` without clearing it, so it can follow CompareCalParams on the same list.
void CompareCalDate(const CalParams& file, const CalParams& unit, std::vector<FieldDifference>& out) {
    Comparer c(out);
    c.Number("cal_day", file.cal_day, unit.cal_day);
    c.Number("cal_month", file.cal_month, unit.cal_month);
    c.Number("cal_year", file.cal_year, unit.cal_year);
}

std::string FormatChange(const FieldDifference& d) {
    if (d.label.empty()) return d.field + ": " + d.unitValue + " -> " + d.fileValue;
    // The unit's value comes first, because the change leads from what the unit holds to what the
    // file holds.
    return InForm(d, "", " -> ", false);
}

std::string FormatReadBackDifference(const FieldDifference& d) {
    if (d.label.empty()) return d.field + ": written " + d.fileValue + ", read back " + d.unitValue;
    // Both values keep their unit here; nothing is shortened as in InForm.
    return d.label + " [" + d.field + "]: written " + d.fileText + ", read back " + d.unitText;
}

std::string ReadBackDifferenceText(const FieldDifference& d) {
    // Leaves the key out when there is a label; without one the key is needed to name the field.
    if (d.label.empty()) return FormatReadBackDifference(d);
    return d.label + ": written " + d.fileText + ", read back " + d.unitText;
}

std::string FormatDifference(const FieldDifference& d) {
    if (d.label.empty()) return d.field + ": file " + d.fileValue + ", unit " + d.unitValue;
    // The file's value comes first here, the reverse of FormatChange, and each value is introduced
    // by its side: file 25.0, unit 24.1 % FS.
    return InForm(d, "file ", ", unit ", true);
}
