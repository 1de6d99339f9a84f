#pragma once
// The data fields of the unit's replies, taken from a reply's text as the
// receive buffer holds it. A field is taken only when all its characters stand
// before the first line feed: a reply cut short leaves the missing fields at
// their not-available value (all ones) instead of reading the status line or
// an older reply. Each decoder hands the caller the values; none keeps any.

#include <cstdint>
#include <string_view>

#include "link/DeviceImage.h"
#include "link/FrameTypes.h"
#include "link/Frames.h"
#include "model/unit/LiveData.h"

// True when `reply` holds every data field of `type` before its first line
// feed (types without reply data always do). A transfer must not take a reply
// cut short as the unit's data.
bool ReplyComplete(FrameType type, std::string_view reply);

// Each of these writes the live values its reply carries into `live` and
// leaves the others as they are.
void DecodeStatus(std::string_view reply, LiveData& live);
void DecodeIdent(std::string_view reply, LiveData& live);
void DecodeDebug1(std::string_view reply, LiveData& live);
void DecodeDebug2(std::string_view reply, LiveData& live);

uint16_t DecodeZeroOffset(std::string_view reply);
LoopTrims DecodeLoopTrims(std::string_view reply);
// The page's 16 bytes into their place in `image` (page 0..15).
void DecodePage(std::string_view reply, int page, DeviceImage& image);
