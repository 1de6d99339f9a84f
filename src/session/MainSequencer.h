#pragma once
// The main window's link sequencer: one step per 10 ms tick. It polls and
// identifies the unit, shows its live values, ends a current override it
// finds, and runs the transfers that window commands request through the
// link's m_nPending. Each step returns what it ended (MainStepOutcome). No
// toolkit here: the window implements SequencerHost.

#include <cstdint>
#include <string>

#include "link/DevLink.h"
#include "session/StepOutcome.h"
#include "model/LiveData.h"
#include "model/CalParams.h"

// What the main window owns and shows; the window copies it into its widgets.
struct MainLinkState {
    std::string status;      // Status field
    std::string fwVersion;   // FW Ver field
    std::string pointerPos;  // Pointer pos field
    std::string gauge;       // gauge reading field
    std::string output;      // Output field, mA
    int progress = 0;        // progress bar, 0..100
    LiveData live;           // the window's copy of the live values
    CalParams params{};      // the window's working record
    int16_t zeroShift = 0;   // angle prepared by Zero, then the offset to write
    uint16_t zeroOffsetFound = 0;  // the offset the zero run read from the unit (none reads as 0)
};

class SequencerHost {
public:
    virtual ~SequencerHost() = default;
    virtual void BeginUpdate() = 0;  // take typed text into the window state
    virtual void EndUpdate() = 0;    // show the state's texts and progress
    virtual void LoadForm() = 0;     // show state.params in the form
    // Modal error box ("COM port error" / "COM Port Error").
    virtual void ShowPortError(const std::string& text) = 0;
    // The window's own Connect (which may call MainSequencer::Connect and report failure).
    virtual void Reconnect() = 0;
};

// Sequencer states (transmit states are even; the reply state is one above). A
// transmit state is the number of the command it sends.
constexpr int STATE_IDLE = CMD_STATUS;
constexpr int STATE_IDENT = CMD_IDENT;
constexpr int STATE_OVERRIDE = CMD_WRITE_OVERRIDE;
constexpr int STATE_WRITE_ZERO = CMD_WRITE_ZERO;
constexpr int STATE_READ_ZERO = CMD_READ_ZERO;
constexpr int STATE_WRITE_FIRST = CMD_WRITE_PAGE;
constexpr int STATE_WRITE_LAST = 91;
constexpr int STATE_READ_FIRST = CMD_READ_PAGE;
constexpr int STATE_READ_LAST = 155;
constexpr int TRANSFER_PAGES = LAST_PAGE - FIRST_PAGE + 1;  // 14

struct MainSequencerOptions {
    // The window drops a zero-offset write that fails (its request was cleared
    // when the sum was made). A caller that must end with the offset written
    // repeats the write of the same sum instead; reading and shifting again
    // would shift twice.
    bool repeatFailedZeroWrite = false;
    // Restarts of one run in a row without completing before it is given up.
    int maxRestarts = DEFAULT_MAX_RESTARTS;
};

class MainSequencer {
public:
    MainSequencer(CDevLink& link, MainLinkState& state, SequencerHost& host, MainSequencerOptions options = {});

    // One timer tick; returns what it ended. A nested call (a tick while a
    // message box of this step is open) does nothing and ends nothing. While
    // the link is being handed back by a window, the tick finishes that
    // window's frame instead (LinkHandover).
    MainStepOutcome Step();
    // Close, open COMn, and on success reset to polling with
    // status "Offline" (a run under way is dropped). On failure the status reads
    // "COM Error" and the link's state, request and sync flag are kept; the
    // caller shows the message.
    bool Connect(ComNumber number);
    // Pointer position, gauge, output and status texts from state.live.
    void ShowLiveData();

    // The run under way (taken from the request slot), or None while polling.
    RunKind Run() const { return m_run; }
    // No good status reply since Connect or since the link last went offline.
    bool Offline() const { return m_bOffline; }
    const MainSequencerOptions& Options() const { return m_options; }
    // The faults and restarts of the run under way (or about to start again);
    // all zero once it completes, is abandoned or given up.
    const RunFaults& Faults() const { return m_faults; }

private:
    void TransmitStep(MainStepOutcome& outcome);
    void StepHandover(MainStepOutcome& outcome);
    void ReceiveStep(MainStepOutcome& outcome);
    void GoOffline(MainStepOutcome& outcome);
    void OnGoodReply(MainStepOutcome& outcome);
    void PortLost(const char* text, MainStepOutcome& outcome);
    // The run a request in the slot stands for.
    RunKind RunOfRequest(int pending) const;
    void FinishRun(RunKind kind, MainStepOutcome& outcome);
    // The run cannot go on: its faults are forgotten.
    void AbandonRun(RunKind kind, MainStepOutcome& outcome);
    // Counts a spoiled reply against the run under way.
    void CountFault(ReplyVerdict verdict);
    // Transfers: zero offset and pages.
    void TransferTransmit();
    void TransferReceive(MainStepOutcome& outcome);

    CDevLink& m_link;
    MainLinkState& m_state;
    SequencerHost& m_host;
    MainSequencerOptions m_options;
    bool m_bInStep = false;
    RunKind m_run = RunKind::None;
    bool m_bOffline = true;
    RunFaults m_faults;
};

bool IsTransferTransmitState(int state);
bool IsTransferReceiveState(int state);
