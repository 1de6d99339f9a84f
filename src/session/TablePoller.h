#pragma once
// The linearisation-table window's own polling over the shared link while the
// main timer is stopped: status requests only, one step per 10 ms tick. It
// keeps the two texts the window shows (Status and Pointer pos).

#include <string>

#include "session/SharedLink.h"
#include "session/UnitCopy.h"

inline constexpr char TEXT_CALIBRATING[] = "Calibrating";

// What one step changed; the window shows the texts and the port error.
struct TablePollResult {
    bool textsChanged = false;
    const char* portError = nullptr;  // "COM Port Error" / "COM port error", or none
};

class TablePoller {
public:
    // `unit` is the session's copy the polled status goes into.
    TablePoller(SharedLink& link, UnitCopy& unit);

    // The window opened: the link is taken over at the next frame boundary (a
    // frame of the main polling still on its way is finished and its reply
    // thrown away), then a fresh status request starts.
    void Start();
    // One tick: a handover step while the link is changing hands; otherwise a
    // receive step while a reply is awaited, then a send step once none is. After a port error the link is closed and
    // later steps do nothing; nothing either once released.
    TablePollResult Step();
    // The window closes: the link goes back to the main polling at the next
    // frame boundary; a status request on its way is finished and its reply
    // thrown away by whoever steps the link next.
    void Release();

    const std::string& Status() const { return m_status; }
    const std::string& PointerPos() const { return m_pointerPos; }

private:
    void ShowStatusReply();
    void PortLost(const char* message, TablePollResult& result);

    DevLink& m_link;
    FrameExchange& m_exchange;
    LinkHandover& m_handover;
    UnitCopy& m_unit;
    std::string m_status;
    std::string m_pointerPos;
    bool m_released = false;
};

// Status text of a status code as the table window words it.
const char* TableStatusText(uint8_t status);
