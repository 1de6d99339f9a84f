/*
 * Turns the text of a points file into rows of target, reference and optional meter current, and
 * stops at the first line it cannot accept. ParsePointsFile walks the text line by line, Trimmed
 * and Fields cut each line up, and IsHeader is asked about the first line that is not blank. Rows
 * read before a fault stay in the caller's vector, so the return value decides whether they may be
 * used.
 */
#include "cli/PointsFile.h"

#include <cctype>

#include "model/check/CheckPoint.h"
#include "model/text/NumberText.h"

namespace {

// The carriage return counts as blank, so files with CRLF line ends parse like those with LF.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Gives one field more than there are commas, empty ones included: "50,49.8," yields "50", "49.8"
// and "", so a trailing comma makes a third field.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(Trimmed(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

// The cast is needed because char may be signed, and std::isalpha is undefined for negative values
// other than EOF.
bool HasLetter(const std::string& text) {
    for (char c : text)
        if (std::isalpha(static_cast<unsigned char>(c))) return true;
    return false;
}

// A header names the columns: words in it, and no field that is a number (a
// damaged first point such as "O,50" is refused, not skipped).
bool IsHeader(const std::vector<std::string>& fields) {
    bool words = false;
    for (const std::string& field : fields) {
        double value = 0.0;
        if (ParseWholeNumber(field, &value)) return false;
        words = words || HasLetter(field);
    }
    return words;
}

// The readings the unit gives are tenths of a unit in 16 bits.
constexpr double READING_MIN = -3276.8;
// The limits are a signed 16-bit value divided by ten: -32768 gives -3276.8 and 32767 gives
// 3276.7.
constexpr double READING_MAX = 3276.7;

constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

}  // namespace

bool ParsePointsFile(const std::string& text, std::vector<PointsRow>* rows, std::string* error) {
    rows->clear();
    // sizeof counts the terminating zero too, so 4 - 1 skips the three bytes of the mark. rfind
    // from position 0 can match only at the very start.
    std::size_t start = text.rfind(BYTE_ORDER_MARK, 0) == 0 ? sizeof BYTE_ORDER_MARK - 1 : 0;
    int number = 0;
    bool first = true;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = Trimmed(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
        // Counted before blank lines are skipped, so the number in a message is the one an editor
        // shows.
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.empty()) continue;
        const std::vector<std::string> fields = Fields(line);
        const bool header = first && IsHeader(fields);
        // Blank lines do not clear this, so a header may follow them. A second line of column
        // names is read as a point and refused.
        first = false;
        if (header) continue;
        if (fields.size() < 2 || fields.size() > 3) {
            *error = where + "expected target, reference and an optional meter current, separated by commas";
            return false;
        }
        PointsRow row;
        row.line = number;
        if (!ParseWholeNumber(fields[0], &row.target)) {
            *error = where + "the target '" + fields[0] + "' is not a number";
            return false;
        }
        if (!ParseWholeNumber(fields[1], &row.reference)) {
            *error = where + "the reference '" + fields[1] + "' is not a number";
            return false;
        }
        if (row.reference < READING_MIN || row.reference > READING_MAX) {
            *error = where + "the reference " + fields[1] + " is beyond any reading the unit can give (" +
                     FormatFixed(READING_MIN, 1) + " to " + FormatFixed(READING_MAX, 1) + ")";
            return false;
        }
        if (fields.size() == 3) {
            double meter = 0.0;
            if (!ParseWholeNumber(fields[2], &meter)) {
                *error = where + "the meter current '" + fields[2] + "' is not a number";
                return false;
            }
            if (meter < CHECK_METER_MIN_MA || meter > CHECK_METER_MAX_MA) {
                *error = where + "the meter current " + fields[2] + " mA is outside " +
                         FormatFixed(CHECK_METER_MIN_MA, 0) + " to " + FormatFixed(CHECK_METER_MAX_MA, 0) + " mA";
                return false;
            }
            row.meter = meter;
        }
        // Comparing with the first row is enough, since each row passed this test before it was
        // added. Either all points carry a meter current or none does.
        if (!rows->empty() && rows->front().meter.has_value() != row.meter.has_value()) {
            *error = where + (row.meter ? "a meter current, which the lines before do not have"
                                        : "no meter current, which the lines before have");
            return false;
        }
        rows->push_back(row);
    }
    // Reached by an empty file and by one that holds just a header or blank lines.
    if (rows->empty()) {
        *error = "no test points in the file";
        return false;
    }
    return true;
}
