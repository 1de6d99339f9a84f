/*
 * Turns one reply line of an instrument into a typed value, or into nullopt when the line does not
 * have the expected form. The parsers keep no state and do not depend on each other; they share
 * the small helpers that trim, split and check text. Form is checked before a number is converted,
 * because the C conversion functions accept more than SCPI allows. ReplyForMessage serves the
 * failure side: it makes a line that no parser took fit to be quoted in a message.
 */
#include "instruments/ScpiReplies.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool Printable(const std::string& text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7e) return false;
    }
    return true;
}

std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    return text.substr(begin, end - begin);
}

std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // Empty fields are kept, so the count is commas plus one: "a,,b" gives three fields, "a,"
        // two and an empty text one empty field. ParseIdentity relies on that count.
        fields.push_back(Trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

// SCPI's decimal numeric program data: sign, digits with at most one point,
// an optional exponent; nothing else (no hex, no "inf", no spaces inside).
bool NumberForm(const std::string& text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++digits;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A sign or a point alone ends here, while "5." and ".5" both pass.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++exponentDigits;
        // An "E" must be followed by one to three digits: "1E" and "1E0005" are refused, "1E+005"
        // passes.
        if (exponentDigits == 0 || exponentDigits > 3) return false;
    }
    return i == text.size();
}

}  // namespace

std::optional<InstrumentIdentity> ParseIdentity(const std::string& reply) {
    if (!Printable(reply)) return std::nullopt;
    const std::vector<std::string> fields = Fields(reply);
    // Serial and firmware may be empty, so "A,B,," is accepted. A comma inside a field makes a
    // fifth one and the whole reply is refused.
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty()) return std::nullopt;
    return InstrumentIdentity{fields[0], fields[1], fields[2], fields[3]};
}

std::optional<double> ParseScpiNumber(const std::string& reply) {
    const std::string text = Trimmed(reply);
    if (text.size() > 40 || !NumberForm(text)) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // A valid form can still overflow, as "1E999" does. The end check also covers a locale whose
    // decimal point is a comma: strtod would stop at the point of "1.5", and the reply is refused
    // instead of read as 1.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    // 9.91E37 is SCPI's "not a number" (an overload, no reading yet).
    if (std::fabs(value) >= 9.9e37) return std::nullopt;
    return value;
}

std::optional<bool> ParseScpiFlag(const std::string& reply) {
    std::string text = Trimmed(reply);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (text == "1" || text == "ON") return true;
    if (text == "0" || text == "OFF") return false;
    return std::nullopt;
}

std::optional<ScpiError> ParseScpiError(const std::string& reply) {
    if (!Printable(reply)) return std::nullopt;
    const size_t comma = reply.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const std::string codeText = Trimmed(reply.substr(0, comma));
    size_t i = (!codeText.empty() && (codeText[0] == '-' || codeText[0] == '+')) ? 1 : 0;
    // A sign alone has no digits and is refused. Seven characters at most, sign included, keep the
    // value well inside an int for the atoi below.
    if (i == codeText.size() || codeText.size() > 7) return std::nullopt;
    for (; i < codeText.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(codeText[i]))) return std::nullopt;
    std::string text = Trimmed(reply.substr(comma + 1));
    // A lone quote is both front and back, so the length is checked first; without it the size
    // minus 2 below would wrap around. Only the first comma splits the reply, so commas inside the
    // quotes stay in the text.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    return ScpiError{std::atoi(codeText.c_str()), text};
}

std::string ReplyForMessage(const std::string& reply) {
    std::string shown;
    // The limit counts bytes of the reply, not characters shown: a control byte takes four, so CR
    // appears as \x0D.
    for (size_t i = 0; i < reply.size() && i < 40; ++i) {
        const auto u = static_cast<unsigned char>(reply[i]);
        if (u >= 0x20 && u <= 0x7e) {
            shown += reply[i];
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            shown += hex;
        }
    }
    if (reply.size() > 40) shown += "...";
    return shown;
}
