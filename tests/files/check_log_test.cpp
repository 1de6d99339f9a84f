// A measured check in the session log: one JSON line whose points and
// conditions nest as objects and read back with every number as computed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/Json.h"
#include "files/SessionLog.h"
#include "model/check/CheckEvent.h"
#include "support/SampleChecks.h"
#include "support/ScratchFolder.h"

namespace {

TEST(CheckLog, ACheckIsOneLineOfNestedObjects) {
    // The second argument is the time of logging in seconds since 1970, the third the sequence
    // number. The line's "time" comes from that argument and "taken_at" from the check, which is
    // why the two differ by a year here.
    const std::string line = SessionLogLine(StampedCheck(AsFoundSample()), 1765879500, 7);
    // The first line break must be the last character. With none at all, find gives npos and this
    // fails as well.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
    const std::string body = line.substr(0, line.find_last_not_of("\r\n") + 1);
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // line begins with this text.
    EXPECT_EQ(body.rfind(
                  "{\"seq\":7,\"prev_sha256\":\"0000000000000000000000000000000000000000000000000000000000000000\","
                  "\"time\":\"2025-12-16T10:05:00Z\",\"event\":\"check-as-found\",\"port\":\"COM1\",\"unit\":{\"type\":"
                  "\"G100\",\"firmware\":\"Vornel 1.0.7\",\"serial\":\"SN17\"}",
                  0),
              0u)
        << body;
    // The settle time is logged in seconds: the plan's 2000 ms become 2.
    EXPECT_NE(body.find(",\"verdict\":\"fail\",\"taken_at\":\"2026-12-16 10:05:00 +01:00\",\"conditions\":{\"scale\":"
                        "\"% of span\",\"falling\":false,\"reading_tolerance\":0.5,\"current_tolerance\":0.5,\"meter\":"
                        "false,\"settle_band\":0.1,\"settle_s\":2},\"points\":[{\"target\":0,"),
              std::string::npos)
        << body;
    // The current error is (15.9 - 16) / 16, or -0.625 %, so the point fails although its reading
    // passes. No meter was used, and the point has no "meter_current" key.
    EXPECT_NE(
        body.find("{\"target\":75,\"target_gauge\":75,\"reference\":75,\"reading\":75.2,\"reported_current\":15.9,"
                  "\"expected_current\":16,\"reading_error\":0.2,\"current_error\":-0.625,\"reading_pass\":true,"
                  "\"current_pass\":false,\"pass\":false}"),
        std::string::npos)
        << body;
    EXPECT_EQ(body.substr(body.size() - 2), "]}");

    JsonValue value;
    ASSERT_TRUE(ParseJson(body, value)) << body;
    const JsonValue* points = value.Member("points");
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->type, JsonType::Array);
    ASSERT_EQ(points->items.size(), 5u);
    // Numbers stay as written in the line, so this also shows that the error is logged as 0.8 and
    // not with a tail of rounding digits.
    EXPECT_EQ(points->items[2].Member("reading_error")->text, "0.8");
    EXPECT_EQ(points->items[2].Member("reference")->text, "50.2");
}

TEST(CheckLog, ALoggedCheckReadsBackWithItsDetails) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    SessionLog log(folder.Path());
    ASSERT_TRUE(log.Append(StampedCheck(AsFoundSample()), 100));
    ASSERT_TRUE(log.Append(StampedCheck(AsLeftSample()), 200));
    std::vector<SessionLogEntry> entries;
    // Starts at -1, so the 0 expected below must have been set by the read.
    int skipped = -1;
    ASSERT_EQ(ReadSessionLog(folder.Path(), entries, &skipped, nullptr), SessionLogRead::Ok);
    EXPECT_EQ(skipped, 0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].event, "check-as-found");
    EXPECT_EQ(entries[1].event, "check-as-left");
    EXPECT_EQ(entries[1].unit.serial, "SN17");
    // The indexes used below need at least three details.
    ASSERT_GE(entries[1].details.size(), 3u);
    EXPECT_EQ(entries[1].details[0], "verdict=pass");
    // In the details a nested object is flattened to one text of key=value pairs in braces; the
    // parsed form stays available in the entry's line.
    EXPECT_EQ(entries[1].details[2],
              "conditions={scale=% of span, falling=true, reading_tolerance=0.25, current_tolerance=0.2, meter=true, "
              "settle_band=0.1, settle_s=3}");
    // The whole line is there for a reader that shows the points its own way.
    const JsonValue* points = entries[1].line.Member("points");
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->items.size(), 5u);
    EXPECT_EQ(points->items[4].Member("meter_current")->text, "3.99");
    // The metered 3.99 mA against 4 mA is -0.01 / 16, or -0.0625 %.
    EXPECT_EQ(points->items[4].Member("current_error")->text, "-0.0625");
}

TEST(CheckLog, OtherEventsAreWrittenAsBefore) {
    SessionEvent event;
    event.kind = SessionEventKind::Written;
    event.port = "COM1";
    event.unit = {"G100", "Vornel 1.0.7", "SN17"};
    event.by = {"anna", "BENCH-3"};
    // Each call adds one key, and the line writes them in the order of the calls, after the user
    // and station. Tenths takes a whole number of tenths, so -5 is written as -0.5.
    event.Text("verified", "equal")
        .Number("count", 3)
        .Tenths("offset", -5)
        .Flag("ok", true)
        .List("changed", {"a", "b"});
    const std::string line = SessionLogLine(event, 0, 12);
    EXPECT_EQ(line.substr(0, line.find_last_not_of("\r\n") + 1),
              "{\"seq\":12,\"prev_sha256\":\"0000000000000000000000000000000000000000000000000000000000000000\","
              "\"time\":\"1970-01-01T00:00:00Z\",\"event\":\"written\",\"port\":\"COM1\",\"unit\":{\"type\":\"G100\","
              "\"firmware\":\"Vornel 1.0.7\",\"serial\":\"SN17\"},\"user\":\"anna\",\"station\":\"BENCH-3\","
              "\"verified\":\"equal\",\"count\":3,\"offset\":-0.5,\"ok\":true,\"changed\":[\"a\",\"b\"]}");
}

}  // namespace
