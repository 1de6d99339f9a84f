// The register of reference standards: which standards a check may be taken
// with on a given day, what an entry needs, and the register the calibration
// history builds from the log's events, the same after a rebuild.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "files/HistoryImport.h"
#include "files/HistorySchema.h"
#include "files/HistoryStore.h"
#include "files/ReferenceRegister.h"
#include "files/ReferenceStore.h"
#include "files/SessionLog.h"
#include "model/check/CheckEvent.h"
#include "support/SampleChecks.h"
#include "support/ScratchFolder.h"

namespace {

// The certificate is made from the id, so a case can foretell the message: "PR-2" gives "C-PR-2".
// A retired entry gets one fixed day, 2026-11-02, which the retired case looks for in its message.
ReferenceStandard Standard(const std::string& id, const std::string& due, bool retired = false) {
    ReferenceStandard s;
    s.id = id;
    s.kind = "pressure reference";
    s.serial = "8841";
    s.certificate = "C-" + id;
    s.due = due;
    s.retired = retired;
    if (retired) s.retiredAt = "2026-11-02T08:00:00Z";
    return s;
}

}  // namespace

// The day asked about is 2027-01-04. PR-1 is due that very day and still counts as current, PR-2
// ran out the day before, and PR-3 is retired although its due date lies almost a year ahead.
TEST(ReferenceRegister, AStandardIsUsableUntilTheEndOfItsDueDate) {
    const std::vector<ReferenceStandard> standards = {Standard("PR-1", "2027-01-04"), Standard("PR-2", "2027-01-03"),
                                                      Standard("PR-3", "2028-01-01", true)};
    struct Case {
        std::vector<std::string> ids;
        bool allowOverdue;
        bool allowed;
        // One flag for each use that comes back, in the order of the ids. An empty list means the
        // choice returned no uses, which is what a refused choice does.
        std::vector<bool> overdueUses;  // the uses, marked or not
        std::string says;               // in the first problem
    };
    // An id given twice yields one use. With allowOverdue, PR-2 is let through and marked overdue,
    // yet its problem is still reported, so an allowed choice can carry problems. The flag does
    // not help a retired or unknown standard. For PR-2 with XX the whole choice is refused, and
    // the first problem is PR-2's because problems follow the order of the ids.
    const std::vector<Case> cases = {
        {{"PR-1"}, false, true, {false}, ""},
        {{"PR-1", "PR-1"}, false, true, {false}, ""},
        {{"PR-2"}, false, false, {}, "reference PR-2 (pressure reference, certificate C-PR-2) was due 2027-01-03"},
        {{"PR-1", "PR-2"}, true, true, {false, true}, "was due 2027-01-03: its certificate has run out"},
        {{"PR-3"},
         true,
         false,
         {},
         "reference PR-3 (pressure reference, certificate C-PR-3) was retired on 2026-11-02"},
        {{"PR-2", "XX"}, true, false, {}, "was due 2027-01-03"},
        {{"XX"}, false, false, {}, "reference XX is not in the register"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.back() + (c.allowOverdue ? " allowed" : ""));
        const ReferenceChoice choice = ChooseReferences(standards, c.ids, "2027-01-04", c.allowOverdue);
        EXPECT_EQ(choice.allowed, c.allowed);
        std::vector<bool> overdue;
        for (const ReferenceUse& use : choice.uses) overdue.push_back(use.overdue);
        EXPECT_EQ(overdue, c.overdueUses);
        // An empty text is itself an expectation: the choice must report no problem at all.
        if (c.says.empty()) {
            EXPECT_TRUE(choice.problems.empty());
        } else {
            // This has to stop the test, since front() on an empty vector is undefined.
            ASSERT_FALSE(choice.problems.empty());
            EXPECT_NE(choice.problems.front().message.find(c.says), std::string::npos)
                << choice.problems.front().message;
        }
    }
    // The table above compares only the overdue flags. Here the whole use is compared, to show
    // that kind, serial, certificate and due date are carried over from the register entry, with
    // the uncertainty left empty as it was there.
    const ReferenceChoice used = ChooseReferences(standards, {"PR-1"}, "2027-01-04", false);
    ASSERT_EQ(used.uses.size(), 1u);
    EXPECT_EQ(used.uses[0], (ReferenceUse{"PR-1", "pressure reference", "8841", "C-PR-1", "2027-01-04", "", false}));
}

TEST(ReferenceRegister, AnEntryNeedsAPlainIdACertificateAndADueDate) {
    struct Case {
        std::string id, certificate, due;
        const char* says;
    };
    // Each faulty row spoils one field of the good first row. 2027-3-31 fails on its form, while
    // 2027-02-29 has the right form but names a day that 2027 does not have. The 101 characters
    // are one more than the limit of 100 bytes.
    const std::vector<Case> cases = {
        {"PR-07", "C-1", "2027-03-31", ""},
        {"", "C-1", "2027-03-31", "needs an ID"},
        {"PR 07", "C-1", "2027-03-31", "holds more than letters, digits and - _ . /"},
        {"PR-07", "", "2027-03-31", "needs its certificate number (--certificate)"},
        {"PR-07", "C-1", "2027-3-31", "needs its due date as YYYY-MM-DD (--due), not '2027-3-31'"},
        {"PR-07", "C-1", "2027-02-29", "not '2027-02-29'"},
        {"PR-07", "C\x01", "2027-03-31", "control character"},
        {"PR-07", std::string(101, 'C'), "2027-03-31", "longer than 100 bytes"},
    };
    for (const Case& c : cases) {
        ReferenceStandard s = Standard(c.id, c.due);
        // Standard() derives the certificate from the id, so the row's own value must be set
        // afterwards.
        s.certificate = c.certificate;
        const std::string fault = ReferenceEntryFault(s);
        if (*c.says == '\0') {
            EXPECT_EQ(fault, "");
        } else {
            EXPECT_NE(fault.find(c.says), std::string::npos) << fault;
        }
    }
    // 2028 is divisible by 4 and has a 29 February. 2100 is divisible by 100 but not by 400, so it
    // has none, which a plain test for every fourth year would get wrong.
    EXPECT_TRUE(IsCalendarDate("2028-02-29"));
    EXPECT_FALSE(IsCalendarDate("2100-02-29"));
}

class ReferenceStoreTest : public ::testing::Test {
protected:
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, not
    // the test that called it.
    void Append(const SessionEvent& event, std::time_t when) { ASSERT_TRUE(log.Append(event, when)); }
    std::vector<ReferenceStandard> Register() {
        std::vector<ReferenceStandard> standards;
        std::string error;
        EXPECT_TRUE(LoadReferenceRegister(folder, {1000, "BENCH-3"}, standards, &error)) << error;
        return standards;
    }

    // The order of these members matters: folder is initialised from dir, and log from folder.
    ScratchFolder dir;
    std::string folder = dir.File("state");
    SessionLog log{folder};
    Workstation by{"anna", "BENCH-3"};
};

TEST_F(ReferenceStoreTest, TheRegisterIsBuiltFromTheLogAndARebuildGivesTheSame) {
    ReferenceStandard pr = Standard("PR-07", "2026-12-31");
    pr.uncertainty = "0.02 % FS";
    Append(ReferenceAddedEvent(pr, by), 1765879500);
    // The store follows the log as it is written, and takes the rest later.
    HistoryStore store({1000, "BENCH-3"});
    ASSERT_TRUE(store.Open(HistoryStorePath(folder))) << store.Message();
    // At this point the log holds one event. The store is then left behind while four more are
    // appended, so the later catch-up has to continue from a partly filled store.
    ASSERT_TRUE(CatchUpFromLog(store, folder, nullptr, nullptr));
    Append(ReferenceAddedEvent(Standard("CM-2", "2027-06-30"), by), 1765879600);
    // The id stays PR-07, so a second "added" event for a known id acts as a renewal of its
    // certificate and not as a second entry.
    ReferenceStandard renewed = pr;
    renewed.certificate = "C-2027-004";
    renewed.due = "2027-12-31";
    Append(ReferenceAddedEvent(renewed, by), 1765879700);
    Append(ReferenceRetiredEvent("CM-2", "dropped", by), 1765879800);
    // A check taken with PR-07 on its old certificate.
    CheckRecord check = AsFoundSample();
    check.references = {{"PR-07", "pressure reference", "8841", "C-PR-07", "2026-12-31", "0.02 % FS", false}};
    SessionEvent checked = CheckTakenEvent(check);
    checked.by = by;
    Append(checked, 1765879900);

    const std::vector<ReferenceStandard> standards = Register();
    ASSERT_EQ(standards.size(), 2u);
    // CM-2 comes first although it was added later: the register is sorted by id, not by time.
    EXPECT_EQ(standards[0].id, "CM-2");
    EXPECT_TRUE(standards[0].retired);
    EXPECT_EQ(standards[0].retiredWhy, "dropped");
    EXPECT_EQ(standards[1].id, "PR-07");
    EXPECT_EQ(standards[1].certificate, "C-2027-004");
    EXPECT_EQ(standards[1].due, "2027-12-31");
    EXPECT_EQ(standards[1].uncertainty, "0.02 % FS");
    // The first event's time, 1765879500, stays as the day of adding. The renewal came 200 seconds
    // later, which gives 10:08:20 for the certificate.
    EXPECT_EQ(standards[1].addedAt, "2025-12-16T10:05:00Z");
    EXPECT_EQ(standards[1].certifiedAt, "2025-12-16T10:08:20Z");

    std::vector<StoredEvent> checks;
    std::string error;
    ASSERT_TRUE(CatchUpFromLog(store, folder, nullptr, &error)) << error;
    ASSERT_TRUE(ChecksWithReference(store, "PR-07", "", checks, &error)) << error;
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].kind, "check-as-found");
    // The check keeps the certificate it was taken with, although the register has moved on to
    // C-2027-004 by now.
    EXPECT_NE(checks[0].json.find("\"certificate\":\"C-PR-07\""), std::string::npos) << checks[0].json;
    // The check was taken on 2025-12-16, so a start date one day later leaves it out. The vector
    // still holds the earlier result, so the call must also clear it.
    ASSERT_TRUE(ChecksWithReference(store, "PR-07", "2025-12-17", checks, &error));
    EXPECT_TRUE(checks.empty());
    // CM-2 is in the register, but no check names it.
    ASSERT_TRUE(ChecksWithReference(store, "CM-2", "", checks, &error));
    EXPECT_TRUE(checks.empty());
    store.Close();

    ASSERT_TRUE(RebuildFromLog(folder, {1000, "BENCH-3"}, nullptr, &error)) << error;
    // Whole entries are compared, times included, so a rebuild has to take them from the events
    // and not from the clock.
    EXPECT_EQ(Register(), standards);
}

// A store of version 1 already holding register events (written by a program
// whose store could not be opened then) gets them into its register when it is
// brought up to date.
TEST_F(ReferenceStoreTest, AnOlderStoreTakesTheEventsItHoldsIntoTheRegister) {
    const std::string path = HistoryStorePath(folder);
    Append(ReferenceAddedEvent(Standard("PR-07", "2027-03-31"), by), 1765879500);
    CheckRecord check = AsLeftSample();
    check.references = {{"PR-07", "pressure reference", "8841", "C-PR-07", "2027-03-31", "", false}};
    Append(CheckTakenEvent(check), 1765879600);
    std::vector<SessionLogEntry> entries;
    // The log is read back so that the rows inserted below carry the numbers, times and text that
    // were really written.
    ASSERT_EQ(ReadSessionLog(folder, entries, nullptr, nullptr), SessionLogRead::Ok);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Only the first schema step is run and the version is set to 1, which leaves the remaining
    // steps for Open() to apply.
    std::string sql = std::string(HistorySchemaSteps()[0]) + "UPDATE schema_version SET version = 1;";
    for (const SessionLogEntry& e : entries) {
        // %Q adds the quotes and doubles any quote inside the text, so the event's JSON survives
        // as an SQL literal. The string belongs to SQLite's allocator and must go back through
        // sqlite3_free.
        char* quoted = sqlite3_mprintf("INSERT INTO events VALUES ('BENCH-3', %lld, %Q, %Q, '', '', '', '', '', %Q);",
                                       static_cast<long long>(e.seq), e.time.c_str(), e.event.c_str(), e.text.c_str());
        sql += quoted;
        sqlite3_free(quoted);
    }
    // A failure here does not end the test, so the connection is still closed on the next line.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    HistoryStore store({1000, "BENCH-3"});
    ASSERT_TRUE(store.Open(path)) << store.Message();
    EXPECT_EQ(store.SchemaVersion(), HistorySchemaVersion());
    std::vector<ReferenceStandard> standards;
    std::string error;
    // CatchUpFromLog is never called in this test, so the entry can only come from the events the
    // old store already held.
    ASSERT_TRUE(ReadReferenceRegister(store, standards, &error)) << error;
    ASSERT_EQ(standards.size(), 1u);
    EXPECT_EQ(standards[0].certificate, "C-PR-07");
    std::vector<StoredEvent> checks;
    ASSERT_TRUE(ChecksWithReference(store, "PR-07", "", checks, &error)) << error;
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].kind, "check-as-left");
}
