#pragma once
// One vornel-cli command against the unit, on the window's own unit session
// (session/UnitSession.h): the command is the sequencer's host, is ticked every
// 10 ms by its caller, leaves the same requests the window's buttons leave,
// acts on what the unit session decided (a write read back and checked), and
// ends with an exit status (cli/CliExit.h) instead of message boxes and reconnects.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "cli/CliArgs.h"
#include "cli/LineSource.h"
#include "cli/PointsFile.h"
#include "cli/ProgressView.h"
#include "files/FileAccess.h"
#include "files/SessionLog.h"
#include "link/DevLink.h"
#include "link/LineTrace.h"
#include "session/LinkRequests.h"
#include "session/UnitSequencer.h"
#include "session/ReadBack.h"
#include "session/UnitSession.h"
#include "session/WriteDate.h"
#include "model/unit/CalCompare.h"
#include "model/unit/CalParams.h"
#include "model/check/CheckRecord.h"

// Where the session speaks: results on `out`, errors on `err`; `terminal`
// (`errTerminal` for `err`) chooses the redrawn progress bar over "progress N" lines.
// When `out` carries the file itself (read -), progress and results go to `err`.
struct CliConsole {
    std::ostream& out;
    std::ostream& err;
    bool terminal;
    bool errTerminal = false;
    // Standard output was closed when the program started (it now writes to the
    // null device): a file meant for it cannot be delivered.
    bool outClosed = false;
    // Where check reads the references typed (none: it cannot prompt).
    LineSource* input = nullptr;
};

enum class CliPhase {
    NotStarted,
    WaitAnswer,     // polling until the unit has answered and the poll cycle ended
    Watching,       // status --watch: a line after every poll
    Transfer,       // a requested run (read, write, zero) is going on
    WaitFreshPoll,  // status, zero to 0fs: the table is read; a new poll gives the position
    Checking,       // check: the table is read; points are taken
    Finished,
};

class CliSession;

// What a command reads from the unit first, once it has answered.
enum class FirstRead {
    Gauge,    // the table for the gauge reading only: it names no unit, and a unit not ready is shown unread
    Unit,     // the unit's identity and table, before the command acts; not logged as a read
    ForUser,  // the technician's read, logged as one
};

// One command's run against the unit: a row of CliSession's table (CliRuns.cpp).
struct CommandRun {
    CliCommand command;
    int (CliSession::*prepare)();  // loads its files and opens its output before the port; null: nothing
    FirstRead read;
    // What it asks for, or how it ends, once the read is in (after a fresh poll's
    // live values with `freshPoll`); the runs it asks for end in OnRunDone.
    void (CliSession::*afterRead)();
    bool freshPoll;
    const char* readNote;              // said when it ends during that read ("; nothing was written")
    bool showsProgress;                // its transfers show the bar
    std::string CliOptions::*fileOut;  // the file it writes, which "-" sends to standard output; null: none
};

class CliSession {
public:
    // `traceClock` stamps the --trace lines (tests pass their own time).
    CliSession(const CliOptions& options, PortOpener& opener, CliConsole console, CalDate today,
               ClockMs traceClock = MonotonicMs);
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // Loads the file the command needs and opens the port. EXIT_OK when ticks
    // are to follow; anything else ends the command (the message is shown).
    int Start();
    // One 10 ms tick: one sequencer step, then the command's decisions.
    // False once the command has finished.
    bool Tick();
    // A signal came: no new frame goes out, the frame in flight is finished and
    // its reply awaited (UnitSession::BeginStop). True while that needs ticks of
    // FinishTick; Interrupt ends the command after it (or at once, on a second signal).
    bool BeginInterrupt();
    // One 10 ms tick of it; false once nothing is in flight.
    bool FinishTick();
    // The ticks were stopped by a signal: ends the command, returns its status.
    int Interrupt();
    // Asked while a write waits on a device or FIFO: true gives it up (a signal came).
    void SetStopCheck(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }
    // Where what is done to the unit is logged; none by default. Set before Start.
    void SetSessionLog(SessionLog* log, HistoryFeed* history = nullptr) {
        m_session.SetLog(log);
        m_session.SetHistory(history);
        m_logFolder = log != nullptr ? log->Folder() : std::string();
    }

    CliPhase Phase() const { return m_phase; }
    // The run the command asked for (factory reset: RunKind::FactoryReset).
    RunKind Run() const { return m_run; }
    int ExitStatus() const { return m_exit; }
    const DevLink& Link() const { return m_session.Link(); }
    const UnitSession& Session() const { return m_session; }
    const ShownTexts& Shown() const { return m_session.Shown(); }
    // The record written (write: the file, dated, with the unit's identity under
    // --keep-identity) or compared against (verify).
    const CalParams& FileRecord() const { return m_record; }
    int TicksWithoutGoodReply() const { return m_ticksWithoutGood; }
    // check: the run under way.
    const CheckRun& Check() const { return m_session.Check(); }

private:
    // The row of `command`; a command that does not talk to the unit has one that does nothing.
    static CommandRun RunOf(CliCommand command);
    // The rows' steps before the port is opened.
    int PrepareRead();
    int PrepareWrite();
    int PrepareVerify();
    int PrepareZero();
    int PrepareRecord();
    int PrepareCheck();
    // Opens `name` for the file the command writes; EXIT_OK, or the command ends.
    int OpenOutput(const std::string& name, const std::string& whenRefused);
    int LoadFile(const std::string& path, CalParams& record);
    void Observe(const StepOutcome& outcome);
    void OnOffline(const StepOutcome& outcome);
    // A transfer given up by the sequencer ends the command (exit 11); false when it did.
    bool GiveUp(const StepOutcome& outcome);
    void Decide();
    void StartRun();
    void StartZero(uint16_t target);
    void OnRunDone();
    // write: the unit's present memory is in; print what will change, then write.
    void OnPreWriteReadDone();
    // write, factory reset: the pages are written; the unit session reads them
    // back (or, told not to, has ended the check already).
    void OnWriteDone();
    // The unit session has compared the pages read back with those written.
    void OnWriteChecked();
    bool Requested(RequestResult result);
    void Finish(int exitStatus, const std::string& message = std::string());
    void FinishNotReady();
    bool Idle() const;
    std::string StatusLine() const;
    // Prints the live values; status without --watch then ends.
    void ShowStatusLine();
    bool ShowsProgress() const;
    void ShowProgress();
    std::string UnfinishedWriteNote() const;
    bool FileOnStandardOutput() const;
    // read: the unit's record into the output opened at Start.
    void SaveReadRecord();
    // verify: the file against what was read.
    void CompareWithFile();
    // factory reset: the unit is named; its parameters are replaced.
    void StartFactoryReset();
    // zero: a fresh poll gave the position the shift is taken from.
    void StartZeroRun();
    void OnZeroDone();
    // record: the as-found file and the unit's present memory into the output opened at Start.
    void WriteCalRecord();
    // record: the --check files, one check of each stage at most; false when the command has ended.
    bool LoadChecks();
    // Writes a file's bytes to standard output or the output opened at Start.
    bool WriteOutput(const std::string& name, const std::string& bytes);

    // check (CliCheck.cpp): the points file read at Start, the run started
    // once the unit's table is in, each step's outcome, the typed input.
    int LoadPointsFile();
    // check --reference: the standards judged against the register before
    // the port is opened; false when refused (the command has ended).
    bool ChooseCheckReferences();
    void StartCheckRun();
    void PreparePoint();
    void OnCheckStep(const CheckStep& step);
    void TakeCheckInput();
    void TakeOffTargetAnswer(const std::string& line);
    // The answers after a point and at the end; an input that ends takes the default (Enter).
    void TakeAfterPointAnswer(const std::string& line);
    void TakeRetakeAnswer(const std::string& line);
    void AskRetake();
    // The points file's line for the check's point `index` (the way down uses the way up's).
    const PointsRow& PointsRowOf(int index) const;
    // False, with the check ended, when a points file's reference lies outside its target's window.
    bool RefusePointsFarOff();
    void ShowLive();
    void EndCheck();

    CliOptions m_options;
    CommandRun m_command;  // what the command does, from the table
    CliConsole m_console;
    std::ostream& m_said;  // progress and results: `out`, or `err` when `out` carries the file
    CalDate m_today;
    std::string m_logFolder;               // the session log's, whose history holds the reference register
    std::unique_ptr<StreamTrace> m_trace;  // --trace: lines to the error stream; outlives the link
    UnitSession m_session;
    RecordStep m_recordStep;  // what the unit session decided in the last step
    ProgressView m_progress;

    CliPhase m_phase = CliPhase::NotStarted;
    RunKind m_run = RunKind::None;
    int m_exit = -1;
    int m_timeoutTicks;
    int m_ticksWithoutGood = 0;
    long m_statusPolls = 0;  // good status replies
    long m_pollsAtReadEnd = 0;
    bool m_cycleOpen = false;        // a status poll whose idle cycle has not ended yet
    bool m_tableStale = false;       // watched through a silence: the unit may be another one
    bool m_runDone = false;          // the requested run completed
    CalParams m_record{};            // write: the file, dated; verify: the file; zero: --file; record: as found
    CheckRecords m_checks;           // record: the measured checks from --check
    std::string m_asFoundCheckFile;  // record: the file each of m_checks came from
    std::string m_asLeftCheckFile;
    OutputFile m_output;  // read, record, check -o: where the file goes (unless standard output)
    std::function<bool()> m_stopRequested;
    uint16_t m_zeroTarget = 0;
    int16_t m_zeroFrom = 0;               // live position when the shift was prepared
    std::vector<PointsRow> m_pointsRows;  // check --points-file
    // AfterPoint: next point or the one just taken again; Retake: a point to take again, or finish.
    enum class CheckInput { None, Reference, Meter, OffTarget, AfterPoint, Retake };
    CheckInput m_checkInput = CheckInput::None;  // what the line typed next is
    int m_pointJustTaken = -1;                   // for AfterPoint
    int m_liveTicks = 0;                         // since the live line was drawn
    bool m_liveShown = false;                    // a live line stands on the terminal
};
