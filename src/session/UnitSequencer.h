#pragma once
// The unit's own sequence over the link, for the window and vornel-cli alike:
// one step per 10 ms tick. It polls and identifies the unit, shows its live
// values, ends a current override it finds, and runs the transfers the unit
// commands request through the link's request slot. Each step returns what it ended (StepOutcome): the
// step's record is its only way out. No toolkit here.

#include <cstdint>
#include <string>

#include "session/SharedLink.h"
#include "session/UnitCopy.h"
#include "session/StepOutcome.h"
#include "model/unit/LiveData.h"
#include "model/unit/CalParams.h"

// One zero-offset shift, in tenths of a degree (0..3599): what Zero asked
// for, what the unit held, and what is written.
struct ZeroRun {
    uint16_t shift = 0;    // from the live position to the chosen angle
    uint16_t found = 0;    // the offset the unit held (none reads as 0)
    uint16_t toWrite = 0;  // `found` moved on by `shift`: the offset the write sends
};

// The texts a session's callers show of the link (the window copies them into
// its widgets), and the live values they were made from.
struct ShownTexts {
    std::string status;      // Status field
    std::string fwVersion;   // FW Ver field
    std::string pointerPos;  // Pointer pos field
    std::string gauge;       // gauge reading field
    std::string output;      // Output field, mA
    int progress = 0;        // progress bar, 0..100
    LiveData live;           // the live values as last shown
};

// What the sequencer is doing; whether a tick sends or collects the reply is
// the exchange's (FrameExchange::AwaitingReply).
enum class SequencerState {
    Poll,        // the status poll, and where requests are taken up
    Ident,       // the identification after the unit came (back) online
    Override,    // ending a current override the unit was found in
    ReadZero,    // Zero: the offset the unit holds
    WriteZero,   // Zero: the offset moved on by the shift
    WritePages,  // a write or factory reset, page by page (Page())
    ReadPages,   // a read or read-back, page by page (Page())
};
constexpr int TRANSFER_PAGES = LAST_PAGE - FIRST_PAGE + 1;  // 14

struct UnitSequencerOptions {
    // The window drops a zero-offset write that fails (its request was cleared
    // when the sum was made). A caller that must end with the offset written
    // repeats the write of the same sum instead; reading and shifting again
    // would shift twice.
    bool repeatFailedZeroWrite = false;
    // Restarts of one run in a row without completing before it is given up.
    int maxRestarts = DEFAULT_MAX_RESTARTS;
};

class UnitSequencer {
public:
    // `unit` is the session's copy of the unit the replies go into; `shown`
    // what the steps' texts go into; `working` the caller's working record (a
    // Read ends in it); `zero` the zero-offset shift Zero asked for.
    UnitSequencer(SharedLink& link, UnitCopy& unit, ShownTexts& shown, CalParams& working, ZeroRun& zero,
                  UnitSequencerOptions options = {});

    // One timer tick; returns what it ended. While the link is being handed
    // back by a window, the tick finishes that window's frame instead
    // (LinkHandover). Nothing while the port is closed.
    StepOutcome Step();
    // Close, open COMn, and on success reset to polling with
    // status "Offline" (a run under way is dropped). On failure the status reads
    // "COM Error" and the link's state, request and sync flag are kept; the
    // caller shows the message and the changed texts. `lost`, after a step
    // that lost the line, is that step's outcome: the run the reconnection
    // cuts is named in it (runAbandoned).
    bool Connect(ComNumber number, StepOutcome* lost = nullptr);
    // Pointer position, gauge, output and status texts from the shown live values.
    void ShowLiveData();

    SequencerState State() const { return m_state; }
    // The page a page run is at, from 0.
    int Page() const { return m_page; }
    // The run under way (taken from the request slot), or None while polling.
    RunKind Run() const { return m_run; }
    // No good status reply since Connect or since the link last went offline.
    bool Offline() const { return m_offline; }
    const UnitSequencerOptions& Options() const { return m_options; }
    // The faults and restarts of the run under way (or about to start again);
    // all zero once it completes, is abandoned or given up.
    const RunFaults& Faults() const { return m_faults; }

private:
    void TransmitStep(StepOutcome& outcome);
    void StepHandover(StepOutcome& outcome);
    void ReceiveStep(StepOutcome& outcome);
    void GoOffline(StepOutcome& outcome);
    void OnGoodReply(StepOutcome& outcome);
    void PortLost(const char* text, StepOutcome& outcome);
    // The run a request in the slot stands for.
    RunKind RunOfRequest(LinkRequest request) const;
    // Takes up the request in the slot: its first state, its frame built on the next tick.
    void TakeRequest(LinkRequest request);
    // The command number of the frame the state sends.
    int CommandSent() const;
    void FinishRun(RunKind kind, StepOutcome& outcome);
    // The run cannot go on: its faults are forgotten.
    void AbandonRun(RunKind kind, StepOutcome& outcome);
    // Counts a spoiled reply against the run under way.
    void CountFault(ReplyVerdict verdict);
    // The runs window commands request: zero offset and pages (TransferRuns.cpp).
    void TransferTransmit(StepOutcome& outcome);
    void TransferReceive(StepOutcome& outcome);
    // The last page of a read or write is in: the
    // link is in step again and polls, and the run is over.
    void EndPageRun(RunKind kind, StepOutcome& outcome);

    DevLink& m_link;
    FrameExchange& m_exchange;
    LinkSchedule& m_schedule;
    LinkHandover& m_handover;
    UnitCopy& m_unit;
    ShownTexts& m_shown;
    CalParams& m_working;
    ZeroRun& m_zero;
    UnitSequencerOptions m_options;
    SequencerState m_state = SequencerState::Poll;
    int m_page = 0;
    // The handover's turn this sequencer last stepped in: a newer one gave the link back.
    int m_turn = 0;
    RunKind m_run = RunKind::None;
    bool m_offline = true;
    RunFaults m_faults;
};
