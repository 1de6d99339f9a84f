/*
 * Parses JSON text into a tree of JsonValue and builds JSON text from strings, numbers and flags.
 * ParseJson runs a recursive parser over the text, and its stopping offset can be turned into a
 * line and column by JsonPlaceText. Parsing and quoting share one UTF-8 check: the parser refuses
 * a malformed sequence, while JsonQuote replaces the bad byte. Numbers stay as their literal text
 * in the tree, so parsing neither rounds nor overflows them.
 */
#include "files/Json.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <utility>

#include "model/text/NumberText.h"

namespace {

// Length of the valid UTF-8 sequence at `i`, 0 when the bytes there are not one.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, and F5 and above only code points past U+10FFFF,
    // so these lead bytes fall through to the refusal.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and ends as
        // 0x20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Expects a code point that is no surrogate and not past U+10FFFF, which String ensures before
// calling. For example 0xE9 gives C3 A9: 0xC0 | 3, then 0x80 | 0x29.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Recursive descent over one text, used for one call of Whole. The methods share m_pos, which
// never passes the end of the text; a failure returns at once through all callers and leaves it
// for the error report. The text is a view, so its bytes must outlive the parser.
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    bool Whole(JsonValue& value) {
        SkipSpace();
        if (!Value(value, 0)) return false;
        // Leftover text makes the parse fail with the position at its first byte: "1 2" stops at
        // offset 2.
        SkipSpace();
        return m_pos == m_text.size();
    }
    // Where the parse stopped: past the value, or at the byte it could not take.
    std::size_t Position() const { return m_pos; }
    // Why, where it is more than the byte there not being JSON.
    const std::string& Why() const { return m_why; }

private:
    // Nesting deeper than this is not a log line; it would only cost stack.
    static constexpr int MAX_DEPTH = 32;

    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The zero returned at the end looks like a real zero byte in the text, so Take and Value test
    // AtEnd as well.
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++m_pos;
    }
    bool Take(char c) {
        if (Peek() != c || AtEnd()) return false;
        ++m_pos;
        return true;
    }
    bool Word(std::string_view word) {
        // Moves on only after a full match, so a mistyped word is reported where it starts. What
        // follows the word is left to the caller.
        if (m_text.substr(m_pos, word.size()) != word) return false;
        m_pos += word.size();
        return true;
    }

    bool Value(JsonValue& v, int depth) {
        // The outermost value has depth 0, so depths 0 to 32 pass. Thirty-three nested arrays are
        // accepted if the innermost is empty; an item in it would be at depth 33.
        if (depth > MAX_DEPTH) return false;
        const char c = Peek();
        if (AtEnd()) return false;
        if (c == '{') return Object(v, depth);
        if (c == '[') return Array(v, depth);
        if (c == '"') {
            v.type = JsonType::String;
            return String(v.text);
        }
        if (c == 't' || c == 'f') {
            v.type = JsonType::Bool;
            v.text = c == 't' ? "true" : "false";
            return Word(v.text);
        }
        if (c == 'n') {
            v.type = JsonType::Null;
            return Word("null");
        }
        v.type = JsonType::Number;
        // Anything not recognised above is tried as a number; a byte that can't begin one is
        // refused without moving the position.
        return Number(v.text);
    }

    bool Object(JsonValue& v, int depth) {
        v.type = JsonType::Object;
        ++m_pos;
        SkipSpace();
        if (Take('}')) return true;
        // Readers differ on which of two equal keys wins, so a file holding one
        // twice says nothing certain: it is refused.
        std::set<std::string> keys;
        for (;;) {
            SkipSpace();
            std::string key;
            // Remembered so that a repeated key is reported at its opening quote rather than after
            // it.
            const std::size_t keyAt = m_pos;
            if (Peek() != '"' || !String(key)) return false;
            if (!keys.insert(key).second) {
                m_pos = keyAt;
                m_why = "the key " + JsonQuote(key) + " a second time in one object";
                return false;
            }
            SkipSpace();
            if (!Take(':')) return false;
            SkipSpace();
            JsonValue member;
            if (!Value(member, depth + 1)) return false;
            v.members.push_back(JsonMember{std::move(key), std::move(member)});
            SkipSpace();
            if (Take('}')) return true;
            // After a comma the loop demands another key, so a trailing comma as in {"a":1,} is
            // refused at the brace.
            if (!Take(',')) return false;
        }
    }

    bool Array(JsonValue& v, int depth) {
        v.type = JsonType::Array;
        ++m_pos;
        SkipSpace();
        if (Take(']')) return true;
        for (;;) {
            SkipSpace();
            JsonValue item;
            // A trailing comma fails here: in [1,] the closing bracket is tried as a value and
            // refused.
            if (!Value(item, depth + 1)) return false;
            v.items.push_back(std::move(item));
            SkipSpace();
            if (Take(']')) return true;
            if (!Take(',')) return false;
        }
    }

    // Reads exactly four hex digits of either case. "20AC" builds up as 2, 32, 522 and 8364, which
    // is 0x20AC.
    bool Hex4(uint32_t& cp) {
        if (m_pos + 4 > m_text.size()) return false;
        cp = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = m_text[m_pos++];
            uint32_t digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
            cp = cp * 16 + digit;
        }
        return true;
    }

    // Expects the position on the opening quote and appends to the output, so callers pass an
    // empty string.
    bool String(std::string& out) {
        ++m_pos;  // the opening quote
        while (!AtEnd()) {
            const char c = m_text[m_pos];
            if (c == '"') {
                ++m_pos;
                return true;
            }
            // Control characters must be written as escapes inside a string; a raw one is refused,
            // and the position stays on it.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                // Whole sequences are copied at once, so the decoded text can hold no broken
                // UTF-8.
                const std::size_t n = Utf8Length(m_text, m_pos);
                if (n == 0) return false;
                out.append(m_text.substr(m_pos, n));
                m_pos += n;
                continue;
            }
            ++m_pos;
            if (AtEnd()) return false;
            const char e = m_text[m_pos++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!Hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        // A high surrogate means nothing alone, so a second escape with a low one
                        // must follow directly. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200
                        // = 0x1F600.
                        if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return false;
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    bool Digits() {
        const std::size_t start = m_pos;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++m_pos;
        return m_pos > start;
    }

    bool Number(std::string& out) {
        const std::size_t start = m_pos;
        Take('-');
        // A leading zero stands alone: for "012" the number ends after 0, and the caller then
        // stops at the 1.
        if (Peek() == '0') {
            ++m_pos;
        } else if (!Digits()) {
            return false;
        }
        // A point needs digits after it, so "1." is refused; ".5" already failed above for lack of
        // a digit before it.
        if (Take('.') && !Digits()) return false;
        if (Peek() == 'e' || Peek() == 'E') {
            ++m_pos;
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        out = std::string(m_text.substr(start, m_pos - start));
        return true;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string m_why;
};

}  // namespace

std::string JsonQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\r') {
            out += "\\r";
            ++i;
        } else if (c == '\t') {
            out += "\\t";
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
            ++i;
        } else {
            const std::size_t n = Utf8Length(text, i);
            if (n == 0) {
                out += "\xEF\xBF\xBD";  // U+FFFD: a byte that is not UTF-8
                // Steps over one byte only, so that the next is judged afresh: C3 followed by the
                // letter A gives U+FFFD and then A.
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
        }
    }
    out += '"';
    return out;
}

// The pointer leads into this value's own members and is good only while they stay unchanged. A
// value that is not an object normally has no members and gives null.
const JsonValue* JsonValue::Member(std::string_view key) const {
    for (const auto& [name, value] : members)
        if (name == key) return &value;
    return nullptr;
}

std::string JsonValue::MemberText(std::string_view key) const {
    const JsonValue* v = Member(key);
    return v != nullptr && v->type == JsonType::String ? v->text : std::string();
}

bool ParseJson(std::string_view text, JsonValue& value, std::size_t* stoppedAt, std::string* why) {
    // Cleared first, so nothing of an earlier parse remains. After a failure the value may hold
    // the part read so far, and after a success the two optional outputs are untouched.
    value = JsonValue{};
    Parser parser(text);
    if (parser.Whole(value)) return true;
    if (stoppedAt != nullptr) *stoppedAt = std::min(parser.Position(), text.size());
    if (why != nullptr) *why = parser.Why();
    return false;
}

std::string JsonPlaceText(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

std::string JsonNumber(double value) {
    const std::string text = ShortestText(value);
    // JSON has no literal for NaN or infinity; an empty conversion result is written as null.
    return text.empty() ? "null" : text;
}

std::string JsonFlag(bool value) { return value ? "true" : "false"; }

// The key is quoted here but the value is inserted as it stands, so it must already be JSON, as
// JsonNumber, JsonFlag or JsonQuote return it.
std::string JsonMemberText(const char* key, const std::string& json) { return JsonQuote(key) + ": " + json; }
