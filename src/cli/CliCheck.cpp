// vornel-cli check: the part of the command session that takes a measured
// check once the unit's table is in (CliSession.h).

#include "cli/CheckLines.h"
#include "cli/CliExit.h"
#include "cli/CliSession.h"
#include "cli/CliOutput.h"
#include "cli/TypedAnswer.h"
#include "files/AbsolutePath.h"
#include "files/CheckFile.h"
#include "files/FileAccess.h"
#include "model/NumericText.h"

namespace {

// Ticks between two draws of the live line: often enough to follow the pointer.
constexpr int LIVE_TICKS = 20;

}  // namespace

int CliSession::LoadPointsFile() {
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
        if (m_options.checkPlan.meter && !m_pointsRows.front().meter) {
            Finish(EXIT_FILE, m_options.pointsFile + ": refused, --meter needs the meter's current in a third column");
            return m_exit;
        }
        m_options.checkPlan.points.clear();
        for (const PointsRow& row : m_pointsRows) m_options.checkPlan.points.push_back(row.target);
    }
    // What is wrong with the plan whatever the unit's table is, is said before
    // the port is opened; targets in gauge units wait for the table.
    const PlanCheck plan = ValidatePlanAlone(m_options.checkPlan);
    if (plan.error == PlanError::None) return EXIT_OK;
    std::string says = plan.message;
    if (!says.empty() && says.back() == '.') says.pop_back();
    const std::size_t row = static_cast<std::size_t>(plan.point);
    if (!m_pointsRows.empty() && plan.point >= 0 && row < m_pointsRows.size()) {
        Finish(EXIT_FILE, m_options.pointsFile + ": refused, line " + std::to_string(m_pointsRows[row].line) + ": " +
                              says + "; nothing was sent");
    } else {
        Finish(EXIT_USAGE, "check: " + says + "; nothing was sent");
    }
    return m_exit;
}

void CliSession::StartCheckRun() {
    m_run = RunKind::None;
    // --timeout bounds the silence a check rides through, as it bounds the first answer.
    m_session.Check().SetSilenceMs(static_cast<int64_t>(m_options.timeoutSeconds * 1000.0));
    const PlanCheck plan = m_session.StartCheck(m_options.checkPlan, m_options.checkStage);
    if (plan.error != PlanError::None) {
        Finish(EXIT_USAGE, "check: " + plan.message);
        return;
    }
    if (m_pointsRows.empty() && m_console.input == nullptr) {
        Finish(EXIT_USAGE, "check: no input to type the references on; give --points-file FILE");
        return;
    }
    const CheckRun& run = m_session.Check();
    char conditions[200];
    std::snprintf(conditions, sizeof conditions,
                  "check %s: %d points, tolerance +-%g %% of the span (reading), +-%g %% of the current span, "
                  "%s, steady within %g %% for %g s",
                  CheckStageName(run.Stage()), static_cast<int>(run.Targets().size()), run.Plan().readingTolerance,
                  run.Plan().currentTolerance, run.Plan().meter ? "current on an external meter" : "reported current",
                  run.Plan().settleBand, run.Plan().settleMs / 1000.0);
    m_said << conditions << "\n" << std::flush;
    m_phase = CliPhase::Checking;
    PreparePoint();
}

void CliSession::PreparePoint() {
    CheckRun& run = m_session.Check();
    const int index = run.Current();
    if (index < 0) return;
    m_liveTicks = LIVE_TICKS;
    if (!m_pointsRows.empty()) {
        // The way back down uses the line of the same point on the way up.
        const int rows = static_cast<int>(m_pointsRows.size());
        const int row = index < rows ? index : 2 * rows - 2 - index;
        const PointsRow& values = m_pointsRows[static_cast<std::size_t>(row)];
        run.SetReference(values.reference);
        if (run.Plan().meter) run.SetMeterCurrent(values.meter);
        run.Take();
        return;
    }
    m_checkInput = CheckInput::Reference;
    m_console.err << CheckReferencePrompt(run) << std::flush;
}

void CliSession::TakeCheckInput() {
    if (m_checkInput == CheckInput::None || m_console.input == nullptr) return;
    std::string line;
    const LineRead read = m_console.input->Poll(&line);
    if (read == LineRead::Nothing) return;
    if (read == LineRead::Ended) {
        m_session.CancelCheck(CheckEnd::InputEnded);
        Finish(EXIT_USAGE, "check: the input ended before every point was taken; the check was not finished");
        return;
    }
    CheckRun& run = m_session.Check();
    if (read == LineRead::TooLong) {
        m_console.err << "the line is longer than " << MAX_TYPED_LINE << " characters, refused; "
                      << (m_checkInput == CheckInput::Reference ? CheckReferencePrompt(run) : CheckMeterPrompt(run))
                      << std::flush;
        return;
    }
    double value = 0.0;
    if (m_checkInput == CheckInput::Reference) {
        if (BlankLine(line)) {
            run.SetReference(std::nullopt);
        } else if (ParseTypedNumber(line, &value)) {
            run.SetReference(value);
        } else {
            m_console.err << "not a number" << DecimalMarkHint(line) << "; " << CheckReferencePrompt(run) << std::flush;
            return;
        }
        if (run.Plan().meter) {
            m_checkInput = CheckInput::Meter;
            m_console.err << CheckMeterPrompt(run) << std::flush;
            return;
        }
    } else {
        if (!ParseTypedNumber(line, &value)) {
            m_console.err << "not a number" << DecimalMarkHint(line) << "; " << CheckMeterPrompt(run) << std::flush;
            return;
        }
        run.SetMeterCurrent(value);
    }
    m_checkInput = CheckInput::None;
    run.Take();
}

void CliSession::OnCheckStep(const CheckStep& step) {
    CheckRun& run = m_session.Check();
    switch (step.kind) {
        case CheckStepKind::PointTaken:
        case CheckStepKind::AllTaken: {
            if (m_liveShown) m_console.err << "\r\x1b[K" << std::flush;
            m_liveShown = false;
            const auto& result = run.Results()[static_cast<std::size_t>(step.point)];
            if (result) m_console.out << CheckPointLine(run, step.point, *result) << "\n" << std::flush;
            if (step.kind == CheckStepKind::AllTaken) {
                EndCheck();
                return;
            }
            PreparePoint();
            return;
        }
        case CheckStepKind::Ended:
            if (step.end == CheckEnd::UnitSilent)
                Finish(EXIT_NO_ANSWER, "the unit fell silent; the check was not finished");
            else
                Finish(EXIT_LINE_LOST, "the check was ended; it was not finished");
            return;
        default:
            break;
    }
    TakeCheckInput();
    if (m_phase == CliPhase::Checking && m_checkInput == CheckInput::None) ShowLive();
}

void CliSession::ShowLive() {
    // Only a terminal gets the live line: a log file would fill with it.
    if (!m_console.errTerminal) return;
    if (++m_liveTicks < LIVE_TICKS) return;
    m_liveTicks = 0;
    m_console.err << "\r\x1b[K" << CheckLiveLine(m_session.Check()) << std::flush;
    m_liveShown = true;
}

void CliSession::EndCheck() {
    const std::optional<CheckRecord> record = m_session.FinishCheck();
    if (!record) {
        Finish(EXIT_CHECK_FAILED, "check: not every point was taken");
        return;
    }
    const std::string verdict = CheckVerdictLine(*record);
    if (m_options.outputGiven) {
        std::string error;
        const StreamWait wait = CliStreamWait(m_console.err, m_options.outputFile, m_options.timeoutSeconds,
                                              [this] { return m_stopRequested && m_stopRequested(); });
        if (!m_output.Write(CheckFileText(*record), &error, wait)) {
            m_console.out << verdict << "\n";
            Finish(EXIT_FILE, "cannot write " + m_options.outputFile + (error.empty() ? "" : ": " + error) +
                                  "; the check was logged but not saved");
            return;
        }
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
