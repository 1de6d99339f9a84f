/*
 * Renders a calibration record, the as-found and as-left parameter sets of a unit with its checks
 * and history, as plain text or as HTML. Both renderers take the same rows, header lines, check
 * lines and reference list from shared helpers, so they differ in layout and escaping and not in
 * content. The rows come from passing each parameter set through a form and comparing the
 * resulting texts. The helpers hand out raw text; the renderers put it through PlainText or
 * HtmlEscape, which share one UTF-8 scanner, as they lay it out. Nothing is kept between calls:
 * each output is built from the CalRecordInfo alone.
 */
#include "files/CalRecord.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "files/RecordChecks.h"
#include "model/form/FieldInForm.h"
#include "model/form/FormBinding.h"
#include "model/text/NumberText.h"

namespace {

constexpr const char* NO_VALUE = "-";

// The record as the window's form shows it.
FormModel FormOf(const CalParams& params) {
    FormModel form;
    SetupFormFields(form);
    // The form is filled from a copy, so the caller's record stays as it is whatever the binding
    // does with its argument.
    CalParams copy = params;
    ParamsIntoForm(form, copy);
    return form;
}

// Puts "-" where a text is empty, so that a missing value is visible in a line or table cell.
std::string OrNoValue(const std::string& text) { return text.empty() ? NO_VALUE : text; }

// The stored count is not trusted as a loop bound or index limit: a negative count becomes 0 and
// one above MAX_POINTS becomes MAX_POINTS.
int PointCount(const CalParams& p) { return std::clamp(static_cast<int>(p.no_of_points), 0, MAX_POINTS); }

struct PointTexts {
    std::string position, reading, current;
};

// Texts of the point with the zero-based index i. The count is tested before the position is read,
// so an index past the set's points never reaches the array. Such a point, and one whose position
// is not set, gives "-" three times, which lets sets with different numbers of points be compared
// row by row.
PointTexts PointOf(const CalParams& p, int i) {
    const auto k = static_cast<std::size_t>(i);
    if (i >= PointCount(p) || p.point_pos[k] == NOT_SET_16) return {NO_VALUE, NO_VALUE, NO_VALUE};
    return {PointText(p, i, PointValue::Position), PointText(p, i, PointValue::Reading),
            PointText(p, i, PointValue::Current)};
}

// Appends rows that compare the two sets. It keeps only references, so the row vector and both
// forms must outlive it.
class RowBuilder {
public:
    RowBuilder(std::vector<CalRecordRow>& rows, const FormModel& found, const FormModel& left)
        : m_rows(rows), m_found(found), m_left(left) {}

    // The comparison is made on the texts as given, before an empty one is replaced by "-". Two
    // empty texts are therefore unchanged, and so are two raw values that the form shows with the
    // same digits: the mark says that the shown value changed, not the stored count.
    void Add(const std::string& field, const std::string& unit, const std::string& asFound, const std::string& asLeft) {
        m_rows.push_back({field, unit, OrNoValue(asFound), OrNoValue(asLeft), asFound != asLeft});
    }
    // Reads the same field id from both forms, so that the two texts belong to the same quantity
    // and can be compared as they stand.
    void Number(const std::string& field, const std::string& unit, int id) {
        Add(field, unit, m_found.Field(id).Text(), m_left.Field(id).Text());
    }

private:
    std::vector<CalRecordRow>& m_rows;
    const FormModel& m_found;
    const FormModel& m_left;
};

// Bytes that are valid UTF-8 pass; each other byte is taken as Latin-1. Control
// characters become '?', so that a unit's text cannot move the cursor of a
// terminal or break a line of the table.
template <typename Emit>
void ForEachCharacter(const std::string& text, Emit emit) {
    // The bytes are read as unsigned because a plain char may be signed; a byte from 0x80 up would
    // then be negative and pass the test for ASCII below.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = bytes[i];
        // The first byte tells how long the character is. Length 0 stays for bytes that cannot
        // start one: the continuation bytes 0x80 to 0xBF, and 0xC0, 0xC1 and 0xF5 to 0xFF, which
        // UTF-8 does not use.
        std::size_t length = 0;
        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        // The length test comes first, so that a character cut off at the end of the text is not
        // read past its end: a final 0xC3 asks for two bytes, finds one and is taken as Latin-1.
        // Each further byte must have the form 10xxxxxx.
        bool valid = length != 0 && i + length <= n;
        for (std::size_t k = 1; valid && k < length; ++k) valid = (bytes[i + k] & 0xC0) == 0x80;
        // An empty string tells the callback to use the byte value in the second argument; with a
        // non-empty string that argument is 0 and means nothing. Only one byte is skipped here, so
        // the next one is looked at afresh: 0xC3 followed by "A" gives the Latin-1 character 0xC3
        // and then "A".
        if (!valid) {
            emit(std::string(), static_cast<unsigned>(c));
            ++i;
            continue;
        }
        // Line feed, carriage return, tab and escape all fall in this range, so a multi-line text
        // comes out as one line with "?" at the breaks.
        if (length == 1 && (c < 0x20 || c == 0x7F)) {
            emit(std::string("?"), 0u);
        } else {
            emit(text.substr(i, length), 0u);
        }
        i += length;
    }
}

// Plain text: a byte that is not UTF-8 becomes its Latin-1 character in UTF-8.
std::string PlainText(const std::string& text) {
    std::string out;
    ForEachCharacter(text, [&out](const std::string& character, unsigned latin1) {
        if (!character.empty()) {
            out += character;
            return;
        }
        // Only bytes from 0x80 up get here, since ASCII is valid UTF-8, so two bytes are the right
        // length. For the degree sign 0xB0, the upper two bits give 0xC0 | 2 = 0xC2 and the lower
        // six give 0x80 | 0x30 = 0xB0.
        out += static_cast<char>(0xC0 | (latin1 >> 6));
        out += static_cast<char>(0x80 | (latin1 & 0x3F));
    });
    return out;
}

// Characters, not bytes, for the column widths of the plain text.
std::size_t Width(const std::string& utf8) {
    // Counts the bytes that start a character by leaving out those of the form 10xxxxxx. The text
    // must be UTF-8 already, as PlainText returns it: "°C" is the three bytes C2 B0 43 and has
    // width 2.
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string Padded(const std::string& utf8, std::size_t width) {
    // A text that already fills the column is returned whole and not cut. The test also keeps
    // width - w from wrapping around, since both are unsigned.
    const std::size_t w = Width(utf8);
    return w >= width ? utf8 : utf8 + std::string(width - w, ' ');
}

std::string AsLeftText(const CalRecordInfo& info) {
    switch (info.asLeftSource) {
        case AsLeftSource::ReadBack:
            return "read back from the unit after the write, " + info.asLeftAt;
        case AsLeftSource::UnitMemory:
            return "read from the unit's memory, " + info.asLeftAt;
        case AsLeftSource::NothingWritten:
            return "nothing was written since the Read: the unit is left as found";
        case AsLeftSource::NotReadBack:
            return "what was written, " + info.asLeftAt + " (not read back: unchecked)";
    }
    return "";
}

std::string AsFoundText(const CalRecordInfo& info) {
    // Either part may be missing: the result is "read T, from S", "read T", "from S", or empty
    // when neither the time nor the source is known.
    std::string text;
    if (!info.asFound.readAt.empty()) text = "read " + info.asFound.readAt;
    if (!info.asFoundSource.empty()) text += (text.empty() ? "from " : ", from ") + info.asFoundSource;
    return text;
}

// The record's own values go before those noted with the as-found set, but by two rules. A type or
// serial number that is set wins even when its text is empty, and then shows as "-"; the firmware
// falls back to the as-found one whenever it is empty.
std::string UnitText(const CalRecordInfo& info) {
    const std::string firmware = info.firmware.empty() ? info.asFound.firmware : info.firmware;
    const std::string& type = info.unitType ? *info.unitType : info.asFound.type;
    const std::string& serialNo = info.unitSerialNo ? *info.unitSerialNo : info.asFound.serialNo;
    return "type " + OrNoValue(type) + ", serial no " + OrNoValue(serialNo) + ", firmware " + OrNoValue(firmware);
}

std::string PortText(const CalRecordInfo& info) { return OrNoValue(info.port.empty() ? info.asFound.port : info.port); }

// The rows with each one the read-back found not as written marked.
std::vector<CalRecordRow> RowsOf(const CalRecordInfo& info) {
    std::vector<CalRecordRow> rows = CalRecordRows(info.asFound.params, info.asLeft, info.asFoundDateKnown);
    if (info.asLeftSource != AsLeftSource::ReadBack) return rows;
    // Differences are matched to rows by name, so a label must be spelled exactly as the field
    // name that CalRecordRows gives its row. A name changed on one side alone loses the mark
    // without any error.
    for (CalRecordRow& row : rows)
        for (const FieldDifference& d : info.readBackDifferences)
            if (d.label == row.field) row.readBackDiffers = true;
    return rows;
}

// The last column: "* changed", "! read back differs", both or nothing.
std::string MarkText(const CalRecordRow& row) {
    std::string text = row.changed ? "* changed" : "";
    if (row.readBackDiffers) text += (text.empty() ? "" : ", ") + std::string(READ_BACK_DIFFERS_MARK);
    return text;
}

std::size_t ChangedCount(const std::vector<CalRecordRow>& rows) {
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const CalRecordRow& r) { return r.changed; }));
}

// One measured check with what the record needs to show it.
struct ShownCheck {
    // Refers into the CalRecordInfo and does not copy, so the info must outlive the list that
    // ShownChecks returns.
    const CheckRecord& check;
    std::string units;  // the gauge units of the set it was taken on
};

// The checks taken, as found first.
std::vector<ShownCheck> ShownChecks(const CalRecordInfo& info) {
    // Each check takes the units of the parameter set of its own stage. When the gauge units were
    // changed in between, the two tables carry different units.
    std::vector<ShownCheck> shown;
    if (info.checks.asFound) shown.push_back({*info.checks.asFound, UnitLabel(TextOf(info.asFound.params.units))});
    if (info.checks.asLeft) shown.push_back({*info.checks.asLeft, UnitLabel(TextOf(info.asLeft.units))});
    return shown;
}

std::string CheckSummary(const std::optional<CheckRecord>& check) {
    if (!check) return NO_MEASURED_CHECK;
    // One overdue standard among the check's references is enough for the warning. A check without
    // references never gets it.
    const bool overdue = std::any_of(check->references.begin(), check->references.end(),
                                     [](const ReferenceUse& r) { return r.overdue; });
    return CheckVerdictText(*check) + (check->takenAt.empty() ? "" : ", taken " + check->takenAt) +
           (overdue ? ", with a reference standard past its due date" : "");
}

// A check's own lines above its table: label and text (the text still raw).
std::vector<std::pair<std::string, std::string>> CheckLines(const ShownCheck& shown) {
    std::vector<std::pair<std::string, std::string>> lines = {
        {"Taken", OrNoValue(shown.check.takenAt)},
        {"Unit", CheckUnitText(shown.check)},
        {"Parameters", CheckParametersText(shown.check)},
        {"Verdict", CheckVerdictText(shown.check)},
        {"Conditions", CheckConditionsText(shown.check, shown.units)},
    };
    // A check taken with no standard named keeps the record it always had.
    if (!shown.check.references.empty()) lines.push_back({"References", CheckReferencesText(shown.check)});
    return lines;
}

std::string CheckHeading(const CheckRecord& check) {
    return std::string("Measured check ") + CheckStageName(check.stage);
}

constexpr const char* NO_HISTORY = "none: no calibration history on this station";

std::string CertificateText(const CalRecordInfo& info) {
    // No certificate means that the station keeps no history, which JobText, NextDueText and
    // TrailText also report in the same words. It differs from a certificate with an empty job or
    // due date, for which they have texts of their own.
    if (!info.certificate) return std::string(NO_HISTORY) + ", so no number";
    const RecordCertificate& c = *info.certificate;
    std::string text = OrNoValue(c.number) + ", revision " + std::to_string(c.revision);
    // A value of 0 means that this revision corrects none. Revision 2 with corrects = 1 reads
    // "..., revision 2 (corrects revision 1)".
    if (c.corrects > 0) text += " (corrects revision " + std::to_string(c.corrects) + ")";
    return text;
}

std::string JobText(const CalRecordInfo& info) {
    if (!info.certificate) return NO_HISTORY;
    return info.certificate->job.empty() ? "none: the calibration history knows no job of the unit"
                                         : info.certificate->job;
}

std::string NextDueText(const CalRecordInfo& info) {
    if (!info.certificate) return NO_HISTORY;
    return info.certificate->nextDue.empty() ? "now: the job was not left with a passing check"
                                             : info.certificate->nextDue;
}

// The event the record follows in the session log's chain.
std::string TrailText(const CalRecordInfo& info) {
    if (!info.certificate) return NO_HISTORY;
    if (info.certificate->trailSeq == 0) return "none: no event of a job in the session log";
    return "event " + std::to_string(info.certificate->trailSeq) + ", SHA-256 " + info.certificate->trailDigest;
}

// A reference standard the checks used, with the checks that used it.
struct UsedReference {
    ReferenceUse use;
    std::string stages;  // "as found", "as found, as left"
};

// Every standard of the record's checks once (the same one with another
// certificate is another line), in the order first named.
std::vector<UsedReference> UsedReferences(const CalRecordInfo& info) {
    std::vector<UsedReference> used;
    // The as-found check is visited first, which sets both the order of the list and the order of
    // the stages in each entry. The loop runs over pointers to the optionals, so the test below
    // asks whether the check was taken, not whether the pointer is null.
    for (const std::optional<CheckRecord>* check : {&info.checks.asFound, &info.checks.asLeft}) {
        if (!*check) continue;
        for (const ReferenceUse& r : (*check)->references) {
            const auto same = std::find_if(used.begin(), used.end(), [&r](const UsedReference& u) {
                return u.use.id == r.id && u.use.certificate == r.certificate;
            });
            // The stage is added only when the entry does not name it yet, since one check may
            // list the same standard more than once.
            const std::string stage = CheckStageName((*check)->stage);
            if (same == used.end())
                used.push_back({r, stage});
            else if (same->stages.find(stage) == std::string::npos)
                same->stages += ", " + stage;
        }
    }
    // The job's other checks (another vornel-cli command's) as the history names them.
    for (const RecordReference& r : info.jobReferences) {
        const auto same = std::find_if(used.begin(), used.end(), [&r](const UsedReference& u) {
            return u.use.id == r.use.id && u.use.certificate == r.use.certificate;
        });
        // A standard known only from the history keeps the stages it came with. For one already
        // listed, just the missing stages are added: an entry with "as found" that meets "as
        // found, as left" grows by ", as left".
        if (same == used.end()) {
            used.push_back({r.use, r.stages});
            continue;
        }
        // These two names must match what CheckStageName returns, because they are searched for in
        // texts built from it; otherwise a stage would be left out or named twice.
        for (const std::string stage : {"as found", "as left"})
            if (r.stages.find(stage) != std::string::npos && same->stages.find(stage) == std::string::npos)
                same->stages += ", " + stage;
    }
    return used;
}

std::string UsedReferenceText(const UsedReference& used) {
    // The standard is wrapped in a check of its own so that CheckReferencesText words it here just
    // as it does in the lines of a measured check.
    CheckRecord one;
    one.references = {used.use};
    return CheckReferencesText(one) + ", in the check " + used.stages;
}

constexpr const char* NO_REFERENCES = "none named by the record's measured checks";

// The header lines: label and text (the text still raw).
std::vector<std::pair<std::string, std::string>> HeaderLines(const CalRecordInfo& info, std::size_t changed) {
    // The labels are fixed texts, which the HTML writes without escaping, and none is longer than
    // the 15 characters the plain text pads them to ("Calibration due" is exactly 15). A longer
    // one would push its colon out of line.
    return {
        {"Certificate", CertificateText(info)},
        {"Job", JobText(info)},
        {"Technician", OrNoValue(info.technician)},
        {"Station", OrNoValue(info.station)},
        {"Calibration due", NextDueText(info)},
        {"Last event", TrailText(info)},
        {"Unit", UnitText(info)},
        {"Port", PortText(info)},
        {"Record made", OrNoValue(info.createdAt)},
        {"Tool version", OrNoValue(info.toolVersion)},
        {"As found", AsFoundText(info)},
        {"As left", AsLeftText(info)},
        {"Read-back", ReadBackText(info)},
        {"Changed fields", std::to_string(changed)},
        {"Check as found", CheckSummary(info.checks.asFound)},
        {"Check as left", CheckSummary(info.checks.asLeft)},
    };
}

// A check in plain text: its heading, its lines and its table, every column padded.
std::string CheckText(const ShownCheck& shown) {
    const std::string heading = CheckHeading(shown.check);
    std::string out = "\n" + heading + "\n" + std::string(heading.size(), '-') + "\n";
    for (const auto& [label, text] : CheckLines(shown)) out += Padded(label, 15) + ": " + PlainText(text) + "\n";
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> headings;
    // The units are converted before the headings are built, because Width and Padded count
    // characters correctly only in UTF-8.
    for (const CheckColumnHeading& column : CheckColumns(PlainText(shown.units)))
        headings.push_back(CheckHeadingText(column));
    cells.push_back(std::move(headings));
    for (const CheckRow& row : CheckRows(shown.check)) {
        std::vector<std::string> line;
        for (const std::string& cell : row.cells) line.push_back(PlainText(cell));
        cells.push_back(std::move(line));
    }
    // The number of columns is that of the headings, and each row is indexed up to it without a
    // test, so a row from CheckRows needs at least one cell per heading. All widths must be known
    // before the first line is written, hence the separate pass.
    std::vector<std::size_t> widths(cells[0].size(), 0);
    for (const auto& line : cells)
        for (std::size_t c = 0; c < widths.size(); ++c) widths[c] = std::max(widths[c], Width(line[c]));
    out += "\n";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::string line;
        // Every column is padded to its width plus a gap of two spaces; the spaces this leaves
        // after the last cell are then cut off.
        for (std::size_t c = 0; c < widths.size(); ++c) line += Padded(cells[i][c], widths[c] + 2);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
        if (i == 0) {
            std::string rule;
            for (std::size_t c = 0; c < widths.size(); ++c) rule += std::string(widths[c], '-') + "  ";
            while (!rule.empty() && rule.back() == ' ') rule.pop_back();
            out += rule + "\n";
        }
    }
    return out;
}

// The lines of a check table's headings and numbers are set here and never
// wrapped (the page's layout would break words to make ten columns fit A4
// upright): a heading's first word, then the rest with the unit ("Reading"
// over "error (%)", "Reference" over "(bar)"); two tolerances one over the
// other. Only the result, the last column, wraps, at its spaces.
std::string HeadingHtml(const CheckColumnHeading& heading) {
    // For a heading of one word the search gives npos, and substr then takes the whole text as the
    // first line. The unit alone forms the second line, or there is none when the unit is empty
    // too.
    const std::size_t space = heading.words.find(' ');
    const std::string first = heading.words.substr(0, space);
    std::string rest = space == std::string::npos ? "" : heading.words.substr(space + 1);
    if (!heading.unit.empty()) rest += (rest.empty() ? "(" : " (") + heading.unit + ")";
    return HtmlEscape(first) + (rest.empty() ? "" : "<br>" + HtmlEscape(rest));
}

std::string CellHtml(const std::string& cell) {
    // The break goes after the slash, and the space behind it is dropped: in "0.5 / 1.0" the slash
    // text is found at 3, so the lines are "0.5 /" (up to 5) and "1.0" (from 6). The parts are
    // escaped one by one, because escaping the joined text would turn the break tag into visible
    // characters.
    const std::size_t slash = cell.find(" / ");
    if (slash == std::string::npos) return HtmlEscape(cell);
    return HtmlEscape(cell.substr(0, slash + 2)) + "<br>" + HtmlEscape(cell.substr(slash + 3));
}

// A check in HTML: its heading, its lines and its table, failing rows marked.
std::string CheckHtml(const ShownCheck& shown, bool newPage) {
    std::string out = std::string(newPage ? "<h3 class=\"check\">" : "<h3>") + CheckHeading(shown.check) +
                      "</h3>\n<table class=\"header\">\n";
    for (const auto& [label, text] : CheckLines(shown))
        out += "<tr><th align=\"left\">" + label + "</th><td>" + HtmlEscape(text) + "</td></tr>\n";
    out += "</table>\n<table class=\"values check\" cellspacing=\"0\" width=\"100%\">\n<tr>";
    const std::vector<CheckColumnHeading> columns = CheckColumns(shown.units);
    // Every column but the last is aligned to the right. The rows below use the same test, so
    // headings and cells stay in line when the number of columns changes.
    for (std::size_t c = 0; c < columns.size(); ++c)
        out += std::string("<th align=\"") + (c + 1 < columns.size() ? "right" : "left") + "\">" +
               HeadingHtml(columns[c]) + "</th>";
    out += "</tr>\n";
    for (const CheckRow& row : CheckRows(shown.check)) {
        out += row.passes ? "<tr>" : "<tr class=\"fails\" bgcolor=\"#ffc8c8\">";
        for (std::size_t c = 0; c < row.cells.size(); ++c)
            out += std::string(c + 1 < row.cells.size() ? "<td align=\"right\">" : "<td class=\"result\">") +
                   CellHtml(row.cells[c]) + "</td>";
        out += "</tr>\n";
    }
    return out + "</table>\n";
}

}  // namespace

std::vector<CalRecordRow> CalRecordRows(const CalParams& asFound, const CalParams& asLeft, bool asFoundDateKnown) {
    const FormModel found = FormOf(asFound);
    const FormModel left = FormOf(asLeft);
    const std::string foundUnits = UnitLabel(TextOf(asFound.units));
    const std::string leftUnits = UnitLabel(TextOf(asLeft.units));
    // With different gauge units the label names both, as found first, as in "bar / psi", because
    // one row then holds a reading in each.
    const std::string gauge = foundUnits == leftUnits ? leftUnits : foundUnits + " / " + leftUnits;

    std::vector<CalRecordRow> rows;
    RowBuilder b(rows, found, left);
    const FormChoices& foundChoices = found.Choices();
    const FormChoices& leftChoices = left.Choices();
    b.Add("Type", "", foundChoices.type, leftChoices.type);
    b.Add("Serial no", "", foundChoices.serialNo, leftChoices.serialNo);
    b.Add("Gauge units", "", foundChoices.units, leftChoices.units);
    // When the as-found set has no date, the row is added directly with its mark off. Going
    // through Add, the fixed text would differ from the as-left date and be counted as a changed
    // field.
    if (asFoundDateKnown)
        b.Add("Data of last cal", "", foundChoices.lastCal, leftChoices.lastCal);
    else
        rows.push_back({"Data of last cal", "", "not in the file", OrNoValue(leftChoices.lastCal), false});
    b.Add("Lin.correction", "", LinCorrectionText(asFound), LinCorrectionText(asLeft));
    b.Number("Gauge 0% position", "deg", ID_POS0);
    b.Number("Gauge 0% reading", gauge, ID_GAUGE0);
    b.Number("Gauge 100% position", "deg", ID_POS100);
    b.Number("Gauge 100% reading", gauge, ID_GAUGE100);
    b.Number("Full Scale position", "deg", ID_FS_POS);
    b.Number("Full Scale reading", gauge, ID_FS_GAUGE);
    b.Number("Iout @ 0%", "mA", ID_IOUT0);
    b.Number("Iout @ 100%", "mA", ID_IOUT100);
    b.Number("Iout ERR", "mA", ID_IOUT_ERR);
    b.Number("Time 0", "s", ID_TIME0);
    b.Number("Time SW", "% FS", ID_TIME_SW);
    b.Number("Time SW hys", "% FS", ID_TIME_SW_HYS);
    b.Number("Time 1", "s", ID_TIME1);
    b.Add("RE1 contact", "", RelayContactText(foundChoices.re1Type), RelayContactText(leftChoices.re1Type));
    b.Number("RE1 setpoint", "% FS", ID_RE1_SET);
    b.Number("RE1 hys", "% FS", ID_RE1_HYS);
    b.Add("RE2 contact", "", RelayContactText(foundChoices.re2Type), RelayContactText(leftChoices.re2Type));
    b.Number("RE2 setpoint", "% FS", ID_RE2_SET);
    b.Number("RE2 hys", "% FS", ID_RE2_HYS);

    // The point rows appear as soon as one of the sets has more than two points, and run to the
    // larger count. With 2 points as found and 5 as left there are five points, and for points 3
    // to 5 the as-found side is "-", so those with values as left are marked as changed.
    if (asFound.no_of_points > 2 || asLeft.no_of_points > 2) {
        const int points = std::max(PointCount(asFound), PointCount(asLeft));
        for (int i = 0; i < points; ++i) {
            const PointTexts f = PointOf(asFound, i);
            const PointTexts l = PointOf(asLeft, i);
            const std::string name = "Point " + std::to_string(i + 1);
            b.Add(name + " position", "deg", f.position, l.position);
            b.Add(name + " reading", gauge, f.reading, l.reading);
            b.Add(name + " current", "mA", f.current, l.current);
        }
    }
    return rows;
}

std::string ReadBackText(const CalRecordInfo& info) {
    // The source decides first, and the list of differences is looked at only after a read-back.
    // An empty list therefore means "verified" in that one case and says nothing in the others.
    switch (info.asLeftSource) {
        case AsLeftSource::ReadBack: {
            if (info.readBackDifferences.empty()) return "verified: the unit holds what was written";
            std::string text = "DIFFERS: the unit does not hold what was written (";
            for (std::size_t i = 0; i < info.readBackDifferences.size(); ++i) {
                if (i > 0) text += "; ";
                text += ReadBackDifferenceText(info.readBackDifferences[i]);
            }
            return text + ")";
        }
        case AsLeftSource::UnitMemory:
            return "not needed: the as-left set is what the unit's memory returned";
        case AsLeftSource::NothingWritten:
            return "none: nothing was written";
        case AsLeftSource::NotReadBack:
            return "NOT DONE: the write was not read back";
    }
    return "";
}

std::string HtmlEscape(const std::string& text) {
    std::string out;
    // Working character by character means that the "&" of an inserted entity is never escaped
    // again. Both kinds of quotes are replaced, so the result also fits inside an attribute value.
    // A Latin-1 byte becomes a numeric reference, 0xB0 for example "&#176;".
    ForEachCharacter(text, [&out](const std::string& character, unsigned latin1) {
        if (character.empty()) {
            out += "&#" + std::to_string(latin1) + ";";
        } else if (character == "&") {
            out += "&amp;";
        } else if (character == "<") {
            out += "&lt;";
        } else if (character == ">") {
            out += "&gt;";
        } else if (character == "\"") {
            out += "&quot;";
        } else if (character == "'") {
            out += "&#39;";
        } else {
            out += character;
        }
    });
    return out;
}

std::string CalRecordText(const CalRecordInfo& info) {
    // The rows are built before the header is written, because the header shows how many of them
    // changed.
    const std::vector<CalRecordRow> rows = RowsOf(info);
    std::string out = "Vornel calibration record\n=========================\n\n";
    for (const auto& [label, text] : HeaderLines(info, ChangedCount(rows)))
        out += Padded(label, 15) + ": " + PlainText(text) + "\n";
    out += "\nReference standards\n-------------------\n";
    const std::vector<UsedReference> references = UsedReferences(info);
    for (const UsedReference& used : references) out += "- " + PlainText(UsedReferenceText(used)) + "\n";
    if (references.empty()) out += std::string(NO_REFERENCES) + "\n";

    std::vector<std::vector<std::string>> cells;
    cells.push_back({"Field", "Unit", "As found", "As left", ""});
    for (const CalRecordRow& r : rows)
        cells.push_back({r.field, PlainText(r.unit), PlainText(r.asFound), PlainText(r.asLeft), MarkText(r)});
    // Only the first four columns are measured and padded. The mark in the fifth comes last on the
    // line and needs no width, and its empty heading leaves the rule under the headings four
    // columns wide.
    std::size_t widths[4] = {};
    for (const auto& line : cells)
        for (std::size_t c = 0; c < 4; ++c) widths[c] = std::max(widths[c], Width(line[c]));
    out += "\n";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::string line;
        for (std::size_t c = 0; c < 4; ++c) line += Padded(cells[i][c], widths[c] + 2);
        line += cells[i][4];
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
        if (i == 0) {
            std::string rule;
            for (std::size_t c = 0; c < 4; ++c) rule += std::string(widths[c], '-') + "  ";
            while (!rule.empty() && rule.back() == ' ') rule.pop_back();
            out += rule + "\n";
        }
    }
    // The checks come after the table and the notes close the text. In the HTML the notes stand
    // before the table instead, since the checks there begin a new page.
    for (const ShownCheck& shown : ShownChecks(info)) out += CheckText(shown);
    if (!info.notes.empty()) {
        out += "\nNotes\n";
        for (const std::string& note : info.notes) out += "- " + PlainText(note) + "\n";
    }
    return out;
}

std::string CalRecordHtml(const CalRecordInfo& info) {
    const std::vector<CalRecordRow> rows = RowsOf(info);
    std::string out =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Vornel calibration record</title>\n"
        "<style>\nbody { font-family: sans-serif; font-size: 9pt; }\n"
        "table.values { border-collapse: collapse; }\n"
        "table.values th, table.values td { padding: 1px 6px; border-bottom: 1px solid #c8c8c8; }\n"
        "tr.changed td { background-color: #fff0b3; font-weight: bold; }\n"
        "tr.differs td { background-color: #ffc8c8; font-weight: bold; }\n"
        "tr.fails td { background-color: #ffc8c8; }\n"
        "table.check th, table.check td { font-size: 7pt; padding: 1px 3px; white-space: nowrap; }\n"
        "table.check td.result { white-space: normal; }\n"
        "h3.check { page-break-before: always; }\n</style>\n</head>\n<body>\n"
        "<h2>Vornel calibration record</h2>\n<table class=\"header\">\n";
    for (const auto& [label, text] : HeaderLines(info, ChangedCount(rows)))
        out += "<tr><th align=\"left\">" + label + "</th><td>" + HtmlEscape(text) + "</td></tr>\n";
    out += "</table>\n<h3>Reference standards</h3>\n";
    const std::vector<UsedReference> references = UsedReferences(info);
    if (references.empty()) out += std::string("<p>") + NO_REFERENCES + "</p>\n";
    if (!references.empty()) {
        out += "<ul>\n";
        for (const UsedReference& used : references) out += "<li>" + HtmlEscape(UsedReferenceText(used)) + "</li>\n";
        out += "</ul>\n";
    }
    if (!info.notes.empty()) {
        out += "<p><b>Notes</b></p>\n<ul>\n";
        for (const std::string& note : info.notes) out += "<li>" + HtmlEscape(note) + "</li>\n";
        out += "</ul>\n";
    }
    out +=
        "<table class=\"values\" cellspacing=\"0\">\n<tr><th align=\"left\">Field</th><th align=\"left\">Unit</th>"
        "<th align=\"right\">As found</th><th align=\"right\">As left</th><th align=\"left\">Changed</th></tr>\n";
    for (const CalRecordRow& r : rows) {
        // A read-back difference outranks a change for the colour of the row, as a row can have
        // only one. The last cell still names both.
        if (r.readBackDiffers) {
            out += "<tr class=\"differs\" bgcolor=\"#ffc8c8\">";
        } else {
            out += r.changed ? "<tr class=\"changed\" bgcolor=\"#fff0b3\">" : "<tr>";
        }
        // The mark is written without escaping because MarkText joins fixed texts only; the field,
        // the unit and both values are escaped.
        out += "<td>" + HtmlEscape(r.field) + "</td><td>" + HtmlEscape(r.unit) + "</td><td align=\"right\">" +
               HtmlEscape(r.asFound) + "</td><td align=\"right\">" + HtmlEscape(r.asLeft) + "</td><td>" + MarkText(r) +
               "</td></tr>\n";
    }
    out += "</table>\n";
    // The checks start on a page of their own.
    const std::vector<ShownCheck> checks = ShownChecks(info);
    // Only the first check asks for a page break, so a second one follows it on the same page as
    // far as there is room.
    for (std::size_t i = 0; i < checks.size(); ++i) out += CheckHtml(checks[i], i == 0);
    out += "</body>\n</html>\n";
    return out;
}
