#pragma once
// What one step of the main sequencer ended. The window and vornel-cli act on
// these instead of inferring events from the sequencer's states and texts.

#include "session/RunFaults.h"
#include "session/RunKind.h"

// How the channel judged the reply collected in a step.
enum class ReplyVerdict {
    None,  // no reply was judged in this step
    Good,
    Bad,  // the unit's status line was not good
    Garbled,
    TimedOut,  // no complete reply within the receive time-out
    CutShort,  // judged good, but without all the data a transfer needs
};

struct StepOutcome {
    ReplyVerdict reply = ReplyVerdict::None;
    int replyTo = -1;                       // command type of the frame the judged reply answered
    int replyPage = -1;                     // its memory page for page reads and writes
    bool statusPolled = false;              // a good status reply was decoded: the live values are fresh
    bool identified = false;                // a good identification reply was decoded
    bool wentOffline = false;               // "Offline": a reply was bad, garbled, cut short or missing
    bool cameOnline = false;                // the first good status reply since Connect or going offline
    RunKind runStarted = RunKind::None;     // a request was taken up (also again after a restart)
    RunKind runFinished = RunKind::None;    // a run completed its last state
    RunKind runRestarting = RunKind::None;  // went offline in a run that starts again on the next tick
    RunKind runAbandoned = RunKind::None;   // a run ended unfinished and will not be repeated
    // With runAbandoned: the run was given up after too many restarts; its
    // request is cleared and polling goes on. `faults` says what it met.
    RunKind runGivenUp = RunKind::None;
    RunFaults faults;
    // A request left for a run had not started when the line went quiet: it is
    // dropped, not kept to run later for whichever unit answers then.
    RunKind requestDropped = RunKind::None;
    // The port failed: closed; whoever steps the session shows `portError` and
    // may connect again (the window does, vornel-cli ends the command).
    bool lineLost = false;
    const char* portError = nullptr;  // "COM port error" / "COM Port Error" with lineLost
    // What is shown changed (status, texts, progress, live values): show them again.
    bool shown = false;
    // The working record changed (a read, a completed write): load it into the form.
    bool loadForm = false;
};
