/*
 * Compares a written record with the one read back, passing both through the packed memory image
 * first, so that a difference lost in packing does not count.
 */
#include "link/ReadBack.h"

#include "link/DeviceImage.h"

namespace {

CalParams AsStored(const CalParams& record) {
    DeviceImage image{};
    PackImage(record, image);
    // Starting from the record means that whatever UnpackImage leaves alone keeps its value.
    CalParams stored = record;
    UnpackImage(image, stored);
    return stored;
}

}  // namespace

std::vector<FieldDifference> ReadBackDifferences(const CalParams& written, const CalParams& readBack) {
    const CalParams expected = AsStored(written);
    const CalParams actual = AsStored(readBack);
    std::vector<FieldDifference> out = CompareCalParams(expected, actual);
    CompareCalDate(expected, actual, out);
    return out;
}

const char* WriteCheckLogName(WriteCheck check) {
    switch (check) {
        case WriteCheck::Verified: return "equal";
        case WriteCheck::Differs: return "differs";
        case WriteCheck::NotReadBack: return "not read back";
        default: return "";
    }
}
