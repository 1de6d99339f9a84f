/*
 * Compares a parameter set with the memory image a unit returned, first by field and then by byte.
 * The set is packed to an image and unpacked again, so both sides have passed through the same
 * encoding before their fields are compared. Bytes that differ without altering a field are
 * appended after the field differences, which lets the count text split one list by its memoryByte
 * flag.
 */
#include "session/ReadBack.h"

#include <cstdio>

#include "model/form/FieldInForm.h"

namespace {

std::vector<FieldDifference> FieldDifferences(const CalParams& expected, const CalParams& actual) {
    std::vector<FieldDifference> out = CompareCalParams(expected, actual);
    CompareCalDate(expected, actual, out);
    return out;
}

// The byte changes the value of a field: it is reported by that field.
bool CarriesFieldValue(const DeviceImage& written, const CalParams& expected, std::size_t at, uint8_t value) {
    // Puts this one byte into a copy of the sent image and unpacks it: if a field then differs
    // from `expected`, the byte belongs to that field and is not listed a second time.
    DeviceImage probe = written;
    probe[at] = value;
    CalParams changed = expected;
    UnpackImage(probe, changed);
    return !FieldDifferences(expected, changed).empty();
}

std::string Hex(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value));
    return text;
}

FieldDifference ByteDifference(std::size_t at, uint8_t written, uint8_t readBack) {
    char where[48];
    std::snprintf(where, sizeof where, "page %02d, byte %d", static_cast<int>(at) / PAGE_SIZE, static_cast<int>(at));
    FieldDifference d{where, Hex(written), Hex(readBack)};
    d.memoryByte = true;
    return d;
}

}  // namespace

std::vector<FieldDifference> ReadBackDifferences(const CalParams& written, const DeviceImage& readBack) {
    DeviceImage sent{};
    PackImage(written, sent);
    // Both as the unit's memory holds them, so that only what it stored wrongly counts.
    CalParams expected = written;
    // Rounding or shortening done by packing is thus in `expected` too and does not show up as a
    // difference.
    UnpackImage(sent, expected);
    CalParams actual = written;
    UnpackImage(readBack, actual);
    std::vector<FieldDifference> out = FieldDifferences(expected, actual);
    for (FieldDifference& d : out) DescribeInForm(d, expected, actual);
    // A byte that holds no field's value (a gap, a text's tail) must come back as written too.
    for (std::size_t at = FIRST_PAGE * PAGE_SIZE; at < IMAGE_SIZE; ++at) {
        if (sent[at] != readBack[at] && !CarriesFieldValue(sent, expected, at, readBack[at]))
            out.push_back(ByteDifference(at, sent[at], readBack[at]));
    }
    return out;
}

std::string ReadBackDifferenceCount(const std::vector<FieldDifference>& differences) {
    std::size_t bytes = 0;
    for (const FieldDifference& d : differences) bytes += d.memoryByte ? 1 : 0;
    // Three differences with one memoryByte give "2 field(s) and 1 byte(s) outside the fields"; an
    // empty list gives "".
    const std::size_t fields = differences.size() - bytes;
    std::string text;
    if (fields > 0) text = std::to_string(fields) + " field(s)";
    if (bytes > 0) text += (text.empty() ? "" : " and ") + std::to_string(bytes) + " byte(s) outside the fields";
    return text;
}

const char* WriteCheckLogName(WriteCheck check) {
    switch (check) {
        case WriteCheck::Verified:
            return "equal";
        case WriteCheck::Differs:
            return "differs";
        case WriteCheck::NotReadBack:
            return "not read back";
        default:
            return "";
    }
}
