// The main window's session log, against the simulated unit with the log in a
// scratch folder: each thing done to the unit (read, write, factory reset, a
// file saved or loaded, a trim or zero offset written from the debug window, a
// lost line, also under the debug window) leaves its one line; a log that cannot be written is said once
// and the work goes on.

#include <QAbstractButton>
#include <QDir>
#include <unistd.h>

#include <algorithm>

#include "files/HistoryQueries.h"
#include "files/HistoryStore.h"
#include "files/SessionLog.h"
#include "session/ClosedJobRecord.h"
#include "session/HistoryView.h"
#include "session/HistoryFeed.h"
#include "session/Workstation.h"
#include "support/MainDialogFixture.h"
#include "support/Poppler.h"
#include "ui/DebugWindow.h"
#include "ui/RecordPdf.h"

namespace {

// Cases share one flow: the options are set first, OpenOnline builds the window from them, clicks
// or direct calls act on it, and Entries reads the log file back from disk. The logs and the
// history are members here while the window belongs to the base, so they would be destroyed before
// it. The destructor therefore resets the window first, which matters because closing it can still
// write a held line.
class MainDialogSessionLog : public MainDialogFixture {
protected:
    MainDialogSessionLog() {
        // Only the address is kept, so a case can point the option at another log, as long as it
        // does so before the window is opened.
        options.sessionLog = &log;
        // The debug window is stepped here by the case that opens it.
        options.runDialog = [this](QDialog& dialog) {
            // The main window runs its dialogs through this hook. Anything other than a debug
            // window, or a debug window with no script set, is closed at once as cancelled, so no
            // case waits on a modal loop.
            auto* debug = qobject_cast<DebugWindow*>(&dialog);
            if (debug == nullptr || !debugScript) return static_cast<int>(QDialog::Rejected);
            debugScript(*debug);
            return static_cast<int>(QDialog::Accepted);
        };
    }
    // The window goes before the logs it was given.
    ~MainDialogSessionLog() override { window.reset(); }

    void Click(int id) { qobject_cast<QAbstractButton*>(window->Control(id))->click(); }

    // Steps the debug window until the request its button left has been served.
    void ServeInDebugWindow(DebugWindow& debug, int buttonId) {
        qobject_cast<QAbstractButton*>(debug.Control(buttonId))->click();
        // Time moves by hand: the unit advances 10 ms, then the window takes one tick. The bound
        // of 2000 rounds, 20 s of simulated time, makes a request that is not served fail the
        // check below instead of hanging the test.
        for (int i = 0; i < 2000 && window->Session().Schedule().request != LinkRequest::None; ++i) {
            unit.Advance(10);
            window->OnTimer();
        }
        EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None) << "button " << buttonId;
    }

    // Parses the log afresh at each call, so a case sees what has reached the disk and not what
    // the window holds back. A missing file counts as an empty log, which is the normal state
    // before the first line; a line the reader had to skip fails the case.
    std::vector<SessionLogEntry> Entries() const {
        std::vector<SessionLogEntry> entries;
        int skipped = 0;
        std::string error;
        const SessionLogRead read = ReadSessionLog(folder, entries, &skipped, &error);
        EXPECT_TRUE(read == SessionLogRead::Ok || read == SessionLogRead::Missing) << error;
        EXPECT_EQ(skipped, 0);
        return entries;
    }

    // Must stay declared above the log and the history, which are built from it in declaration
    // order.
    std::string folder = Path("state/vornel").toStdString();
    SessionLog log{folder};
    // Its folder's parent is a file: no one, not even root, can make the folder.
    SessionLog blocked{Path("blocked/vornel").toStdString()};
    // Not connected by the constructor: a case that wants the history sets the option itself
    // before opening the window.
    HistoryFeed history{folder};
    std::function<void(DebugWindow&)> debugScript;
};

// Compares whole details, not parts of them: "path=/a/b" does not match a line that holds
// "path=/a/b.cal".
bool HasDetail(const SessionLogEntry& entry, const std::string& detail) {
    return std::find(entry.details.begin(), entry.details.end(), detail) != entry.details.end();
}

// A path as the window logs it: with the system's separators.
std::string Native(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

// Used for failure messages. The texts "read" and "written" give "read | written", and an empty
// list gives an empty string.
std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += (all.empty() ? "" : " | ") + t;
    return all;
}

}  // namespace

// One window and one unit go through all the cases in turn, and later cases build on earlier ones:
// the reset logs 50 -> 10 because the write before it logged 10 -> 50, and the load opens the file
// the save wrote. Reordering the table or taking a case out changes what the others must expect.
TEST_F(MainDialogSessionLog, EachThingDoneToTheUnitLeavesItsOneLine) {
    unit.LoadFactoryDefaults();
    // Set after the defaults are loaded. The trim write further down expects these five values in
    // its line, with 790 padded to four digits as 0790.
    unit.SetLoopTrim({790, 1610, 2400, 3190, 4010});
    const QString calFile = Path("unit.cal");
    // An empty details list checks the event alone. An ASSERT inside act returns from that lambda
    // only, so the loop's own checks still run after it and may report a second failure.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string event;
        std::vector<std::string> details;  // among the line's details
    } cases[] = {
        {"read",
         [&] {
             Click(ID_READ);
             ASSERT_TRUE(TickUntilIdle());
         },
         "read",
         {}},
        {"write",
         [&] {
             // The field takes the time with two decimals while the log shows the stored whole
             // number, so 0.50 typed here appears as 50.
             SetField(ID_TIME0, "0.50");
             Click(ID_WRITE);
             ASSERT_TRUE(TickUntilIdle());
             EXPECT_EQ(window->ResultText(), "Written and verified");
         },
         "written",
         {"verified=equal", "changed=time_1: 10 -> 50"}},
        {"factory reset",
         [&] {
             // The prompter answers from this list in place of a user. The question is recorded as
             // a message too, so it has to be cleared here: the loop expects none left after each
             // case.
             prompter.answers = {PromptAnswer::Yes};
             Click(ID_FACTORY_RESET);
             ASSERT_TRUE(TickUntilIdle());
             ASSERT_EQ(prompter.messages.size(), 1u);  // the question only
             prompter.messages.clear();
         },
         "factory-reset",
         {"verified=equal", "changed=time_1: 50 -> 10"}},
        {"save",
         [&] {
             prompter.files = {calFile};
             window->OnSave();
         },
         "file-saved",
         {"path=" + Native(calFile)}},
        {"load",
         [&] {
             prompter.files = {calFile};
             window->OnLoad();
         },
         "file-loaded",
         {"path=" + Native(calFile)}},
        {"calibration record",
         [&] {
             prompter.files = {Path("record.pdf")};
             window->OnRecord();
         },
         "file-saved",
         {"path=" + Native(Path("record.pdf")), "document=record"}},
        {"report",
         [&] {
             prompter.files = {Path("report.txt")};
             window->OnReport();
         },
         "file-saved",
         {"path=" + Native(Path("report.txt")), "document=report"}},
        {"trim write",
         [&] {
             // The script has to be in place before OnSensorDebug, which runs it through the
             // dialog hook. It reads the trims and writes them back unedited, so the line shows
             // the unit's own values. Two requests are served but one line is expected, since the
             // read leaves none.
             debugScript = [&](DebugWindow& debug) {
                 ServeInDebugWindow(debug, ID_TRIM_READ);
                 ServeInDebugWindow(debug, ID_TRIM_WRITE);
             };
             window->OnSensorDebug();
             ASSERT_TRUE(TickUntilIdle());
         },
         "loop-trim-written",
         {"loop_trims=0790; 1610; 2400; 3190; 4010"}},
        {"zero offset from the debug window",
         [&] {
             // Replaces the script of the case before, which would otherwise run again when the
             // window opens.
             debugScript = [&](DebugWindow& debug) {
                 debug.NumEditFor(ID_TRIM_ZERO)->SetValue(45.6);
                 ServeInDebugWindow(debug, ID_ZERO_WRITE);
             };
             window->OnSensorDebug();
             ASSERT_TRUE(TickUntilIdle());
         },
         "zero-shift",
         {"new_offset_deg=45.6", "from=debug window"}},
        {"lost line",
         [&] {
             unit.HangUp();
             ASSERT_TRUE(TickUntil([this] { return !prompter.messages.empty(); }, 2000));
             prompter.messages.clear();  // the port error, said as before
             // Waits for the link to recover, because the next case hangs up again and needs a
             // live line to lose.
             ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Online"; }));
         },
         "link-fault",
         {"fault=port lost"}},
        {"lost line under the debug window",
         [&] {
             debugScript = [&](DebugWindow&) {
                 unit.HangUp();
                 // The fault has to show while the debug window is still open, so the ticks are
                 // stepped inside the script. That is what puts "from=debug window" on the line.
                 for (int i = 0; i < 2000 && prompter.messages.empty(); ++i) {
                     unit.Advance(10);
                     window->OnTimer();
                 }
                 ASSERT_EQ(prompter.messages.size(), 1u);  // the port error, said as before
                 prompter.messages.clear();
             };
             window->OnSensorDebug();
         },
         "link-fault",
         {"fault=port lost", "from=debug window"}},
    };

    OpenOnline();
    // The identification waits for the Read that names the unit.
    EXPECT_TRUE(Entries().empty());
    std::vector<SessionLogEntry> entries;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is added to at its end, so this count is also the index of the first line the
        // case will add.
        const size_t before = Entries().size();
        c.act();
        // The message text after the check is evaluated only when the check fails, and then there
        // is at least one message, so index 0 exists.
        EXPECT_TRUE(prompter.messages.empty()) << prompter.messages[0].text.toStdString();
        entries = Entries();
        std::vector<SessionLogEntry> added(entries.begin() + static_cast<long>(before), entries.end());
        // A unit that answers again after a fault identifies itself anew.
        added.erase(
            std::remove_if(added.begin(), added.end(),
                           [&](const SessionLogEntry& e) { return e.event == "identified" && c.event != e.event; }),
            added.end());
        std::vector<std::string> events;
        for (const SessionLogEntry& e : added) events.push_back(e.event);
        // Stops the test when the count is wrong: the checks below use the first added line, and
        // the joined events show what was logged instead.
        ASSERT_EQ(added.size(), 1u) << Joined(events);
        EXPECT_EQ(added[0].event, c.event);
        EXPECT_EQ(added[0].port, "COM1");
        // Who did it, on which computer.
        EXPECT_EQ(added[0].by.user, ThisWorkstation().user);
        EXPECT_EQ(added[0].by.station, ThisWorkstation().station);
        for (const std::string& detail : c.details)
            EXPECT_TRUE(HasDetail(added[0], detail)) << detail << " not in " << Joined(added[0].details);
    }
    // The first line of the whole log was written during the read case, where the filter took it
    // out of the count, so it is checked here.
    entries = Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].event, "identified");
    EXPECT_EQ(entries[0].unit.firmware, "Vornel 1.0.7");
    // That mark belongs to a connection that ends before a Read; here the Read came first.
    EXPECT_FALSE(HasDetail(entries[0], "identity=serial unknown")) << Joined(entries[0].details);
}

TEST_F(MainDialogSessionLog, TheUnitIsNamedOnceARecordNamesItAndFilesByTheirWholePath) {
    unit.LoadFactoryDefaults();
    // Takes a copy of the unit's record, changes two texts in it and loads the whole record back,
    // so the other values stay at their defaults.
    CalParams tagged = unit.Params();
    SetText(tagged.serial_no, "SN-7");
    SetText(tagged.type, "G100");
    unit.LoadParams(tagged);
    OpenOnline();
    EXPECT_TRUE(Entries().empty()) << "held until a Read names the unit";

    Click(ID_READ);
    ASSERT_TRUE(TickUntilIdle());
    // A file named relative to the working folder, as a file dialog may hand it over.
    char here[4096];
    // The working folder belongs to the whole process, so it is saved first and restored before
    // the remaining checks. An ASSERT failing in between would leave later tests running in the
    // scratch folder.
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    const std::string folderNow = Path("").toStdString();
    ASSERT_EQ(::chdir(folderNow.c_str()), 0);
    char there[4096];
    // The result is kept and asserted only after the way back. The folder is asked from the system
    // instead of taken from Path because getcwd gives it with symbolic links resolved, which can
    // differ from the path passed to chdir.
    const bool named = ::getcwd(there, sizeof there) != nullptr;
    prompter.files = {QStringLiteral("relative.cal")};
    window->OnSave();
    // The same file written another way: both lines must show one path, without the "./".
    prompter.files = {QStringLiteral("./relative.cal")};
    window->OnLoad();
    ASSERT_EQ(::chdir(here), 0);
    ASSERT_TRUE(named);

    const std::vector<SessionLogEntry> entries = Entries();
    // Identification, read, save and load, in that order. The serial is expected on the
    // identification as well, since that line was held until the Read had supplied it.
    ASSERT_EQ(entries.size(), 4u);
    const std::string whole = Native(QString::fromLocal8Bit(there) + "/relative.cal");
    EXPECT_EQ(entries[0].event, "identified");
    EXPECT_EQ(entries[0].unit.firmware, "Vornel 1.0.7");
    EXPECT_EQ(entries[1].event, "read");
    EXPECT_EQ(entries[2].event, "file-saved");
    EXPECT_EQ(entries[3].event, "file-loaded");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].unit.serial, "SN-7") << entries[i].event;
        EXPECT_FALSE(HasDetail(entries[i], "identity=serial unknown")) << entries[i].event;
    }
    // Compares the whole list, so a further detail on the line would fail too.
    EXPECT_EQ(entries[2].details, std::vector<std::string>{"path=" + whole});
    EXPECT_EQ(entries[3].details, std::vector<std::string>{"path=" + whole});
}

// Both ways of ending expect COM1: when another port is chosen, the line still carries the port of
// the connection that is ending.
TEST_F(MainDialogSessionLog, AConnectionNoReadNamedIsLoggedWhenTheWindowGoes) {
    struct Case {
        const char* name;
        std::function<void()> end;
        const char* port;
    } cases[] = {
        {"window closed", [this] { window->reject(); }, "COM1"},
        {"another port chosen", [this] { window->OnSelChangeComPort(1); }, "COM1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases write to the same log, so the second starts with the first one's line already
        // there and counts from that.
        const size_t before = Entries().size();
        OpenOnline();
        EXPECT_EQ(Entries().size(), before);
        c.end();
        const std::vector<SessionLogEntry> entries = Entries();
        ASSERT_EQ(entries.size(), before + 1);
        EXPECT_EQ(entries.back().event, "identified");
        EXPECT_EQ(entries.back().port, c.port);
        EXPECT_EQ(entries.back().unit.firmware, "Vornel 1.0.7");
        EXPECT_TRUE(HasDetail(entries.back(), "identity=serial unknown")) << Joined(entries.back().details);
        window.reset();
        EXPECT_EQ(Entries().size(), before + 1) << "said once";
    }
}

// The held identification must also survive the visit: the unit is asked again afterwards, and
// still one line in all comes out when the window goes.
TEST_F(MainDialogSessionLog, ADebugWindowVisitThatChangesNothingLeavesNoLine) {
    OpenOnline();
    ASSERT_TRUE(Entries().empty());  // the identification is held for a Read
    debugScript = [&](DebugWindow& debug) { ServeInDebugWindow(debug, ID_TRIM_READ); };
    window->OnSensorDebug();
    // The unit is asked who it is again when the link comes back; that is not news.
    unit.ClearFrameLog();
    // Looks for the exact frame among those received since the frame log was cleared. Without
    // waiting for it, an empty session log would prove nothing, as the question might not have
    // been asked yet.
    const auto asked = [&] {
        const std::vector<std::string>& frames = unit.FrameLog();
        return std::find(frames.begin(), frames.end(), "S2083F0R04P?") != frames.end();
    };
    ASSERT_TRUE(TickUntil(asked, 1000));
    ASSERT_TRUE(TickUntilIdle());
    ASSERT_EQ(Text(ID_STATUS), "Online");
    EXPECT_TRUE(Entries().empty());
    // Destroying the window lets the held line out. A count of one shows that the second answer
    // neither added a line nor replaced the first with two.
    window.reset();
    const std::vector<SessionLogEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].event, "identified");
}

TEST_F(MainDialogSessionLog, ALogThatCannotBeWrittenIsSaidOnceAndTheReadCompletes) {
    // Puts a plain file where the log's parent folder would be. The log object already exists by
    // now; the failure comes only when its first line is written.
    ASSERT_TRUE(WriteFile(Path("blocked"), "not a folder"));
    options.sessionLog = &blocked;
    unit.LoadFactoryDefaults();
    OpenOnline();
    EXPECT_TRUE(prompter.messages.empty()) << "nothing logged before the Read";
    Click(ID_READ);
    ASSERT_TRUE(TickUntilIdle());  // identified and read: the first line fails
    // The Read produces two lines, identified and read, but the failure is reported for the first
    // alone.
    ASSERT_EQ(prompter.messages.size(), 1u);
    const QString text = prompter.messages[0].text;
    EXPECT_TRUE(text.startsWith(QString::fromLatin1(MSG_SESSION_LOG_FAILED))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(Native(Path("blocked")))) || text.contains(Path("blocked")))
        << text.toStdString();
#ifndef _WIN32
    EXPECT_TRUE(text.contains("Not a directory")) << text.toStdString();  // the system's own words
#endif
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    // The values as found are there although their line was lost: logging does not hold up the
    // work.
    EXPECT_TRUE(window->AsFound().has_value());
    SetField(ID_TIME0, "0.50");
    Click(ID_WRITE);
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_EQ(window->ResultText(), "Written and verified");
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(blocked.Failed());
}

TEST_F(MainDialogSessionLog, EachLineGoesOnToTheHistory) {
    options.history = &history;
    unit.LoadFactoryDefaults();
    OpenOnline();
    Click(ID_READ);
    ASSERT_TRUE(TickUntilIdle());
    const std::vector<SessionLogEntry> entries = Entries();
    // Guards the comparison below, which would also pass with two empty lists.
    ASSERT_GE(entries.size(), 2u);
    HistoryStore store;
    std::vector<StoredEvent> events;
    ASSERT_TRUE(store.Open(HistoryStorePath(folder)) && store.AllEvents(events)) << store.Message();
    ASSERT_EQ(events.size(), entries.size());
    // The history must hold the same text as the log, character for character and in the same
    // order.
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].json, entries[i].text) << i;
    EXPECT_TRUE(prompter.messages.empty());
}

// The record carries its certificate, and the closed job's record made again
// from the history (as the history window does) is the same PDF, byte for byte.
TEST_F(MainDialogSessionLog, TheRecordsPdfIsMadeAgainFromTheHistoryByteForByte) {
    options.history = &history;
    unit.LoadParams(UnitRecord());
    OpenOnline();
    Click(ID_READ);
    ASSERT_TRUE(TickUntilIdle());
    const QString pdf = Path("record.pdf");
    prompter.files = {pdf};
    window->OnRecord();
    ASSERT_TRUE(prompter.messages.empty()) << prompter.messages[0].text.toStdString();

    HistoryStore store;
    std::vector<CalibrationJob> jobs;
    ASSERT_TRUE(store.Open(HistoryStorePath(folder))) << store.Message();
    HistoryQueries queries(store);
    ASSERT_TRUE(queries.AllJobs(jobs)) << queries.Message();
    // Read and record belong to a single job, and issuing the record is what closes it; the steps
    // below need a closed job.
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].state, JobState::Closed);
    CalRecordInfo info;
    std::string why;
    ASSERT_EQ(ClosedJobRecord(store, jobs[0].id, info, &why), ClosedJobRecordResult::Ok) << why;
    // Equal bytes mean that nothing in the PDF may depend on when it is made. The comparison sits
    // inside EXPECT_TRUE so that a failure does not print two whole PDFs.
    EXPECT_TRUE(RecordPdf(info) == ReadFile(pdf)) << "the same PDF";
    // The history window writes that record, not a summary of the job.
    HistoryBrowser browser(folder, IsoDate(LocalToday()));
    ASSERT_TRUE(browser.Reload()) << browser.Message();
    ASSERT_TRUE(browser.SelectRow(0));
    const JobDocument document = browser.DocumentOfJob(0);
    ASSERT_TRUE(document.issued.has_value()) << document.note;
    EXPECT_TRUE(RecordPdf(*document.issued) == ReadFile(pdf));
    // The layout option pads the text with spaces and line breaks; simplified() folds each run
    // into one space, so phrases can be found whatever their spacing.
    const QString text = QString::fromUtf8(RunPoppler("pdftotext", {"-layout", pdf, "-"})).simplified();
    for (const std::string& words : {jobs[0].records[0].certificate + ", revision 1", "Job " + jobs[0].id,
                                     std::string("Technician"), std::string("Reference standards")})
        EXPECT_TRUE(text.contains(QString::fromStdString(words))) << words << "\n" << text.toStdString();
}

TEST_F(MainDialogSessionLog, AHistoryThatCannotBeUsedIsSaidOnceAndTheLogKeepsEveryLine) {
    // Nothing has been logged yet, so the folder must be made here before the unusable database
    // can be put in it.
    ASSERT_TRUE(QDir().mkpath(Path("state/vornel")));
    ASSERT_TRUE(WriteFile(Path("state/vornel/history.db"), "not a database"));
    options.history = &history;
    unit.LoadFactoryDefaults();
    OpenOnline();
    Click(ID_READ);  // its events are the first to be logged
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_TRUE(window->AsFound().has_value());
    ASSERT_EQ(prompter.messages.size(), 1u);
    const QString text = prompter.messages[0].text;
    EXPECT_TRUE(text.startsWith(QString::fromLatin1(MSG_HISTORY_FAILED))) << text.toStdString();
    EXPECT_TRUE(text.contains("damaged")) << text.toStdString();
    SetField(ID_TIME0, "0.50");
    Click(ID_WRITE);
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_EQ(window->ResultText(), "Written and verified");
    EXPECT_EQ(prompter.messages.size(), 1u) << "said once";
    // The log itself still works: the write is its last line although the history failed earlier.
    EXPECT_EQ(Entries().back().event, "written");
}

TEST_F(MainDialogSessionLog, AWriteWhoseReadBackIsCutOffIsLoggedUnchecked) {
    struct Case {
        const char* name;
        std::function<void()> cut;
        const char* result;  // what the status area says after it
    } cases[] = {
        {"another port chosen", [this] { window->OnSelChangeComPort(1); }, "Written, not read back"},
        {"window closed", [this] { window->reject(); }, ""},
    };
    unit.LoadFactoryDefaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenOnline();
        SetField(ID_TIME0, "0.50");
        Click(ID_WRITE);
        // Stops at the moment that matters: the write has gone out and its check has started but
        // not finished.
        ASSERT_TRUE(TickUntil([this] { return window->Session().Schedule().run == RunKind::ReadBack; }));
        const size_t before = Entries().size();
        c.cut();
        // Checked before the window is reset, since the text is asked from the window. Closing
        // leaves it empty, while changing the port leaves the window open and able to say it.
        EXPECT_EQ(window->ResultText(), c.result);
        const std::vector<SessionLogEntry> entries = Entries();
        // No Read named the unit: its identification goes out first, as it stands.
        ASSERT_EQ(entries.size(), before + 2);
        EXPECT_EQ(entries[before].event, "identified");
        EXPECT_EQ(entries.back().event, "written");
        EXPECT_TRUE(HasDetail(entries.back(), "verified=not read back")) << Joined(entries.back().details);
        window.reset();
        // Nothing more when the window goes.
        EXPECT_EQ(Entries().size(), before + 2);
        EXPECT_TRUE(prompter.messages.empty());
    }
}
