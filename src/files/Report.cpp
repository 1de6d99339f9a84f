/*
 * Builds the calibration report as one string in memory and hands it to the file writer.
 * ReportText first derives the table's bounds, the reading span and the full-scale angle, because
 * the percentage lines depend on them, then appends the sections in print order. Decimals become
 * text in Fixed and reach Append as strings. Lines carry a bare line feed until WithCrLf converts
 * the finished text in one pass. Nothing is kept between calls, so the text depends only on the
 * record passed in.
 */
#include "files/Report.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "files/FileNames.h"
#include "model/unit/Angles.h"

namespace {

// Integers and texts only: decimals go through Fixed, which no locale can change.
__attribute__((format(printf, 2, 3))) void Append(std::string& out, const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    // The count leaves out the terminating zero, so at most 255 characters fit here; 256 already
    // takes the second pass.
    if (static_cast<std::size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<std::size_t>(n));
        return;
    }
    // The first vsnprintf used up the argument list, so it is started again for a buffer of the
    // exact size, one byte larger for the terminating zero.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    out.append(big.data(), static_cast<std::size_t>(n));
}

// "%<width>.<precision>f" with a decimal point whatever locale the program runs in
// (a Qt application takes the user's locale, where printf might write a comma).
std::string Fixed(double value, int width, int precision) {
    // A number too long for the buffer makes to_chars fail; the text is then empty and is padded
    // to `width` blanks. A text wider than `width` is kept whole, never cut.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    std::string text = result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
    if (text.size() < static_cast<std::size_t>(width))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// A label line that ends in "%4.1f %%FS"; an undefined value leaves the value place empty.
void AppendPercent(std::string& out, const char* label, bool defined, double value) {
    if (defined)
        Append(out, "%s\t\t\t\t\t%s %%FS\n\n", label, Fixed(value, 4, 1).c_str());
    else
        Append(out, "%s\t\t\t\t\t\n\n", label);
}

// Every value other than 1 and 2 reads as OFF.
const char* ContactType(uint8_t type) {
    if (type == 1) return "NO";
    if (type == 2) return "NC";
    return "OFF";
}

// Lines are written as in a text-mode file: every line feed becomes CR LF.
std::string WithCrLf(const std::string& text) {
    // Each line feed gains a CR without a look at the character before it, so the input must not
    // hold CR LF already.
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

std::string ReportText(const CalParams& p) {
    // A table count outside 1..20 would index past the arrays; the last valid index bounds it.
    const int n = p.no_of_points;
    // A count of 5 gives last 4. A count of 0 or less gives last 0, so the span is 0 and the
    // percent-of-span lines stay empty; `rows` is not raised to 1 then, and the table prints no
    // row.
    const int last = n < 1 ? 0 : (n > MAX_POINTS ? MAX_POINTS - 1 : n - 1);
    const int rows = n > MAX_POINTS ? MAX_POINTS : n;
    const int r0 = p.point_reading[0];
    const int span = std::abs(r0 - p.point_reading[last]);
    const int fsAngle = AngleDiff(p.point_pos[0], p.point_pos[last]);

    // The position is turned into a gauge reading through the table, then placed within the span:
    // with r0 0, span 1000 and reading 250 the line shows 250 / 10 = 25.0.
    auto percentOfSpan = [&](std::string& out, const char* label, uint16_t pos) {
        const int16_t reading = PosToReading(p, pos);
        const bool defined = span != 0 && reading != NO_READING;
        AppendPercent(out, label, defined, defined ? (reading - r0) / (span * 0.01) : 0.0);
    };
    // A hysteresis is a width, not a place, so no start point is subtracted: 27 of a full-scale
    // angle of 2700 gives 27 / 27 = 1.0.
    auto percentOfAngle = [&](std::string& out, const char* label, uint16_t hys) {
        const bool defined = fsAngle != 0;
        AppendPercent(out, label, defined, defined ? hys / (fsAngle * 0.01) : 0.0);
    };

    // Stays empty when day or month is out of range, and its label line is still printed. Only the
    // ranges are tested, not the length of the month.
    std::string date;
    if (p.cal_day >= 1 && p.cal_day <= 31 && p.cal_month >= 1 && p.cal_month <= 12)
        Append(date, "%.2d/%.2d/%.4d", p.cal_day, p.cal_month, p.cal_year);
    const std::string units = TextOf(p.units);

    std::string r;
    r += "\n\n\n\n\n\n\t\t\t\tVornel Calibration Report\n\t\t\t\t**************************\n\n\n\n";
    Append(r, "Date of calibration : \t\t\t\t\t%s\n\n", date.c_str());
    Append(r, "Serial no :           \t\t\t\t\t%s\n\n", TextOf(p.serial_no).c_str());
    Append(r, "Type :                \t\t\t\t\t%s\n\n", TextOf(p.type).c_str());
    Append(r, "Gauge units :         \t\t\t\t\t%s\n\n", units.c_str());
    r += "\n\nOutput\n******\n\n";
    // Currents are stored in steps of 1/128 mA: 512 prints as 4.00, padded to five characters.
    Append(r, "Output @   0%% FS :    \t\t\t\t\t%s mA\n\n", Fixed(p.point_current[0] / 128.0, 5, 2).c_str());
    Append(r, "Output @ 100%% FS :    \t\t\t\t\t%s mA\n\n", Fixed(p.point_current[last] / 128.0, 5, 2).c_str());
    Append(r, "Output @ error    :    \t\t\t\t\t%s mA\n\n", Fixed(p.output_error_value / 128.0, 5, 2).c_str());
    r += "\n\nDamping\n*******\n\n";
    // Times are stored in hundredths of a second: 150 prints as 1.500.
    Append(r, "Damping time 1 :       \t\t\t\t\t%s s\n\n", Fixed(p.time_1 * 0.01, 5, 3).c_str());
    percentOfSpan(r, "Damping time sw @ :    ", p.sw_pos);
    percentOfAngle(r, "Damping time sw hys :  ", p.sw_hys);
    Append(r, "Damping time 2 :       \t\t\t\t\t%s s\n\n", Fixed(p.time_2 * 0.01, 5, 3).c_str());
    r += "\n\nRelays\n******\n\n";
    Append(r, "Relay 1 contact type : \t\t\t\t\t%s\n\n", ContactType(p.switch_0_type));
    percentOfSpan(r, "Relay 1 sw @ :         ", p.switch_0_pos);
    percentOfAngle(r, "Relay 1 sw hys :       ", p.switch_0_hys);
    Append(r, "Relay 2 contact type : \t\t\t\t\t%s\n\n", ContactType(p.switch_1_type));
    percentOfSpan(r, "Relay 2 sw @ :         ", p.switch_1_pos);
    percentOfAngle(r, "Relay 2 sw hys :       ", p.switch_1_hys);
    r += "\n\nCalibration table\n*****************\n\nGauge reading\t\tPointer position\tOutput current\n"
         "--------------------------------------------------------------\n\n";
    // Points into `units`, which must stay alive and unchanged until the table is written.
    const char* rowUnits = units.empty() ? "units" : units.c_str();
    // The first unset position ends the table even when the count promises more rows. The index is
    // tested first, so no element past the arrays is read.
    for (int i = 0; i < rows && p.point_pos[i] != NOT_SET_16; ++i)
        Append(r, "%s %s \t\t%s deg\t\t%s mA\n", Fixed(p.point_reading[i] * 0.1, 5, 1).c_str(), rowUnits,
               Fixed(p.point_pos[i] * 0.1, 5, 1).c_str(), Fixed(p.point_current[i] / 128.0, 4, 1).c_str());
    return WithCrLf(r);
}

std::string DefaultReportName(const CalParams& params) { return DefaultFileName(params); }

bool WriteReport(const std::string& path, const CalParams& params, std::string* error, const StreamWait& wait) {
    return WriteOutputFile(path, ReportText(params), OutputUse::FileOrStream, error, wait);
}
