#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/DevLink.h"
#include "link/Frames.h"

namespace {

// Every frame byte for byte as the unit expects it, with the command and page
// its reply belongs to and whether its sender holds the link afterwards.
TEST(FramesTest, EachFrameIsTheUnitsTextForItsValues) {
    const int addr = DEFAULT_BUS_ADDRESS;
    DeviceImage image{};
    // Each byte holds its own index, so a page's text shows where its bytes came from: page 2 must
    // read 20 to 2F.
    for (int i = 0; i < IMAGE_SIZE; ++i) image[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    // The values grow from one to four hex digits, so a missing leading zero or a swapped pair
    // would change the text.
    const LoopTrims trims = {1, 0x20, 0x300, 0x4000, 0xFFFF};

    struct Case {
        Frame frame;
        const char* text;
        FrameType type;
        int page;
        bool holds;
    };
    const Case cases[] = {
        {EncodeStatus(addr), "S208600R07P?", FrameType::Status, 0, false},
        {EncodeIdent(addr), "S2083F0R04P?", FrameType::Ident, 0, false},
        {EncodeDebug1(addr), "S208F00R10P?", FrameType::Debug1, 0, false},
        {EncodeDebug2(addr), "S208F10R10P?", FrameType::Debug2, 0, false},
        {EncodeWriteZero(addr, 1234), "S20410E04D2P??", FrameType::WriteZero, 0, true},
        {EncodeWriteZero(addr, 0xFFFF), "S20410EFFFFP??", FrameType::WriteZero, 0, true},
        {EncodeReadZero(addr), "S20C10ER02P?", FrameType::ReadZero, 0, false},
        {EncodeReadTrim(addr), "S20C900R0AP?", FrameType::ReadTrim, 0, false},
        {EncodeWriteTrim(addr, trims), "S2049000001002003004000FFFFP??", FrameType::WriteTrim, 0, true},
        {EncodeWriteOverride(addr, 0), "S20011D0000P??", FrameType::WriteOverride, 0, false},
        {EncodeWriteOverride(addr, 0x8123), "S20011D8123P??", FrameType::WriteOverride, 0, false},
        {EncodeReadPage(addr, 2), "S20CF20R10P?", FrameType::ReadPage, 2, false},
        {EncodeReadPage(addr, 15), "S20CFF0R10P?", FrameType::ReadPage, 15, false},
        {EncodeWritePage(addr, 2, image), "S204F20202122232425262728292A2B2C2D2E2FP??", FrameType::WritePage, 2, true},
        {EncodeWritePage(addr, 15, image), "S204FF0F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFFP??", FrameType::WritePage, 15,
         true},
        // Outside the image: the bytes of page & 0x0F, the address byte wrapped.
        {EncodeWritePage(addr, 17, image), "S204F10101112131415161718191A1B1C1D1E1FP??", FrameType::WritePage, 17,
         true},
        {EncodeStatus(0x7), "S078600R07P?", FrameType::Status, 0, false},
        {EncodeReadZero(0xAB), "SABC10ER02P?", FrameType::ReadZero, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.frame.text, c.text);
        EXPECT_EQ(c.frame.type, c.type);
        EXPECT_EQ(c.frame.page, c.page);
        EXPECT_EQ(c.frame.holdsAfterReply, c.holds);
    }
    EXPECT_EQ(std::strlen("S204F20202122232425262728292A2B2C2D2E2FP??"), 42u);
}

}  // namespace
