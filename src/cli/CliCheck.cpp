// vornel-cli check: the part of the command session that takes a measured
// check once the unit's table is in (CliSession.h).

#include <cmath>

#include "cli/CheckLines.h"
#include "cli/CliExit.h"
#include "cli/CliSession.h"
#include "cli/CliOutput.h"
#include "cli/ReferencesCommand.h"
#include "cli/TypedAnswer.h"
#include "files/AbsolutePath.h"
#include "files/CheckFile.h"
#include "files/FileAccess.h"
#include "files/ReferenceStore.h"
#include "model/check/CheckPointText.h"
#include "model/text/EscapedText.h"
#include "session/HistoryFeed.h"
#include "model/text/NumberText.h"

namespace {

// Ticks between two draws of the live line: often enough to follow the pointer.
constexpr int LIVE_TICKS = 20;

}  // namespace

// Settles the plan before anything is sent: an earlier check's plan first, then the options laid
// over it, then the points file, whose targets replace the points from both. The merged plan is
// validated last, so a conflict between the sources is caught too. Returns EXIT_OK to go on; each
// refusal goes through Finish and returns m_exit.
int CliSession::LoadPointsFile() {
    if (!m_options.planFrom.empty()) {
        // The plan of an earlier check (an as-left check taken as the as-found
        // one was); the plan options given change it.
        CheckRecord earlier;
        std::string error;
        if (LoadCheckRecord(m_options.planFrom, earlier, &error) != CheckFileResult::Ok) {
            Finish(EXIT_FILE, "--plan-from: " + error + "; nothing was sent");
            return m_exit;
        }
        // checkPlan also holds defaults the user never typed, so the bits in checkPlanGiven decide
        // what is taken from it. With only PLAN_READING_TOLERANCE set, the reading tolerance comes
        // from the command line and the rest from the earlier check.
        m_options.checkPlan = OverlayPlan(earlier.plan, m_options.checkPlan, m_options.checkPlanGiven);
    }
    if (!m_options.pointsFile.empty()) {
        std::string bytes;
        std::string error;
        if (ReadInputFile(m_options.pointsFile, bytes, &error, "points file") != ReadOutcome::Ok) {
            Finish(EXIT_FILE, CannotReadText(m_options.pointsFile, error));
            return m_exit;
        }
        if (!ParsePointsFile(bytes, &m_pointsRows, &error)) {
            Finish(EXIT_FILE, m_options.pointsFile + ": refused, " + error + "; nothing was sent");
            return m_exit;
        }
        // A meter column is a meter's reading: the current is judged by it.
        if (m_pointsRows.front().meter) m_options.checkPlan.meter = true;
        // Meter can still be set here by --meter or by the plan of --plan-from, while the file has
        // no such column. Only the first row is looked at, so it stands for the whole file, and a
        // parsed file must hold at least one row.
        if (m_options.checkPlan.meter && !m_pointsRows.front().meter) {
            Finish(EXIT_FILE, m_options.pointsFile + ": refused, --meter needs the meter's current in a third column");
            return m_exit;
        }
        // From here point i of the plan is row i of the file; the line number in the refusal below
        // depends on that.
        m_options.checkPlan.points.clear();
        for (const PointsRow& row : m_pointsRows) m_options.checkPlan.points.push_back(row.target);
    }
    // What is wrong with the plan whatever the unit's table is, is said before
    // the port is opened; targets in gauge units wait for the table.
    const PlanCheck plan = ValidatePlanAlone(m_options.checkPlan);
    if (plan.error == PlanError::None) return EXIT_OK;
    std::string says = plan.message;
    // The message is set into a longer sentence, so its closing full stop is dropped first.
    if (!says.empty() && says.back() == '.') says.pop_back();
    // A plan error tied to a point is reported by the file's own line: point 2 names the line of
    // the third row. The sign of plan.point is tested before row is used, because a negative value
    // turns into a huge index here. Errors not tied to a row are usage errors.
    const std::size_t row = static_cast<std::size_t>(plan.point);
    if (!m_pointsRows.empty() && plan.point >= 0 && row < m_pointsRows.size()) {
        Finish(EXIT_FILE, m_options.pointsFile + ": refused, line " + std::to_string(m_pointsRows[row].line) + ": " +
                              says + "; nothing was sent");
    } else {
        Finish(EXIT_USAGE, "check: " + says + "; nothing was sent");
    }
    return m_exit;
}

// True means the check may go on, also when no --reference was given and nothing is looked up.
// False means Finish has already been called with the reason, so the caller only has to stop.
bool CliSession::ChooseCheckReferences() {
    if (m_options.references.empty()) return true;
    std::vector<ReferenceStandard> standards;
    std::string error;
    if (m_logFolder.empty()) error = "no session log, so no register of reference standards";
    // A filled error doubles as the sign that there is no log folder; the register is then not
    // read at all, and both failures share one message.
    if (!error.empty() || !LoadReferenceRegister(m_logFolder, HistoryOptionsHere(), standards, &error)) {
        Finish(EXIT_FILE, "check: the reference standards cannot be looked up: " + error + "; nothing was sent");
        return false;
    }
    const ReferenceChoice choice = ChooseReferences(standards, m_options.references, IsoDateText(m_today),
                                                    m_options.allowOverdueReference);
    // Problems do not always refuse the check: choice.allowed decides. When refused, they are
    // joined into one line with semicolons, and the override is mentioned only where being overdue
    // is the sole obstacle.
    if (!choice.allowed) {
        std::string why;
        for (const ReferenceProblem& problem : choice.problems) why += (why.empty() ? "" : "; ") + problem.message;
        if (choice.OnlyOverdue()) why += " (--allow-overdue-reference uses it, and the check is marked)";
        Finish(EXIT_REFERENCE, "check: refused, " + why + "; nothing was sent");
        return false;
    }
    // Reached only when the choice was allowed, so the problems still listed are ones the check
    // goes ahead with, and they are shown as notes.
    for (const ReferenceProblem& problem : choice.problems)
        m_console.err << "vornel-cli: note: " << EscapedText(problem.message)
                      << "; used as --allow-overdue-reference allows, and the check is marked\n";
    for (const ReferenceUse& use : choice.uses)
        m_said << "reference " << EscapedText(use.id) << ": certificate " << EscapedText(use.certificate) << ", due "
               << use.due << (use.overdue ? " (OVERDUE)" : "") << "\n";
    m_said << std::flush;
    m_session.SetCheckReferences(choice.uses);
    return true;
}

void CliSession::StartCheckRun() {
    m_run = RunKind::None;
    // --timeout bounds the silence a check rides through, as it bounds the first answer.
    m_session.Check().SetSilenceMs(static_cast<int64_t>(m_options.timeoutSeconds * 1000.0));
    // A points file runs unattended: every point armed, none asked about.
    m_session.Check().SetAutoTake(!m_pointsRows.empty());
    // The plan is judged a second time here, now together with the unit's table. The silence limit
    // and the auto-take setting are already in place when the run starts.
    const PlanCheck plan = m_session.StartCheck(m_options.checkPlan, m_options.checkStage);
    if (plan.error != PlanError::None) {
        // The unit's own table is no usage error: it is refused as a file failing its check is.
        Finish(plan.error == PlanError::TableUnusable ? EXIT_FILE_REFUSED : EXIT_USAGE, "check: " + plan.message);
        return;
    }
    if (m_pointsRows.empty() && m_console.input == nullptr) {
        Finish(EXIT_USAGE, "check: no input to type the references on; give --points-file FILE");
        return;
    }
    // Despite the name, true means nothing was refused. On false the run is already cancelled and
    // Finish called, so only the return is left.
    if (!RefusePointsFarOff()) return;
    const CheckRun& run = m_session.Check();
    char conditions[200];
    // snprintf cuts an overlong text to the buffer instead of writing past it. The settle time is
    // kept in ms and shown in seconds, so 1500 reads as 1.5 s.
    std::snprintf(conditions, sizeof conditions,
                  "check %s: %d points, tolerance +-%g %% of the span (reading), +-%g %% of the current span, "
                  "%s, steady within %g %% for %g s",
                  CheckStageName(run.Stage()), static_cast<int>(run.Targets().size()), run.Plan().readingTolerance,
                  run.Plan().currentTolerance, run.Plan().meter ? "current on an external meter" : "reported current",
                  run.Plan().settleBand, run.Plan().settleMs / 1000.0);
    m_said << conditions << "\n";
    // A stage the command line did not give, taken from the unit's open job, is said with its reason.
    const std::string note = CheckStageNote(m_session.StartedStage());
    if (!note.empty()) m_said << "check " << note << "; --as-found takes it as found\n";
    m_said << std::flush;
    m_phase = CliPhase::Checking;
    PreparePoint();
}

const PointsRow& CliSession::PointsRowOf(int index) const {
    // The way back down uses the line of the same point on the way up.
    const int rows = static_cast<int>(m_pointsRows.size());
    // With 5 rows, indexes 0 to 4 are the way up. Index 5 gives 2 * 5 - 2 - 5 = 3 and index 8
    // gives 0, so the top point is not repeated on the way down. The index must stay within 0 to 2
    // * rows - 2, or the row turns negative.
    const int row = index < rows ? index : 2 * rows - 2 - index;
    return m_pointsRows[static_cast<std::size_t>(row)];
}

bool CliSession::RefusePointsFarOff() {
    // A reference further from its target than the window says the file and
    // the plan disagree; found before anything is measured.
    const CheckRun& run = m_session.Check();
    if (m_pointsRows.empty()) return true;
    const double window = WindowUnits(run.Plan(), run.Table());
    for (std::size_t i = 0; i < run.Targets().size(); ++i) {
        const PointsRow& row = PointsRowOf(static_cast<int>(i));
        // The small margin lets a reference lying exactly on the window's edge pass. In doubles
        // 10.3 - 10.0 comes out slightly above 0.3, and a window of 0.3 would otherwise refuse it.
        if (std::fabs(row.reference - run.Targets()[i].target) <= window + 1e-9) continue;
        // StartCheckRun has already started the run, so it is cancelled before the session
        // finishes.
        m_session.CancelCheck();
        Finish(EXIT_FILE, m_options.pointsFile + ": refused, line " + std::to_string(row.line) + ": the reference " +
                              FormatFixed(row.reference, 2) + " is further from its target " +
                              FormatFixed(run.Targets()[i].target, 2) + " than the window (+-" +
                              FormatFixed(window, 2) + " " + CheckUnits(run) + "); nothing was measured");
        return false;
    }
    return true;
}

// Sets up the run's current point and does nothing when there is none. With a points file the
// values are filled in and the point is armed at once; by hand only the question is put, and
// TakeCheckInput arms the point once the answers are in.
void CliSession::PreparePoint() {
    CheckRun& run = m_session.Check();
    const int index = run.Current();
    if (index < 0) return;
    // Starting the counter at its limit makes the next ShowLive draw at once instead of 20 ticks
    // later.
    m_liveTicks = LIVE_TICKS;
    if (!m_pointsRows.empty()) {
        const PointsRow& values = PointsRowOf(index);
        run.SetReference(values.reference);
        if (run.Plan().meter) run.SetMeterCurrent(values.meter);
        run.ArmPoint();
        return;
    }
    m_checkInput = CheckInput::Reference;
    m_console.err << CheckReferencePrompt(run) << std::flush;
}

// Takes at most one typed line per call and returns when none is ready, so the check keeps running
// while the user thinks. m_checkInput says which question the line answers; a refused line leaves
// it unchanged, so the same question stays open.
void CliSession::TakeCheckInput() {
    if (m_checkInput == CheckInput::None || m_console.input == nullptr) return;
    std::string line;
    const LineRead read = m_console.input->Poll(&line);
    if (read == LineRead::Nothing) return;
    if (read == LineRead::Ended) {
        // Past a point the answer has a default: go on, or finish.
        if (m_checkInput == CheckInput::AfterPoint || m_checkInput == CheckInput::Retake) {
            line.clear();
        } else {
            m_session.CancelCheck(CheckEnd::InputEnded);
            Finish(EXIT_USAGE, "check: the input ended before every point was taken; the check was not finished");
            return;
        }
    }
    CheckRun& run = m_session.Check();
    // The first choice covers the reference and meter questions; the three tests after it replace
    // the prompt for the others. A new kind of question needs its own line here, or it would
    // repeat the meter prompt.
    if (read == LineRead::TooLong) {
        std::string prompt = m_checkInput == CheckInput::Reference ? CheckReferencePrompt(run) : CheckMeterPrompt(run);
        if (m_checkInput == CheckInput::OffTarget) prompt = CheckOffTargetPrompt(run);
        if (m_checkInput == CheckInput::AfterPoint) prompt = CheckAfterPointPrompt();
        if (m_checkInput == CheckInput::Retake) prompt = CheckRetakePrompt(run);
        m_console.err << "the line is longer than " << MAX_TYPED_LINE << " characters, refused; " << prompt
                      << std::flush;
        return;
    }
    double value = 0.0;
    if (m_checkInput == CheckInput::OffTarget) {
        TakeOffTargetAnswer(line);
        return;
    }
    if (m_checkInput == CheckInput::AfterPoint) {
        TakeAfterPointAnswer(line);
        return;
    }
    if (m_checkInput == CheckInput::Retake) {
        TakeRetakeAnswer(line);
        return;
    }
    if (m_checkInput == CheckInput::Reference) {
        // A blank line is a valid answer, passed on as no value and not as 0. A typed number must
        // also lie within the window around the target before it is stored.
        if (BlankLine(line)) {
            run.SetReference(std::nullopt);
        } else if (!ParseTypedNumber(line, &value)) {
            m_console.err << "not a number" << DecimalMarkHint(line) << "; " << CheckReferencePrompt(run) << std::flush;
            return;
        } else if (!run.ReferenceWithinWindow(value)) {
            m_console.err << CheckReferenceOffText(run, value) << "; " << CheckReferencePrompt(run) << std::flush;
            return;
        } else {
            run.SetReference(value);
        }
        // With an external meter the point needs two answers, so it is not armed yet; the next
        // line typed is taken as the meter current.
        if (run.Plan().meter) {
            m_checkInput = CheckInput::Meter;
            m_console.err << CheckMeterPrompt(run) << std::flush;
            return;
        }
    } else {
        // Only the meter question is left at this point, since the other kinds have returned
        // above. A blank line gets no special meaning here, unlike for the reference.
        if (!ParseTypedNumber(line, &value)) {
            m_console.err << "not a number" << DecimalMarkHint(line) << "; " << CheckMeterPrompt(run) << std::flush;
            return;
        }
        if (value < CHECK_METER_MIN_MA || value > CHECK_METER_MAX_MA) {
            m_console.err << "the meter current " << CheckPlanNumberText(value) << " mA is outside "
                          << CheckPlanNumberText(CHECK_METER_MIN_MA) << " to "
                          << CheckPlanNumberText(CHECK_METER_MAX_MA) << " mA; " << CheckMeterPrompt(run) << std::flush;
            return;
        }
        run.SetMeterCurrent(value);
    }
    // Reached only when all the values the point needs are stored. Clearing the question stops the
    // polling and lets the live line be drawn again.
    m_checkInput = CheckInput::None;
    run.ArmPoint();
}

// Turns each step of the run into output and the next action. Taken points, the end of the run and
// an off-target stop are handled in their cases and return; other steps fall through to poll the
// typed input and refresh the live line.
void CliSession::OnCheckStep(const CheckStep& step) {
    CheckRun& run = m_session.Check();
    switch (step.kind) {
        case CheckStepKind::PointTaken:
        case CheckStepKind::AllTaken: {
            // The live line has no line end, so it is erased first (back to column one, clear to
            // the end); otherwise the result would land on top of its remains.
            if (m_liveShown) m_console.err << "\r\x1b[K" << std::flush;
            m_liveShown = false;
            const auto& result = run.Results()[static_cast<std::size_t>(step.point)];
            if (result) m_console.out << CheckPointLine(run, step.point, *result) << "\n" << std::flush;
            // Typed by hand, a point may be taken again at once (a mistyped
            // reference, the gauge in the wrong place), or later from the list.
            if (m_pointsRows.empty()) {
                m_pointJustTaken = step.point;
                m_checkInput = CheckInput::AfterPoint;
                m_console.err << CheckAfterPointPrompt() << std::flush;
                return;
            }
            if (step.kind == CheckStepKind::AllTaken) {
                EndCheck();
                return;
            }
            PreparePoint();
            return;
        }
        case CheckStepKind::Ended:
            if (m_liveShown) m_console.err << "\r\x1b[K" << std::flush;
            m_liveShown = false;
            if (step.end == CheckEnd::UnitSilent)
                Finish(EXIT_NO_ANSWER, "the unit fell silent; the check was not finished");
            else if (step.end == CheckEnd::PointNotReached)
                Finish(EXIT_NOT_REACHED,
                       "check: " + CheckNotReachedText(run) + "; the check was not finished, nothing was recorded");
            else
                Finish(EXIT_LINE_LOST, "the check was ended; it was not finished");
            return;
        case CheckStepKind::OffTarget:
            if (m_liveShown) m_console.err << "\r\x1b[K";
            m_liveShown = false;
            m_checkInput = CheckInput::OffTarget;
            m_console.err << CheckOffTargetPrompt(run) << std::flush;
            return;
        default:
            break;
    }
    TakeCheckInput();
    // The answer just taken may have ended the check or opened another question, so both are
    // tested afresh. Drawing the live line while a question is open would wipe out its prompt.
    if (m_phase == CliPhase::Checking && m_checkInput == CheckInput::None) ShowLive();
}

void CliSession::TakeOffTargetAnswer(const std::string& line) {
    CheckRun& run = m_session.Check();
    const std::size_t first = line.find_first_not_of(" \t");
    const std::string word = first == std::string::npos ? ""
                                                        : line.substr(first, line.find_last_not_of(" \t") - first + 1);
    if (word == "t" || word == "T") {
        m_checkInput = CheckInput::None;
        // Taking the point yields a step, which goes through OnCheckStep so that it is printed and
        // followed up like any other. m_checkInput is cleared before the call because OnCheckStep
        // may set the next question, which a later clear would lose.
        OnCheckStep(run.AnswerOffTarget(OffTargetAnswer::Take));
    } else if (word == "r" || word == "R") {
        run.AnswerOffTarget(OffTargetAnswer::TypeReference);
        m_checkInput = CheckInput::Reference;
        m_console.err << CheckReferencePrompt(run) << std::flush;
    } else if (word.empty()) {
        m_checkInput = CheckInput::None;
        run.AnswerOffTarget(OffTargetAnswer::Wait);
    } else {
        m_console.err << "type t, r or nothing; " << CheckOffTargetPrompt(run) << std::flush;
    }
}

namespace {

// Strips blanks and tabs at both ends, so "  r " gives "r". A line of nothing else gives an empty
// string; without that test substr would be called with npos and throw.
std::string Trimmed(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void CliSession::TakeAfterPointAnswer(const std::string& line) {
    CheckRun& run = m_session.Check();
    const std::string word = Trimmed(line);
    if (word == "r" || word == "R") {
        m_checkInput = CheckInput::None;
        // PreparePoint works on the run's current point, so the retake has to be requested before
        // it is called.
        run.Retake(m_pointJustTaken);
        PreparePoint();
    } else if (word.empty()) {
        m_checkInput = CheckInput::None;
        // A blank answer moves on to the next point, or to the list of points to retake once all
        // are taken. The check is not closed here; that waits for the answer to AskRetake.
        if (run.State() == CheckRunState::AllTaken)
            AskRetake();
        else
            PreparePoint();
    } else {
        m_console.err << "type r or nothing; " << CheckAfterPointPrompt() << std::flush;
    }
}

void CliSession::AskRetake() {
    m_checkInput = CheckInput::Retake;
    m_console.err << CheckRetakePrompt(m_session.Check()) << std::flush;
}

void CliSession::TakeRetakeAnswer(const std::string& line) {
    CheckRun& run = m_session.Check();
    const std::string word = Trimmed(line);
    double number = 0.0;
    const int count = static_cast<int>(run.Targets().size());
    if (word.empty()) {
        m_checkInput = CheckInput::None;
        EndCheck();
    } else if (ParseWholeNumber(word, &number) && number >= 1 && number <= count && number == std::floor(number)) {
        m_checkInput = CheckInput::None;
        run.Retake(static_cast<int>(number) - 1);
        PreparePoint();
    } else {
        m_console.err << "type a point's number from 1 to " << count << ", or nothing; " << CheckRetakePrompt(run)
                      << std::flush;
    }
}

void CliSession::ShowLive() {
    // Only a terminal gets the live line: a log file would fill with it.
    if (!m_console.errTerminal) return;
    // Counts calls and draws on every 20th.
    if (++m_liveTicks < LIVE_TICKS) return;
    m_liveTicks = 0;
    m_console.err << "\r\x1b[K" << CheckLiveLine(m_session.Check()) << std::flush;
    m_liveShown = true;
}

// Closes the run and reports it. The exit status tells the outcomes apart: a pass, a failed or
// incomplete check, or a record that could not be written, which takes precedence over the
// verdict.
void CliSession::EndCheck() {
    const std::optional<CheckRecord> record = m_session.FinishCheck();
    if (!record) {
        Finish(EXIT_CHECK_FAILED, "check: not every point was taken");
        return;
    }
    const std::string verdict = CheckVerdictLine(*record);
    if (m_options.outputGiven) {
        std::string error;
        // The wait gets the time-out and a way to see a stop request while writing.
        // m_stopRequested is tested before it is called, so leaving it unset means no stop.
        const StreamWait wait = CliStreamWait(m_console.err, m_options.outputFile, m_options.timeoutSeconds,
                                              [this] { return m_stopRequested && m_stopRequested(); });
        if (!m_output.Write(CheckFileText(*record), &error, wait)) {
            // The measurement is complete even though the file is not, so the verdict is still
            // printed before the write error is reported.
            m_console.out << verdict << "\n";
            Finish(EXIT_FILE, "cannot write " + m_options.outputFile + (error.empty() ? "" : ": " + error) +
                                  "; the check was logged but not saved");
            return;
        }
        // Logged only once the write has succeeded. The absolute path keeps the entry meaningful
        // whatever folder the command was run from.
        m_session.Log(m_session.Event(SessionEventKind::FileSaved)
                          .Text("path", AbsolutePath(m_options.outputFile))
                          .Text("document", "check"));
    }
    if (record->passes) {
        Finish(EXIT_OK, verdict);
    } else {
        m_console.out << verdict << "\n";
        Finish(EXIT_CHECK_FAILED);
    }
}
