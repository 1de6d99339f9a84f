#pragma once
// The little JSON the session log needs: quoting a string, and checking and
// taking apart one line. Any byte string quotes to valid JSON: control
// characters are escaped, bytes that are not UTF-8 become U+FFFD.
//
// Our own rather than nlohmann/json: its writer leaves DEL (0x7F) unescaped,
// which would change the bytes of every log line holding one; its parser
// reports a damaged file at other places (a mistyped word where the word ends,
// not where it starts; a bad escape or a byte that is not UTF-8 one byte off),
// gives no place for a key met twice, skips a byte order mark, and keeps no
// integer's literal ("-0").

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A number as JSON, written so that it reads back exactly; null when it is not finite.
std::string JsonNumber(double value);
std::string JsonFlag(bool value);
// `"key": json`.
std::string JsonMemberText(const char* key, const std::string& json);

// `text` as a JSON string, quotes included.
std::string JsonQuote(std::string_view text);

enum class JsonType { Null, Bool, Number, String, Array, Object };

struct JsonMember;

struct JsonValue {
    JsonType type = JsonType::Null;
    std::string text;                 // String: the decoded text; Number: its literal; Bool: "true"/"false"
    std::vector<JsonValue> items;     // Array
    std::vector<JsonMember> members;  // Object, in order

    // The member named `key` of an object, or null when there is none.
    const JsonValue* Member(std::string_view key) const;
    // A string member's text, "" when missing or not a string.
    std::string MemberText(std::string_view key) const;
};

// A named member of an object (a struct rather than std::pair, which may not
// hold the type still being declared).
struct JsonMember {
    std::string key;
    JsonValue value;
};

// The whole of `text` as one JSON value (white space around it allowed).
// False for anything else, a value cut short and an object holding one key
// twice included; `stoppedAt` then gets the offset of the byte where the text
// stopped being JSON, and `why` what was wrong there when it is more than that
// ("" otherwise).
bool ParseJson(std::string_view text, JsonValue& value, std::size_t* stoppedAt = nullptr, std::string* why = nullptr);

// Line and column (from 1, in bytes) of `offset` in `text`, as "line 3, column 12".
std::string JsonPlaceText(std::string_view text, std::size_t offset);
