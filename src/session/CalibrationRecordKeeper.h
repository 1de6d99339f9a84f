#pragma once
// The window's calibration record, decided without the window. Fed every main
// sequencer step, it keeps what the first Read of a unit found (as found), has
// every write and factory reset read back and compared with what was sent, and
// keeps what the unit was left holding (as left). The window only shows what it
// answers.

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/LinkSchedule.h"
#include "session/UnitCopy.h"
#include "session/UnitSequencer.h"
#include "session/ReadBack.h"
#include "session/RecordContents.h"
#include "session/StepOutcome.h"
#include "model/record/AsFound.h"
#include "model/record/CalRecordInfo.h"
#include "model/check/CheckRecord.h"
#include "model/form/FormBinding.h"

inline constexpr char NOTE_UNWRITTEN_CHANGES[] =
    "The form holds changes that were not written to the unit; they are not part of this record.";

// What a step changed in the record.
struct RecordStep {
    bool resultCleared = false;      // a transfer started: the last write's result no longer describes the unit
    bool asFoundTaken = false;       // the first Read of a unit: a new as-found record, which the field marks follow
    bool readBackRequested = false;  // a write finished; its pages are read back next
    // (a write finished without a read-back ends its check in the same step: writeChecked)
    bool writeChecked = false;  // a write's check ended: LastWrite() says which and how
};

// Seconds since the epoch; tests pass their own.
using ClockSeconds = std::function<std::time_t()>;

class CalibrationRecordKeeper {
public:
    explicit CalibrationRecordKeeper(ClockSeconds clock = [] { return std::time(nullptr); });

    // The port as the record names it ("COM1"), for the records that follow.
    void SetPort(const std::string& port) { m_port = port; }
    const std::string& Port() const { return m_port; }
    // Whether a finished write is read back and compared (the default). Without,
    // its check ends as soon as it is written, "not read back".
    void SetReadBack(bool readBack) { m_readBack = readBack; }
    // Whether a finished Read is taken as the as-found record (the default). Off
    // while Reads only name the unit or fetch its table: a write that follows
    // then names no changed fields.
    void SetReadsAsFound(bool asFound) { m_readsAsFound = asFound; }

    // The outcome of one unit sequencer step, with the texts, the working
    // record and the unit copy as the step left them. A finished write asks the
    // link for its read-back.
    RecordStep OnStep(const StepOutcome& outcome, const ShownTexts& shown, const CalParams& working,
                      LinkSchedule& schedule, const UnitCopy& unit);
    // The link is given up (another port chosen) while a write waits for its
    // read-back: that check ends unread. Nothing otherwise.
    RecordStep OnLinkDropped();

    // What the unit held when the first Read of it took it, before anything was
    // written; none before a Read. A later Read of the same unit (type and serial
    // number) keeps it and becomes the as-left set; one of another unit starts a
    // new record.
    const std::optional<AsFoundRecord>& AsFound() const { return m_asFound; }
    // What the unit was left holding since the as-found Read: the pages read back
    // after the last write or factory reset, what was sent while unchecked, or
    // what a later Read found; none while it holds what it was found with.
    const std::optional<CalParams>& AsLeft() const { return m_asLeft; }
    AsLeftSource AsLeftFrom() const { return m_asLeft ? m_asLeftSource : AsLeftSource::NothingWritten; }
    // What the status area says of the last write; None before one, while it is
    // being read back, and once another transfer starts.
    WriteCheck Result() const { return m_result; }
    // The last write whose check ended (kind None before one).
    const CheckedWrite& LastWrite() const { return m_last; }
    // A write is done and its read-back has not ended yet.
    bool AwaitingReadBack() const { return m_awaitingReadBack; }

    // A measured check taken in the session: the latest of its stage (as found,
    // as left) is kept for the record. A Read that finds another unit (type or
    // serial number not the last as-found record's) drops the checks kept.
    void KeepCheck(const CheckRecord& check);
    const CheckRecords& Checks() const { return m_checks; }

    // The record as it stands now, none before a Read. `form` and `working` are
    // what the window shows: a change in them that the unit does not hold is
    // noted, never recorded as left. `firmware` as identified now.
    std::optional<CalRecordInfo> RecordInfo(const FormModel& form, const CalParams& working,
                                            const std::string& firmware, const std::string& toolVersion,
                                            const RecordIssuer& issuer = {}) const;

private:
    void OnReadDone(const ShownTexts& shown, const CalParams& working, RecordStep& step);
    void OnWriteDone(RunKind kind, LinkSchedule& schedule, const UnitCopy& unit, RecordStep& step);
    void OnReadBackDone(const UnitCopy& unit, RecordStep& step);
    void EndUnread(RecordStep& step);

    ClockSeconds m_clock;
    std::string m_port;
    std::optional<AsFoundRecord> m_asFound;
    std::optional<CalParams> m_asLeft;
    AsLeftSource m_asLeftSource = AsLeftSource::NothingWritten;
    std::vector<FieldDifference> m_asLeftDifferences;  // read-back differences of that write
    std::string m_asLeftAt;
    CheckRecords m_checks;
    WriteCheck m_result = WriteCheck::None;
    CheckedWrite m_pending;  // the write being read back
    CheckedWrite m_last;
    bool m_awaitingReadBack = false;
    bool m_readBack = true;
    bool m_readsAsFound = true;
};
