// A calibration record's contents, put together once for the window's Record
// and for vornel-cli record: an as-found set from a Read or from a file, what
// the unit was left holding, and the notes when the file names another unit.

#include <gtest/gtest.h>

#include "session/RecordContents.h"
#include "support/SampleRecords.h"

namespace {

// A fixed moment, so that the times expected below come from the same value through LocalTimeText
// and don't depend on when the test runs.
constexpr std::time_t NOW = 1173099731;

// Sources as they stand after a Read taken 60 seconds before the record is made, with no as-left
// set. Each test adds only what its case needs.
RecordSources FromRead() {
    RecordSources sources;
    sources.asFound = MakeAsFound(IdentifiedRecord("SN17", "G100"), NOW - 60, "Vornel 1.0.7", "COM3");
    sources.firmware = "Vornel 1.0.7";
    sources.port = "COM3";
    sources.madeAt = NOW;
    sources.toolVersion = "Vornel Calibration 9";
    sources.notes = {"first"};
    return sources;
}

TEST(RecordContents, NothingLeftSinceTheReadLeavesTheAsFoundSetAndNoTimeOrDifferences) {
    RecordSources sources = FromRead();
    // A time and a difference given without an as-left set must both be dropped, since they would
    // describe a write that the record says did not happen.
    sources.asLeftAt = "ignored without an as-left set";
    sources.readBackDifferences.push_back(FieldDifference{});
    const CalRecordInfo info = RecordContents(sources);
    EXPECT_EQ(info.asLeftSource, AsLeftSource::NothingWritten);
    // With nothing left since, the as-left set falls back to the as-found one.
    EXPECT_EQ(TextOf(info.asLeft.serial_no), "SN17");
    EXPECT_TRUE(info.asLeftAt.empty());
    EXPECT_TRUE(info.readBackDifferences.empty());
    EXPECT_EQ(info.asFound.readAt, LocalTimeText(NOW - 60));
    EXPECT_TRUE(info.asFoundDateKnown);
    EXPECT_TRUE(info.asFoundSource.empty());
    EXPECT_FALSE(info.unitSerialNo.has_value());
    EXPECT_EQ(info.createdAt, LocalTimeText(NOW));
    EXPECT_EQ(info.port, "COM3");
    EXPECT_EQ(info.toolVersion, "Vornel Calibration 9");
    EXPECT_EQ(info.notes, std::vector<std::string>{"first"});
}

TEST(RecordContents, AnAsFoundFileIsNamedUndatedAndTheUnitAtThePortIsTheAsLeftSet) {
    struct Case {
        const char* serialNo;
        const char* type;
        std::vector<std::string> notes;
    };
    // The serial number's literal is split after \x1b because a following 9 would be taken as one
    // more hex digit of the escape.
    const Case cases[] = {
        {"SN17", "G100", {"first"}},
        {"SN\x1b"
         "9",
         "G200",
         {"first",
          "The unit's serial no (SN\\x1B9) is not the as-found file's (SN17): the two sets may be of "
          "different units.",
          "The unit's type (G200) is not the as-found file's (G100): the two sets may be of different units."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RecordSources sources = FromRead();
        // FromRead has already dated the as-found set. Naming a file must clear that time, since
        // the set no longer stands for a Read.
        sources.asFoundFile = "found.cal";
        sources.asLeft = IdentifiedRecord(c.serialNo, c.type);
        sources.asLeftSource = AsLeftSource::UnitMemory;
        sources.asLeftAt = LocalTimeText(NOW);
        const CalRecordInfo info = RecordContents(sources);
        EXPECT_EQ(info.asFoundSource, "found.cal");
        EXPECT_FALSE(info.asFoundDateKnown);
        EXPECT_TRUE(info.asFound.readAt.empty());
        EXPECT_EQ(info.asLeftSource, AsLeftSource::UnitMemory);
        EXPECT_EQ(info.asLeftAt, LocalTimeText(NOW));
        // The control byte stays as it is in the field, and only the note spells it out as \x1B.
        EXPECT_EQ(info.unitSerialNo, std::optional<std::string>(c.serialNo));
        EXPECT_EQ(info.unitType, std::optional<std::string>(c.type));
        EXPECT_EQ(info.notes, c.notes);
    }
}

}  // namespace
