#include "cli/CliSession.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include "model/unit/CalCompare.h"
#include "cli/CheckReasons.h"
#include "cli/CliExit.h"
#include "cli/CliOutput.h"
#include "cli/PathPortOpener.h"
#include "files/CalFile.h"
#include "files/AbsolutePath.h"
#include "files/CalRecord.h"
#include "files/CheckFile.h"
#include "session/LinkRequests.h"
#include "link/DeviceImage.h"
#include "session/LinkTexts.h"
#include "session/ReadBack.h"
#include "session/RecordContents.h"
#include "session/WriteIdentity.h"
#include "session/CheckIdentity.h"
#include "model/record/SessionEvent.h"
#include "model/unit/Angles.h"
#include "model/record/AsFound.h"
#include "model/text/EscapedText.h"
#include "model/form/FieldInForm.h"
#include "version/Version.h"

namespace {

// The port as the user named it: "COM3", a device path or a by-id name.
std::string PortText(const CliOptions& options) {
    if (!options.portPath.empty()) return options.portPath;
    if (!options.portName.empty()) return options.portName;
    return options.comPort ? options.comPort->Name() : std::string();
}

std::string DateText(const CalDate& d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2d/%.2d/%.4d", d.day, d.month, d.year);
    return text;
}

std::string OrDash(const std::string& text) { return text.empty() ? "-" : text; }

// "cannot write NAME: ERROR", or without the error where none was said.
std::string CannotWrite(const std::string& name, const std::string& error) {
    return "cannot write " + name + (error.empty() ? "" : ": " + error);
}

// A value with its unit; "-" for none, and a word ("Error", "Err Cal") as it stands.
std::string WithUnit(const std::string& value, const std::string& unit) {
    if (value.empty()) return "-";
    const bool number = value.find_first_not_of("-.0123456789") == std::string::npos;
    return number && !unit.empty() ? value + " " + unit : value;
}

}  // namespace

CliSession::CliSession(const CliOptions& options, PortOpener& opener, CliConsole console, CalDate today,
                       ClockMs traceClock)
    : m_options(options),
      m_command(RunOf(options.command)),
      m_console(console),
      m_said(FileOnStandardOutput() ? console.err : console.out),
      m_today(today),
      // A script must end with the offset written: a failed zero write is repeated.
      // Every command reads the unit's record before it acts: its identification
      // is logged once that read names the unit, and a file it loaded with the
      // first thing done to the unit, not for a command that never reached it.
      // A write whose read-back is given up ends the command, which says so.
      m_session(opener,
                UnitSessionOptions{.sequencer = {.repeatFailedZeroWrite = true, .maxRestarts = options.maxRestarts},
                                   .readBack = !options.noVerify,
                                   // status reads the table only for the gauge reading: it
                                   // names no unit, and its identification goes out at once.
                                   .holdIdentified = m_command.read != FirstRead::Gauge,
                                   .holdLoadedFiles = true,
                                   .logWriteLeftUnread = false,
                                   .today = [today] { return today; }}),
      m_progress(m_said, FileOnStandardOutput() ? console.errTerminal : console.terminal),
      m_timeoutTicks(TimeoutTicks(options)) {
    SetFactoryDefaults(m_record);
    m_session.SetPort(PortText(options));
    m_session.SetReadsNameUnit(m_command.read != FirstRead::Gauge);
    if (options.trace) {
        m_trace = std::make_unique<StreamTrace>(console.err, std::move(traceClock));
        m_session.SetLinkObserver(m_trace.get());
    }
}

int CliSession::LoadFile(const std::string& path, CalParams& record) {
    int bits = 0;
    std::string error;
    bool calibrationFile = false;
    if (LoadCalFile(path, record, &bits, &error, &calibrationFile) != CalFileResult::Ok) {
        Finish(EXIT_FILE, CannotReadText(path, error));
        return m_exit;
    }
    if (!calibrationFile) {
        // Every group would be reset: naming them would hide what is wrong.
        Finish(EXIT_FILE_REFUSED, NotACalFileText(path));
        return m_exit;
    }
    if (bits != 0) {
        // The window would repair these groups with factory values; a script must not
        // send or trust a record that is not what the file says.
        Finish(EXIT_FILE_REFUSED, path + ": refused, the load check would reset: " + CheckReasonText(bits));
        return m_exit;
    }
    m_session.LogFileLoaded(path);
    return EXIT_OK;
}

bool CliSession::LoadChecks() {
    for (const std::string& path : m_options.checkFiles) {
        CheckRecord check;
        std::string error;
        if (LoadCheckRecord(path, check, &error) != CheckFileResult::Ok) {
            Finish(EXIT_FILE, CannotReadText(path, error));
            return false;
        }
        std::optional<CheckRecord>& slot = check.stage == CheckStage::AsFound ? m_checks.asFound : m_checks.asLeft;
        std::string& first = check.stage == CheckStage::AsFound ? m_asFoundCheckFile : m_asLeftCheckFile;
        const std::string stage = CheckStageName(check.stage);
        if (slot) {
            Finish(EXIT_USAGE, "record: " + path + " holds a check " + stage + ", and so does " + first +
                                   "; a record takes one check as found and one as left");
            return false;
        }
        slot = std::move(check);
        first = path;
        m_session.LogFileLoaded(path);
    }
    return true;
}

int CliSession::Start() {
    if (FileOnStandardOutput() && m_console.outClosed) {
        Finish(EXIT_FILE, MSG_STANDARD_OUTPUT_CLOSED);
        return m_exit;
    }
    if (m_command.prepare != nullptr && (this->*m_command.prepare)() != EXIT_OK) return m_exit;
    if (!m_session.Connect(PortNumberFor(m_options))) {
        Finish(EXIT_PORT, "cannot open the port: " + m_session.LastError());
        return m_exit;
    }
    m_phase = CliPhase::WaitAnswer;
    return EXIT_OK;
}

int CliSession::OpenOutput(const std::string& name, const std::string& whenRefused) {
    std::string error;
    if (m_output.Open(name, OutputUse::FileOrStream, &error)) return EXIT_OK;
    Finish(EXIT_FILE, CannotWrite(name, error) + whenRefused);
    return m_exit;
}

int CliSession::PrepareRead() {
    // Find out before the transfer that the result could not be kept; a FIFO
    // is held open from here, so that its reader waits for the record.
    return FileOnStandardOutput() ? EXIT_OK : OpenOutput(m_options.calFile, "");
}

int CliSession::PrepareWrite() {
    if (LoadFile(m_options.calFile, m_record) != EXIT_OK) return m_exit;
    m_session.StampWriteDate(m_record);
    return EXIT_OK;
}

int CliSession::PrepareVerify() { return LoadFile(m_options.calFile, m_record); }

int CliSession::PrepareZero() {
    if (m_options.zeroKind != ZeroTargetKind::ZeroFs || m_options.zeroFile.empty()) return EXIT_OK;
    return LoadFile(m_options.zeroFile, m_record);
}

int CliSession::PrepareRecord() {
    // A file the load check would repair no longer says what the unit held.
    if (LoadFile(m_options.asFoundFile, m_record) != EXIT_OK) return m_exit;
    if (!LoadChecks()) return m_exit;
    return FileOnStandardOutput() ? EXIT_OK : OpenOutput(m_options.outputFile, "");
}

int CliSession::PrepareCheck() {
    if (LoadPointsFile() != EXIT_OK) return m_exit;
    if (!ChooseCheckReferences()) return m_exit;
    // A check file that could not be kept is found before the check is taken.
    return m_options.outputGiven ? OpenOutput(m_options.outputFile, "; nothing was sent") : EXIT_OK;
}

bool CliSession::Idle() const { return m_session.Idle(); }

bool CliSession::Tick() {
    if (m_phase == CliPhase::Finished || m_phase == CliPhase::NotStarted) return false;
    const UnitStep step = m_session.Step();
    const StepOutcome& outcome = step.outcome;
    m_recordStep = step.record;
    if (outcome.lineLost) {
        // A script is better told at once than reconnected for ever.
        Finish(EXIT_LINE_LOST, std::string("the line to the unit was lost (") +
                                   (outcome.portError != nullptr ? outcome.portError : "") + ")" +
                                   UnfinishedWriteNote());
        return false;
    }
    if (outcome.runGivenUp != RunKind::None && !GiveUp(outcome)) return false;
    // The step that completes the run leaves the bar to OnRunDone.
    if (outcome.shown && outcome.runFinished == RunKind::None) ShowProgress();
    Observe(outcome);
    if (m_phase == CliPhase::Checking) OnCheckStep(step.check);
    if (m_phase != CliPhase::Finished) Decide();
    return m_phase != CliPhase::Finished;
}

bool CliSession::GiveUp(const StepOutcome& outcome) {
    const std::string text = GivenUpText(outcome.runGivenUp, outcome.faults) + "; " + TEXT_CHECK_THE_LINE;
    if (m_options.command == CliCommand::Status && m_options.watch) {
        // Watching goes on without the unit's table: the gauge stays empty.
        m_progress.Break();
        m_console.err << "vornel-cli: " << text << "; the gauge reading is not shown\n" << std::flush;
        m_run = RunKind::None;
        m_cycleOpen = false;
        m_phase = CliPhase::Watching;
        return true;
    }
    Finish(EXIT_GAVE_UP, text + UnfinishedWriteNote());
    return false;
}

void CliSession::Observe(const StepOutcome& outcome) {
    ++m_ticksWithoutGood;
    if (outcome.reply == ReplyVerdict::Good) m_ticksWithoutGood = 0;
    if (outcome.statusPolled) {
        ++m_statusPolls;
        m_cycleOpen = true;
    }
    if (outcome.wentOffline) OnOffline(outcome);
    if (m_phase == CliPhase::Transfer && outcome.runFinished != RunKind::None && outcome.runFinished == m_run)
        m_runDone = true;
    // The line went quiet before the request could start: nothing was sent.
    if (m_phase == CliPhase::Transfer && outcome.requestDropped != RunKind::None) FinishNotReady();
    // A watch, once the unit has answered, goes on through any silence until it is stopped.
    const bool watching = m_options.watch && m_statusPolls > 0;
    if (m_phase != CliPhase::Finished && !watching && m_ticksWithoutGood > m_timeoutTicks) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", m_options.timeoutSeconds);
        m_session.CancelCheck(CheckEnd::UnitSilent);
        Finish(EXIT_NO_ANSWER,
               std::string("the unit is not answering (no good reply for ") + seconds + " s)" + UnfinishedWriteNote());
    }
}

void CliSession::OnOffline(const StepOutcome& outcome) {
    m_cycleOpen = false;  // the poll cycle ended here; its line is this one
    if (m_phase == CliPhase::Watching) {
        m_tableStale = true;
        m_console.out << StatusLine() << "\n" << std::flush;
        return;
    }
    if (m_phase != CliPhase::Transfer) return;
    m_progress.Break();
    if (outcome.runRestarting != RunKind::None)
        m_console.err << "vornel-cli: no good reply from the unit (Offline); the transfer starts again\n" << std::flush;
}

void CliSession::Decide() {
    switch (m_phase) {
        case CliPhase::WaitAnswer:
            // A unit that fell silent again after its first answer is waited for (--timeout).
            if (m_statusPolls == 0 || !m_session.Unit().answering) return;
            if (m_command.read == FirstRead::Gauge) {
                if (!Idle()) return;
                // The gauge reading comes from the unit's own table, as in the window
                // after a Read; a unit that cannot be read is shown without it.
                if (m_session.UnitReady()) {
                    StartRun();
                } else {
                    ShowStatusLine();
                }
                return;
            }
            if (!m_session.UnitReady()) {
                FinishNotReady();
                return;
            }
            // A request is left only when the sequencer is idle: one left during the
            // override write that follows a Service status would be dropped by it.
            if (Idle()) StartRun();
            return;
        case CliPhase::Watching:
            if (!m_cycleOpen || !Idle()) return;
            // The unit that answers after a silence may be another one: its own
            // table gives the gauge reading, read again before the next line.
            if (m_tableStale && m_session.UnitReady()) {
                m_tableStale = false;
                m_cycleOpen = false;
                StartRun();
                return;
            }
            ShowStatusLine();
            return;
        case CliPhase::Transfer:
            if (m_runDone) OnRunDone();
            return;
        case CliPhase::WaitFreshPoll:
            if (m_statusPolls <= m_pollsAtReadEnd || !Idle() || !m_session.Unit().answering) return;
            (this->*m_command.afterRead)();
            return;
        default:
            return;
    }
}

void CliSession::StartRun() {
    if (m_command.afterRead == nullptr) return;
    m_runDone = false;
    // Only the commands that read for the technician log a read.
    m_session.SetReadsForUser(m_command.read == FirstRead::ForUser);
    const RequestResult result = m_session.RequestRead();
    m_run = RunKind::Read;
    if (Requested(result)) m_phase = CliPhase::Transfer;
}

bool CliSession::Requested(RequestResult result) {
    if (result == RequestResult::Requested) return true;
    Finish(EXIT_NOT_READY, RequestMessage(result));
    return false;
}

void CliSession::StartZero(uint16_t target) {
    const int16_t from = m_session.Shown().live.pos_L;
    const RequestResult result = m_session.RequestZero(target);
    if (result != RequestResult::Requested) {
        std::string text = RequestMessage(result);
        for (char& c : text)
            if (c == '\n') c = ' ';
        Finish(EXIT_ZERO_REFUSED, text);
        return;
    }
    m_zeroTarget = target;
    m_zeroFrom = from;
    m_runDone = false;
    m_run = RunKind::Zero;
    m_phase = CliPhase::Transfer;
}

void CliSession::OnRunDone() {
    m_runDone = false;
    if (ShowsProgress()) m_progress.Finish("done");
    if (m_run == RunKind::FactoryReset || m_run == RunKind::Write) {
        OnWriteDone();
        return;
    }
    if (m_run == RunKind::ReadBack) {
        OnWriteChecked();
        return;
    }
    if (m_run == RunKind::Zero) {
        OnZeroDone();
        return;
    }
    // A completed read. Status and zero take the live values of a fresh poll
    // first (zero: the shift is taken from where the pointer is now), with the
    // unit's table unless zero took it from --file.
    if (m_command.freshPoll) {
        if (m_options.zeroFile.empty()) m_record = m_session.Working();
        m_pollsAtReadEnd = m_statusPolls;
        m_run = RunKind::None;
        m_phase = CliPhase::WaitFreshPoll;
        return;
    }
    (this->*m_command.afterRead)();
}

void CliSession::StartZeroRun() {
    if (!m_session.UnitReady()) {
        FinishNotReady();
        return;
    }
    StartZero(m_options.zeroKind == ZeroTargetKind::Angle ? m_options.zeroAngle : m_record.point_pos[0]);
}

void CliSession::OnZeroDone() {
    Finish(EXIT_OK, "zero: the position " + TenthsText(static_cast<uint16_t>(m_zeroFrom)) + " deg now reads " +
                        TenthsText(m_zeroTarget) + " deg (zero offset " + TenthsText(m_session.ZeroOffset()) + " deg)");
}

void CliSession::CompareWithFile() {
    const std::vector<FieldDifference> differences = CompareInForm(m_record, m_session.Working());
    for (const FieldDifference& d : differences) m_console.out << FormatDifference(d) << "\n";
    if (differences.empty())
        Finish(EXIT_OK, "verify: the unit equals " + m_options.calFile);
    else
        Finish(EXIT_DIFFERENT,
               "verify: " + std::to_string(differences.size()) + " field(s) differ from " + m_options.calFile);
}

void CliSession::StartFactoryReset() {
    if (Requested(m_session.RequestFactoryReset())) m_run = RunKind::FactoryReset;
}

void CliSession::SaveReadRecord() {
    const CalParams& unit = m_session.Working();
    // The same text as the window's Save.
    if (!WriteOutput(m_options.calFile, CalFileText(unit))) return;
    if (!FileOnStandardOutput())
        m_session.Log(m_session.Event(SessionEventKind::FileSaved).Text("path", AbsolutePath(m_options.calFile)));
    CalParams checked = unit;
    const int bits = CheckCalParams(checked);
    if (bits != 0)
        m_console.err << "vornel-cli: note: loading this file would reset: " << CheckReasonText(bits) << "\n";
    Finish(EXIT_OK, "read: saved " + (FileOnStandardOutput() ? std::string("to standard output") : m_options.calFile));
}

bool CliSession::WriteOutput(const std::string& name, const std::string& bytes) {
    std::string error;
    const bool written = FileOnStandardOutput()
                             ? WriteToStream(m_console.out, bytes, error)
                             : m_output.Write(bytes, &error,
                                              CliStreamWait(m_console.err, name, m_options.timeoutSeconds,
                                                            [this] { return m_stopRequested && m_stopRequested(); }));
    if (written) return true;
    if (m_stopRequested && m_stopRequested()) {
        Finish(EXIT_INTERRUPTED, "interrupted while writing " + name);
        return false;
    }
    Finish(EXIT_FILE, CannotWrite(name, error));
    return false;
}

bool CliSession::FileOnStandardOutput() const {
    return m_command.fileOut != nullptr && IsStandardOutputName(m_options.*m_command.fileOut);
}

void CliSession::WriteCalRecord() {
    const CalParams& unit = m_session.Working();
    const std::time_t now = std::time(nullptr);
    RecordSources sources;
    sources.asFound = MakeAsFound(m_record, now, "", "");
    sources.asFoundFile = m_options.asFoundFile;
    sources.asLeft = unit;
    sources.asLeftSource = AsLeftSource::UnitMemory;
    sources.asLeftAt = LocalTimeText(now);
    sources.firmware = m_session.Shown().fwVersion;
    sources.port = PortText(m_options);
    sources.madeAt = now;
    sources.toolVersion = std::string("vornel-cli ") + VORNEL_VERSION;
    sources.checks = m_checks;
    const std::pair<const std::optional<CheckRecord>*, const std::string*> checks[] = {
        {&m_checks.asFound, &m_asFoundCheckFile}, {&m_checks.asLeft, &m_asLeftCheckFile}};
    for (const auto& [check, file] : checks) {
        if (!*check) continue;
        if (const std::optional<std::string> refusal = CheckOfAnotherUnit(*file, **check, unit)) {
            Finish(EXIT_USAGE, "record: " + EscapedText(*refusal) + "; nothing was written");
            return;
        }
        for (const std::string& note : CheckNotes(*file, **check, m_record, unit)) {
            sources.notes.push_back(note);
            m_console.err << "vornel-cli: note: " << EscapedText(note) << "\n";
        }
    }
    // The record closes the unit's open job, under a certificate number of its own.
    std::string issueError;
    const std::optional<RecordIssue> issue = m_session.PrepareRecordIssue(m_today.year, &issueError);
    if (!issueError.empty())
        m_console.err << "vornel-cli: note: the record gets no certificate number: " << issueError << "\n";
    sources.issuer = {m_session.Events().By(), issue};
    const CalRecordInfo info = RecordContents(sources);
    // The notes the record adds (another unit's serial no or type) are said here too.
    for (std::size_t i = sources.notes.size(); i < info.notes.size(); ++i)
        m_console.err << "vornel-cli: note: " << info.notes[i] << "\n";
    const std::string bytes = m_options.html ? CalRecordHtml(info) : CalRecordText(info);
    if (!WriteOutput(m_options.outputFile, bytes)) return;
    if (!FileOnStandardOutput())
        m_session.Log(m_session.Event(SessionEventKind::FileSaved)
                          .Text("path", AbsolutePath(m_options.outputFile))
                          .Text("document", "record"));
    if (issue) m_session.LogRecordIssued(*issue, info);
    Finish(EXIT_OK,
           "record: written " + (FileOnStandardOutput() ? std::string("to standard output") : m_options.outputFile));
}

void CliSession::OnPreWriteReadDone() {
    const CalParams& unit = m_session.Working();
    // A file is often a template for many units: it renames the unit only when told to.
    if (NamesAnotherUnit(m_record, unit)) {
        if (m_options.identity == IdentityChoice::NotGiven) {
            Finish(EXIT_USAGE, IdentityRefusal(m_options.calFile, m_record, unit));
            return;
        }
        m_console.out << "write: the file names " << EscapedText(IdentityText(m_record)) << ", the unit "
                      << EscapedText(IdentityText(unit)) << "; "
                      << (m_options.identity == IdentityChoice::KeepUnit ? "the unit's are kept"
                                                                         : "the file's are written")
                      << "\n";
        m_record = WithIdentity(m_record, unit, m_options.identity);
    }
    const std::vector<FieldDifference> changes = CompareInForm(m_record, unit);
    for (const FieldDifference& d : changes) m_console.out << FormatChange(d) << "\n";
    if (changes.empty())
        m_console.out << "write: no field changes; the unit is written again, dated " << DateText(m_today) << "\n";
    m_console.out << std::flush;
    if (!Requested(m_session.RequestWrite(m_record, m_options.calFile))) return;
    m_run = RunKind::Write;
}

void CliSession::OnWriteDone() {
    if (m_recordStep.readBackRequested) {
        m_run = RunKind::ReadBack;
        return;
    }
    // --no-verify: the unit session ended the check unread (and logged it).
    if (m_run == RunKind::FactoryReset) {
        Finish(EXIT_OK, "factory-reset: the factory parameters were written (not read back)");
    } else {
        Finish(EXIT_OK,
               "write: " + m_options.calFile + " written to the unit, dated " + DateText(m_today) + " (not read back)");
    }
}

void CliSession::OnWriteChecked() {
    const std::vector<FieldDifference>& differences = m_session.Record().LastWrite().differences;
    const bool factory = m_options.command == CliCommand::FactoryReset;
    if (differences.empty()) {
        if (factory) {
            Finish(EXIT_OK, "factory-reset: the unit holds the factory parameters (read back and verified)");
        } else {
            Finish(EXIT_OK, "write: " + m_options.calFile + " written to the unit, dated " + DateText(m_today) +
                                ", read back and verified");
        }
        return;
    }
    for (const FieldDifference& d : differences) m_console.out << FormatReadBackDifference(d) << "\n";
    Finish(EXIT_DIFFERENT, std::string(factory ? "factory-reset" : "write") +
                               ": the unit does not hold what was written: " + ReadBackDifferenceCount(differences) +
                               " differ when read back");
}

void CliSession::Finish(int exitStatus, const std::string& message) {
    if (m_liveShown) m_console.err << "\n";
    m_liveShown = false;
    // A check still under way ends unfinished; a caller that knows why has said so already.
    m_session.CancelCheck(CheckEnd::CommandEnded);
    // An identification still waiting for the read that would name the unit.
    m_session.LogHeld();
    m_progress.Break();
    if (!message.empty()) {
        // File and port names in it come from outside: one line, nothing for the terminal to act on.
        const std::string shown = EscapedText(message);
        if (exitStatus == EXIT_OK || exitStatus == EXIT_DIFFERENT)
            m_said << shown << "\n";
        else
            m_console.err << "vornel-cli: " << shown << "\n";
    }
    m_console.out << std::flush;
    m_console.err << std::flush;
    m_exit = exitStatus;
    m_phase = CliPhase::Finished;
    m_output.Close();
    m_session.Close();
}

void CliSession::FinishNotReady() {
    Finish(EXIT_NOT_READY, std::string(MSG_NOT_READY) + " (status " + m_session.Shown().status + ", code " +
                               std::to_string(m_session.LiveStatus()) + ")");
}

bool CliSession::BeginInterrupt() {
    if (m_phase == CliPhase::NotStarted || m_phase == CliPhase::Finished) return false;
    return m_session.BeginStop();
}

bool CliSession::FinishTick() { return m_session.StepStop(); }

int CliSession::Interrupt() {
    if (m_phase == CliPhase::Finished) return m_exit;
    m_session.CancelCheck(CheckEnd::Interrupted);
    if (m_options.watch && m_phase != CliPhase::NotStarted) {
        Finish(EXIT_OK);
    } else {
        Finish(EXIT_INTERRUPTED, "interrupted" + UnfinishedWriteNote() +
                                     (m_phase == CliPhase::Checking ? "; the check was not finished" : ""));
    }
    return m_exit;
}

std::string CliSession::UnfinishedWriteNote() const {
    if (m_phase != CliPhase::Transfer) return "";
    if (m_run == RunKind::Write || m_run == RunKind::FactoryReset)
        return std::string("; ") + TEXT_WRITE_NOT_COMPLETED + ", " + TEXT_PARTIAL_SET;
    if (m_run == RunKind::ReadBack) return "; the write completed but was not read back";
    if (m_run == RunKind::Read) return m_command.readNote;
    if (m_run == RunKind::Zero) return "; the zero offset may not have been changed";
    return "";
}

bool CliSession::ShowsProgress() const {
    return (m_run == RunKind::Read || m_run == RunKind::Write || m_run == RunKind::FactoryReset ||
            m_run == RunKind::ReadBack) &&
           m_command.showsProgress;
}

void CliSession::ShowStatusLine() {
    m_console.out << StatusLine() << "\n" << std::flush;
    m_cycleOpen = false;
    if (m_options.watch) {
        m_phase = CliPhase::Watching;
    } else {
        Finish(EXIT_OK);
    }
}

std::string CliSession::StatusLine() const {
    // The firmware text and the gauge units are the unit's own.
    const ShownTexts& state = m_session.Shown();
    const std::string line = "Status: " + OrDash(state.status) + "  FW Ver: " + OrDash(state.fwVersion) +
                             "  Pointer pos: " + WithUnit(state.pointerPos, "deg") + "  Gauge: " +
                             (m_tableStale ? "-" : WithUnit(state.gauge, TextOf(m_session.Unit().params.units))) +
                             "  Output: " + WithUnit(state.output, "mA");
    // A watch says when each line was seen.
    return EscapedText(m_options.watch ? LocalTimeText(std::time(nullptr)) + "  " + line : line);
}

void CliSession::ShowProgress() {
    if (m_phase != CliPhase::Transfer || !ShowsProgress()) return;
    m_progress.Show(m_session.Shown().progress, m_session.Shown().status);
}
