#pragma once
// What is asked of the link next, shared by every driver of it: the request a
// command or a window left, the run it is for, and whether the unit may not
// be where the drivers think it is.

#include "session/RunKind.h"

// The runs and single frames a request asks for.
enum class LinkRequest {
    None,
    ReadPages,   // the page read (a Read, a read-back)
    WritePages,  // the page write (a Write, a factory reset)
    ReadZero,    // the zero offset: read (Zero's first half; the Debug window)
    WriteZero,
    ReadTrim,  // the loop trims (the Debug window)
    WriteTrim,
    Override,  // the output override a Debug window set or ends
};

struct LinkSchedule {
    // The request slot: what the next free driver takes up.
    LinkRequest request = LinkRequest::None;
    // What the request in the slot is for: a page write may be a factory reset.
    RunKind run = RunKind::None;
    // The unit may not be where the sequence thinks it is.
    bool unsynced = false;
};
