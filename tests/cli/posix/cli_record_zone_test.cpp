// vornel-cli record names the UTC offset of its local times.

#include <gtest/gtest.h>

#include <regex>

#include "cli/CliFixture.h"
#include "files/CalFile.h"
#include "support/ScopedZone.h"

namespace {

// Runs the record command under three time zones and checks that both times in the text document
// end in that zone's UTC offset.
class CliRecordZoneTest : public CliSessionTest {};

TEST_F(CliRecordZoneTest, TheRecordsTimesCarryTheLocalOffset) {
    // POSIX zone strings count hours west of Greenwich as positive, so IST-5:30 lies east and
    // prints +05:30.
    struct Case {
        const char* zone;
        const char* offset;
    } const cases[] = {{"IST-5:30", "+05:30"}, {"NST3:30", "-03:30"}, {"UTC0", "+00:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const ScopedZone zone(c.zone);
        sim.LoadParams(SampleRecord());
        const std::string found = dir.File("found.cal");
        ASSERT_EQ(SaveCalFile(found, SampleRecord(), nullptr), CalFileResult::Ok);
        const std::string record = dir.File("record.txt");
        ASSERT_EQ(Run({"record", "--as-found", found, "-o", record}), EXIT_OK) << err.str();
        const std::string text = Slurp(record);
        // A bare plus sign would be a repeat operator in the pattern, so +05:30 becomes \+05:30;
        // -03:30 needs no change.
        const std::string time = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )" + std::regex_replace(c.offset, std::regex(R"(\+)"), R"(\+)");
        EXPECT_TRUE(std::regex_search(text, std::regex("Record made    : " + time + "\n"))) << text;
        EXPECT_TRUE(std::regex_search(text, std::regex("As left        : read from the unit's memory, " + time + "\n")))
            << text;
    }
}

}  // namespace
