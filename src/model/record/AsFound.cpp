/*
 * Makes the as-found record of a unit and lists which form fields now differ from it. MakeAsFound
 * stores the parameters with the local time, firmware and port. ChangedFields loads the as-found
 * parameters into a second form and compares the two, also checking the record PreviewRecord would
 * send, because equal text can stand for different stored values. Each mark carries the as-found
 * text of its field.
 */
#include "model/record/AsFound.h"

#include <cstdio>
#include <cstring>

#include "model/form/FormPreview.h"
#include "model/record/LocalTime.h"
#include "model/text/NumberText.h"

namespace {

// The editable numeric controls, in form order.
constexpr int EDITABLE_NUMBERS[] = {ID_POS0,    ID_GAUGE0,   ID_POS100,  ID_GAUGE100, ID_IOUT0,
                                    ID_IOUT100, ID_IOUT_ERR, ID_TIME0,   ID_TIME_SW,  ID_TIME_SW_HYS,
                                    ID_TIME1,   ID_RE1_SET,  ID_RE1_HYS, ID_RE2_SET,  ID_RE2_HYS};

const char* RelayText(int index) {
    switch (index) {
        case RELAY_NO:
            return "NO";
        case RELAY_NC:
            return "NC";
        case RELAY_OFF:
            return "OFF";
        default:
            return "none";
    }
}

std::string PointsText(const CalParams& p) { return std::to_string(p.no_of_points) + " points"; }

// Rows past the point count are ignored, so leftovers there make no difference. The limit of
// MAX_POINTS keeps a count that is too large from running past the arrays.
bool SameTable(const CalParams& a, const CalParams& b) {
    if (a.no_of_points != b.no_of_points) return false;
    const int n = a.no_of_points < MAX_POINTS ? a.no_of_points : MAX_POINTS;
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (a.point_pos[k] != b.point_pos[k] || a.point_reading[k] != b.point_reading[k] ||
            a.point_current[k] != b.point_current[k])
            return false;
    }
    return true;
}

}  // namespace

std::string UtcOffsetText(long seconds) {
    // The sign is split off first so that hours and minutes both come from a positive number:
    // -12600 s is 210 minutes and gives "-03:30".
    const long minutes = (seconds < 0 ? -seconds : seconds) / 60;
    char text[48];
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

std::string LocalTimeText(std::time_t when) {
    const std::tm local = LocalTimeOf(when);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d ", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text + UtcOffsetText(UtcOffsetOf(when));
}

AsFoundRecord MakeAsFound(const CalParams& params, std::time_t when, const std::string& firmware,
                          const std::string& port) {
    AsFoundRecord found;
    found.params = params;
    found.readAt = LocalTimeText(when);
    found.type = TextOf(params.type);
    found.serialNo = TextOf(params.serial_no);
    found.firmware = firmware;
    found.port = port;
    return found;
}

std::vector<FieldMark> ChangedFields(const FormModel& form, const CalParams& working, const CalParams& asFound) {
    FormModel found;
    SetupFormFields(found);
    // ParamsIntoForm gets a copy, so the caller's as-found record stays untouched.
    CalParams record = asFound;
    ParamsIntoForm(found, record);

    // A field left as loaded from another record than the as-found one (a file)
    // can show the same text for another count: what Write sends decides.
    const CalParams sent = PreviewRecord(form, working);
    std::vector<FieldMark> marks;
    for (int id : EDITABLE_NUMBERS) {
        const NumericField& now = form.Field(id);
        const NumericField& then = found.Field(id);
        const uint8_t decimals = then.Decimals();
        // True when the field still stands for its stored value but that value's count differs
        // from the as-found one, a difference the text comparison below can miss.
        const bool keptOther = KeepsShownValue(form, sent, id) && FieldCount(sent, id) != FieldCount(asFound, id);
        // Both texts go through the same parsing and formatting, so only the number counts:
        // "12.50" equals "12.5" in a field with one decimal.
        if (keptOther || FormatFixed(ParseLeadingNumber(now.Text()), decimals) !=
                             FormatFixed(ParseLeadingNumber(then.Text()), decimals))
            marks.push_back({id, then.Text()});
    }
    const FormChoices& formChoices = form.Choices();
    const FormChoices& foundChoices = found.Choices();
    if (formChoices.linCorrection != foundChoices.linCorrection)
        marks.push_back({ID_LIN_CORRECTION, PointsText(asFound)});
    // The tables are compared only when correction is on in both forms; if just one has it on, the
    // mark above already reports that.
    if (formChoices.linCorrection && foundChoices.linCorrection && !SameTable(working, asFound))
        marks.push_back({ID_LIN_TABLE, PointsText(asFound)});
    if (formChoices.re1Type != foundChoices.re1Type || sent.switch_0_type != asFound.switch_0_type) {
        // All three buttons of the relay are marked with the as-found choice, whichever of them is
        // selected now.
        for (int id : {ID_RE1_NO, ID_RE1_NC, ID_RE1_OFF}) marks.push_back({id, RelayText(foundChoices.re1Type)});
    }
    if (formChoices.re2Type != foundChoices.re2Type || sent.switch_1_type != asFound.switch_1_type) {
        for (int id : {ID_RE2_NO, ID_RE2_NC, ID_RE2_OFF}) marks.push_back({id, RelayText(foundChoices.re2Type)});
    }
    // Taking the arrays by reference keeps sizeof at the full field size instead of that of a
    // pointer. Bytes after the visible text are compared too, so fields that read the same can
    // still be marked.
    const auto differs = [](const auto& a, const auto& b) { return std::memcmp(a, b, sizeof a) != 0; };
    if (formChoices.serialNo != foundChoices.serialNo || differs(sent.serial_no, asFound.serial_no))
        marks.push_back({ID_SERIAL_NO, foundChoices.serialNo});
    if (formChoices.type != foundChoices.type || differs(sent.type, asFound.type))
        marks.push_back({ID_TYPE, foundChoices.type});
    if (formChoices.units != foundChoices.units || differs(sent.units, asFound.units))
        marks.push_back({ID_UNITS, foundChoices.units});
    return marks;
}
