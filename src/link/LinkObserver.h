#pragma once
// What goes over the line, as the device link sees it: each frame sent, each
// reply with the judgement passed on it, and the port coming and going. An
// observer hooked into the link hears every event at the moment it happens, on
// the tick that causes it, so it must return quickly and never wait.

#include <string_view>

enum class LinkEvent {
    Sent,        // a frame has gone out completely (text: the frame)
    Good,        // a complete reply with a good status
    BadStatus,   // two lines, but the status is not good
    Garbled,     // more than two lines, or a buffer full of noise
    CutShort,    // good status, but data fields of the command are missing
    TimeOut,     // no complete reply in time (text: what had come)
    LineLost,    // the port went away under the link
    PortOpened,  // text: the port
    PortClosed,  // the program closed the port
    OpenFailed,  // text: why
};

// The command of the line initialisation sent on opening the port.
constexpr int TRACE_CMD_INIT = -1;
// Not a command: port events, and replies before any frame was built.
constexpr int TRACE_CMD_NONE = -2;

struct LinkTraceEvent {
    LinkEvent kind;
    int command;  // command type the frame or reply belongs to (CMD_...), or TRACE_CMD_*
    int page;     // page of the page commands
    std::string_view text;
};

class LinkObserver {
public:
    virtual ~LinkObserver() = default;
    virtual void OnLinkEvent(const LinkTraceEvent& event) = 0;
};
