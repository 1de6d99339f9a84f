#pragma once
// Whether the Check command may start a measured check now. A check is taken
// against the parameters the unit holds (what the last Read found, or what a
// write since left in it), so a form holding changes the unit does not hold is
// said first, with Write offered: then the check waits for that write to be
// read back and verified, and starts only if it was.

#include <string>

#include "model/unit/CalParams.h"
#include "model/form/FormBinding.h"

class UnitSession;
struct UnitStep;

inline constexpr char MSG_CHECK_NEEDS_READ[] =
    "A Read is needed first:\nthe check is taken against the parameters the unit holds.";
inline constexpr char MSG_CHECK_BUSY[] = "The unit is busy with a transfer; start the check when it has ended.";
inline constexpr char ASK_CHECK_WRITE_FIRST[] =
    "The form holds changes that were not written to the unit.\n"
    "The check is taken against what the unit holds.\n\n"
    "Yes: write the form first, then check.\n"
    "No: check the unit as it is.";
inline constexpr char MSG_CHECK_WRITE_NOT_VERIFIED[] =
    "The check was not started: the write was not read back as written.";

enum class CheckLaunchStep {
    Refused,        // Message() says why
    AskWriteFirst,  // the form holds unwritten changes: ASK_CHECK_WRITE_FIRST
    Start,          // take the check now
};

enum class WriteFirstAnswer { WriteFirst, AsItIs, Cancel };

// What an answer to the write-first question leads to.
enum class CheckLaunchAction {
    RequestWrite,  // write the form; then WriteRequested() and feed the steps
    Start,
    Nothing,
};

// While the write asked for first is on its way.
enum class AwaitedWrite {
    None,      // no write awaited
    Waiting,   // not read back yet
    Verified,  // start the check now
    Failed,    // given up, or read back otherwise: MSG_CHECK_WRITE_NOT_VERIFIED
};

class CheckLaunch {
public:
    // The Check command: may a check start, and must the write be offered first?
    // `form` and `working` are what the window shows (the table in `working`).
    CheckLaunchStep Decide(const UnitSession& session, const FormModel& form, const CalParams& working);
    // Why the last Decide refused; empty otherwise.
    const std::string& Message() const { return m_message; }

    CheckLaunchAction Answer(WriteFirstAnswer answer) const;

    // The write asked for first was requested: the check waits for its end.
    void WriteRequested() { m_awaiting = true; }
    // Fed every session step while a write is awaited; Verified and Failed are
    // said once, after which nothing is awaited.
    AwaitedWrite OnStep(const UnitStep& step, const UnitSession& session);
    // The link was given up (another port, the window closing): the write's check
    // ends unread, and no check follows it.
    void OnLinkDropped() { m_awaiting = false; }
    bool AwaitingWrite() const { return m_awaiting; }

private:
    std::string m_message;
    bool m_awaiting = false;
};
