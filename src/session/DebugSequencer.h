#pragma once
// The sensor debug window's own sequence over the shared link while the main
// timer is stopped: the two debug blocks, one log line a cycle, and between
// cycles the trim, zero-offset and override requests the window leaves in the
// link's request slot. One step per 10 ms tick; no toolkit.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "session/SharedLink.h"
#include "session/UnitCopy.h"
#include "model/unit/TrimMath.h"

// A clock in units of 100 ns; only differences matter.
using Clock100ns = std::function<uint64_t()>;
// A monotonic clock in 100 ns units, so a change of the wall clock cannot
// make the log's time column jump.
uint64_t MonotonicTime100ns();

// The unit acknowledged a zero offset written from the debug window.
struct ZeroOffsetWrite {
    uint16_t newOffset = 0;             // 0.1 deg, as sent
    std::optional<uint16_t> oldOffset;  // what the unit held, when this window had read or written it
};

// What one step changed; the window shows it.
struct DebugStepResult {
    bool logChanged = false;
    bool zeroOffsetRead = false;      // show ZeroOffsetDegrees() in the zero offset field
    bool trimsRead = false;           // show TrimTexts(), empty the trim fields
    const char* portError = nullptr;  // "COM port error" / "COM Port Error", or none
    // The unit acknowledged the loop trims written (their values as sent).
    std::optional<std::array<uint16_t, TRIM_POINTS>> trimWritten;
    std::optional<ZeroOffsetWrite> zeroOffsetWritten;
};

// What the sequence is doing; whether a tick sends or collects the reply is
// the exchange's (FrameExchange::AwaitingReply).
enum class DebugState {
    Debug1,  // the cycle's first block; requests start only here
    Debug2,
    WriteZero,  // the requests the window leaves, one frame each
    ReadZero,
    ReadTrim,
    WriteTrim,
    Override,
    Offline,  // the line went quiet: the cycle starts again on the next tick
};
constexpr int DEBUG_WRITE_WAIT = WAIT_AFTER_WRITE;  // good-reply ticks held after a write

class DebugSequencer {
public:
    // `unit` is the session's copy the replies go into and the writes are taken from.
    DebugSequencer(SharedLink& link, UnitCopy& unit, Clock100ns clock = MonotonicTime100ns);

    // The window opened: time base for the first log line. The link is taken
    // over at the next frame boundary (a frame of the main polling still on its
    // way is finished and its reply thrown away); the cycle then starts with
    // debug block 1.
    void Start();
    // One tick: a handover step while the link is changing hands; otherwise a
    // send step if the state is even, then a receive step if odd. Nothing once
    // released.
    DebugStepResult Step();
    // The window closes: a trim or zero-offset request that is pending or under
    // way is dropped, since the main sequence has no use for it; a pending
    // override stays for the main sequence. The link goes
    // back to the main polling at the next frame boundary: a frame on its way
    // is finished and its reply thrown away (not logged, not decoded), which
    // whoever steps the link next does through its handover. Later steps do
    // nothing.
    void Release();

    DebugState State() const { return m_state; }
    const DebugLog& Log() const { return m_log; }
    const std::string& LogText() const { return m_log.Text(); }

    // Buttons: each leaves its request only when none is pending. Refused
    // (false: "Vornel is not ready") while the line is quiet: no good reply
    // since it last went offline.
    bool RequestReadTrim();
    bool RequestWriteTrim();
    bool RequestReadZero();
    // Stores the offset to write (also when another request is pending or it is refused).
    bool RequestWriteZero(double degrees);

    // A trim field got the focus: drive the DAC with the point's nominal code.
    void OnTrimFocusIn(int point);
    // A trim field lost the focus: a measured value becomes the point's trim value
    // (its text returned); in every case the DAC override ends.
    std::optional<std::string> OnTrimFocusOut(int point, bool empty, double measuredMa);
    // The desired-current field lost the focus: force that current, or end the override.
    void OnOverrideFocusOut(bool empty, double desiredMa);

    double ZeroOffsetDegrees() const { return m_unit.zeroOffset * 0.1; }
    std::string TrimText(int point) const;

private:
    void SendIdle();
    void ReceiveGood(DebugStepResult& result);
    // A write's hold is over: its good reply is cleared, which ends the write.
    void EndWrite();
    void AddLogLine();
    void GoOffline();
    void StepHandover(DebugStepResult& result);
    // The port went away: closed for the rest of the window's life.
    void PortLostOnSend(DebugStepResult& result);
    void PortLostOnReceive(DebugStepResult& result);
    // The override request replaces whatever is pending; while the line is
    // quiet only ending an override is asked for.
    void RequestOverride();
    bool Request(LinkRequest request);
    // A request was served: the slot is freed unless an override was asked for
    // while it was under way.
    void FinishRequest();

    DevLink& m_link;
    FrameExchange& m_exchange;
    LinkSchedule& m_schedule;
    LinkHandover& m_handover;
    UnitCopy& m_unit;
    Clock100ns m_clock;
    DebugState m_state = DebugState::Debug1;
    DebugLog m_log;
    uint64_t m_ftLastLine = 0;
    // An override was requested while another request was under way.
    bool m_overrideRenewed = false;
    bool m_released = false;
    // What the write frames under way carry, and the offset the unit is known to
    // hold (read or written in this window): a later edit does not change what was sent.
    std::array<uint16_t, TRIM_POINTS> m_trimSent{};
    uint16_t m_zeroSent = 0;
    std::optional<uint16_t> m_zeroOnUnit;
};
