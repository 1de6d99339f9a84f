#pragma once
// The session's copy of the unit: what its replies said, and what the runs
// last sent it. One copy is shared by whoever steps the link (the main
// sequencer, the Debug window's, the table's poller), as the link is.

#include <cstdint>

#include "link/DeviceImage.h"
#include "link/Frames.h"
#include "model/unit/CalParams.h"
#include "model/unit/LiveData.h"

struct UnitCopy {
    LiveData live{};
    // A good reply came since the port was opened or the line last went quiet.
    // The live values outlive a silent unit; this says whether they are current.
    bool answering = false;
    // The parameter set of the last transfer: what a read took from the image,
    // or what a write packs into it.
    CalParams params{};
    // The memory image the page frames carry, both ways.
    DeviceImage image{};
    // What a read took, or what the sequence last wrote (the frames carry
    // their own values).
    uint16_t zeroOffset = 0;
    LoopTrims loopTrims{};
};
