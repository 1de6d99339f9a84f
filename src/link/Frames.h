#pragma once
// The frames the link sends, each built from the values it carries. The link
// only puts a frame on the line; whoever owns the values builds the frame.

#include <array>
#include <cstdint>
#include <string>

#include "link/DeviceImage.h"
#include "link/FrameTypes.h"
#include "model/unit/TrimMath.h"

// The loop trims at TRIM_POINTS currents, as the trim frames carry them.
using LoopTrims = std::array<uint16_t, TRIM_POINTS>;

// One frame: its text as it goes out, its command and page (what its reply
// belongs to), and whether its sender holds the link after the good reply
// (writes the unit stores hold it WAIT_AFTER_WRITE good-reply ticks).
struct Frame {
    std::string text;
    FrameType type = FrameType::None;
    int page = 0;
    bool holdsAfterReply = false;
};

Frame EncodeStatus(int address);
Frame EncodeIdent(int address);
Frame EncodeDebug1(int address);
Frame EncodeDebug2(int address);
Frame EncodeWriteZero(int address, uint16_t offset);
Frame EncodeReadZero(int address);
Frame EncodeReadTrim(int address);
Frame EncodeWriteTrim(int address, const LoopTrims& trims);
Frame EncodeWriteOverride(int address, uint16_t word);
// The page's 16 bytes are taken from `image`; pages outside it (above 15) take
// the bytes of page & 0x0F, and the address byte wraps, as the unit counts.
Frame EncodeWritePage(int address, int page, const DeviceImage& image);
Frame EncodeReadPage(int address, int page);
