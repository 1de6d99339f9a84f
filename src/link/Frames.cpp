/*
 * Builds the text of each command and labels it with the type and page its reply will belong to.
 * Every encoder goes through Make, which puts the address in front of the body; writes that the
 * sender must hold the link for also pass through Stored. Nothing is sent or remembered here, so
 * the same arguments give the same frame.
 */
#include "link/Frames.h"

#include <cstdio>

#include "link/HexText.h"

namespace {

// The command text behind the unit's bus address: "S", two digits, `body`.
Frame Make(FrameType type, int address, const std::string& body, int page = 0) {
    // Address 0x20 gives "S20". The precision is a minimum, so an address above 0xFF would take
    // more digits and shift the body.
    char head[16];
    std::snprintf(head, sizeof head, "S%.2X", static_cast<unsigned>(address));
    return Frame{head + body, type, page, false};
}

Frame Stored(Frame frame) {
    frame.holdsAfterReply = true;
    return frame;
}

// The page's first byte as two digits: page 3 gives 48, "30"; page 16 gives 256, which wraps to
// "00".
std::string PageAddress(int page) { return Hex8(static_cast<uint8_t>((page * PAGE_SIZE) & 0xFF)); }

}  // namespace

Frame EncodeStatus(int address) { return Make(FrameType::Status, address, "8600R07P?"); }

Frame EncodeIdent(int address) { return Make(FrameType::Ident, address, "83F0R04P?"); }

Frame EncodeDebug1(int address) { return Make(FrameType::Debug1, address, "8F00R10P?"); }

Frame EncodeDebug2(int address) { return Make(FrameType::Debug2, address, "8F10R10P?"); }

Frame EncodeWriteZero(int address, uint16_t offset) {
    return Stored(Make(FrameType::WriteZero, address, "410E" + Hex16(offset) + "P??"));
}

Frame EncodeReadZero(int address) { return Make(FrameType::ReadZero, address, "C10ER02P?"); }

Frame EncodeReadTrim(int address) { return Make(FrameType::ReadTrim, address, "C900R0AP?"); }

Frame EncodeWriteTrim(int address, const LoopTrims& trims) {
    std::string data;
    for (uint16_t trim : trims) data += Hex16(trim);
    return Stored(Make(FrameType::WriteTrim, address, "4900" + data + "P??"));
}

// Unlike the other writes it does not pass through Stored, so holdsAfterReply stays false.
Frame EncodeWriteOverride(int address, uint16_t word) {
    return Make(FrameType::WriteOverride, address, "011D" + Hex16(word) + "P??");
}

Frame EncodeWritePage(int address, int page, const DeviceImage& image) {
    std::string data;
    for (int i = 0; i < PAGE_SIZE; ++i) data += Hex8(image[static_cast<std::size_t>((page & 0x0F) * PAGE_SIZE + i)]);
    return Stored(Make(FrameType::WritePage, address, "4F" + PageAddress(page) + data + "P??", page));
}

Frame EncodeReadPage(int address, int page) {
    return Make(FrameType::ReadPage, address, "CF" + PageAddress(page) + "R10P?", page);
}
