#include "link/Replies.h"

#include <cstddef>

#include "link/HexText.h"
#include "model/unit/Angles.h"

namespace {

// The reply's data: what stands before its first line feed (or the end of
// the text the buffer holds).
std::string_view DataOf(std::string_view reply) {
    // The length 2 is needed: without it the set would end at its zero character and only line
    // feeds would be found.
    const std::size_t end = reply.find_first_of(std::string_view("\n\0", 2));
    return end == std::string_view::npos ? reply : reply.substr(0, end);
}

// The hex field at `start`, `len` characters long; -1 when it is not all there.
int Field(std::string_view data, int start, int len) {
    char field[8];
    // The buffer takes at most 7 digits and the terminator. A field may end exactly at the end of
    // the data: start 13 and length 4 need 17 characters.
    if (start < 0 || len <= 0 || len >= static_cast<int>(sizeof field) || start + len > static_cast<int>(data.size()))
        return -1;
    data.copy(field, static_cast<std::size_t>(len), static_cast<std::size_t>(start));
    field[len] = '\0';
    return ParseHex(field);
}

// ParseHex reads a field as signed, so "F0" arrives as -16 and the mask makes it 240 again. A
// missing field becomes 0xFF, the same as a real "FF".
uint8_t U8(int v) { return static_cast<uint8_t>(v & 0xFF); }
uint16_t U16(int v) { return static_cast<uint16_t>(v & 0xFFFF); }

// Positions in the status reply count 180.0 deg away from ours; 0xFFFF stays.
uint16_t Unshift(int raw) {
    const uint16_t v = static_cast<uint16_t>(raw);
    // The marker is kept out of the angle arithmetic so that it stays -1 once stored as signed,
    // which ShowLiveData tests for.
    return v == NO_POSITION ? v : AngleDiff(1800, v);
}

}  // namespace

bool ReplyComplete(FrameType type, std::string_view reply) {
    int bytes = 0;
    switch (type) {
        case FrameType::Status:
            bytes = 7;
            break;
        case FrameType::Ident:
            bytes = 4;
            break;
        case FrameType::Debug1:
        case FrameType::Debug2:
        case FrameType::ReadPage:
            bytes = 16;
            break;
        case FrameType::ReadZero:
            bytes = 2;
            break;
        case FrameType::ReadTrim:
            bytes = 10;
            break;
        default:
            return true;
    }
    // A status reply needs 3 + 2 * 7 = 17 characters, just enough for its last field at 13 to 16.
    // Only the length is checked, not whether the characters are hex digits.
    return static_cast<int>(DataOf(reply).size()) >= 3 + 2 * bytes;
}

void DecodeStatus(std::string_view reply, LiveData& live) {
    const std::string_view data = DataOf(reply);
    live.status = U8(Field(data, 3, 2));
    live.pos_L = static_cast<int16_t>(Unshift(Field(data, 5, 4)));
    live.pos_F = static_cast<int16_t>(Unshift(Field(data, 9, 4)));
    live.out_C = U16(Field(data, 13, 4));
}

void DecodeIdent(std::string_view reply, LiveData& live) {
    const std::string_view data = DataOf(reply);
    live.device_type = U8(Field(data, 3, 2));
    live.fw_version[0] = U8(Field(data, 5, 2));
    live.fw_version[1] = U8(Field(data, 7, 2));
    live.fw_version[2] = U8(Field(data, 9, 2));
}

// Unlike in DecodeStatus, the positions are stored unshifted. Characters 17 and 18 are skipped.
void DecodeDebug1(std::string_view reply, LiveData& live) {
    const std::string_view data = DataOf(reply);
    live.status = U8(Field(data, 3, 2));
    live.pos_L = static_cast<int16_t>(U16(Field(data, 5, 4)));
    live.pos_F = static_cast<int16_t>(U16(Field(data, 9, 4)));
    live.out_C = U16(Field(data, 13, 4));
    live.val_n = U16(Field(data, 19, 4));
    live.val_a = U16(Field(data, 23, 4));
    live.val_A = U16(Field(data, 27, 4));
    live.val_b = U16(Field(data, 31, 4));
}

void DecodeDebug2(std::string_view reply, LiveData& live) {
    const std::string_view data = DataOf(reply);
    live.val_B = U16(Field(data, 3, 4));
    // The cast restores the sign after the mask: "FFFE" gives -2.
    live.val_s = static_cast<int16_t>(U16(Field(data, 7, 4)));
    live.val_c = static_cast<int16_t>(U16(Field(data, 11, 4)));
    live.val_M = U16(Field(data, 15, 4));
    live.val_g = U8(Field(data, 23, 2));
    live.val_D = U16(Field(data, 25, 4));
}

uint16_t DecodeZeroOffset(std::string_view reply) { return U16(Field(DataOf(reply), 3, 4)); }

LoopTrims DecodeLoopTrims(std::string_view reply) {
    const std::string_view data = DataOf(reply);
    LoopTrims trims{};
    // Four characters each: the trim with index 4 starts at character 19.
    for (int i = 0; i < TRIM_POINTS; ++i) trims[static_cast<std::size_t>(i)] = U16(Field(data, 3 + 4 * i, 4));
    return trims;
}

void DecodePage(std::string_view reply, int page, DeviceImage& image) {
    const std::string_view data = DataOf(reply);
    // For page 2, byte 5 comes from characters 13 and 14 and goes to index 37. Bytes missing from
    // a short reply overwrite the image with 0xFF.
    for (int i = 0; i < PAGE_SIZE; ++i)
        image[static_cast<std::size_t>((page & 0x0F) * PAGE_SIZE + i)] = U8(Field(data, 3 + 2 * i, 2));
}
