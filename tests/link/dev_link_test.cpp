#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakePort.h"
#include "link/DevLink.h"
#include "link/Replies.h"

namespace {

class LinkTest : public testing::Test {
protected:
    // Forgets the initialisation that Open has just written, so a test finds only its own bytes in
    // the record. The fatal assertion leaves this helper alone; the calling test goes on.
    void OpenLink() {
        ASSERT_TRUE(link.Open(ComNumber(1)));
        opener.line.written.clear();
        opener.line.writeSizes.clear();
    }
    void SetRx(const std::string& text) {
        // The text must be shorter than the buffer, because the closing zero needs a place too.
        ASSERT_LT(text.size(), static_cast<std::size_t>(LINK_BUFFER_SIZE));
        link.SetRx(text);
    }

    // Must be declared before link, which is built from it. Members are destroyed in reverse
    // order, so the link and its port, which refers to opener.line, are gone before the line is.
    FakeOpener opener;
    DevLink link{opener};
    // Where the decoders hand their values, as a session keeps them.
    struct Decoded {
        LiveData live{};
        DeviceImage image{};
        uint16_t zeroOffset = 0;
        LoopTrims loopTrims{};
    } decoded;
};

}  // namespace

TEST_F(LinkTest, StartsClosedWithItsInitialValues) {
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.Port(), nullptr);
    EXPECT_EQ(link.RxTimeout(), 500);
    EXPECT_EQ(link.BusAddress(), 0x20);
    EXPECT_EQ(link.Rx()[0], '\0');
    EXPECT_EQ(link.Tx()[0], '\0');
    EXPECT_EQ(link.SendStep(), SendResult::Closed);
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Closed);
    EXPECT_FALSE(link.Close());
}

TEST_F(LinkTest, OpenSendsTheInitialisationInOneWriteAndLeavesNothingToSend) {
    link.SetTx("left over", 4);
    EXPECT_TRUE(link.Open(ComNumber(16)));
    EXPECT_EQ(opener.lastNumber, ComNumber(16));
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(opener.line.written, "J0280");
    ASSERT_EQ(opener.line.writeSizes.size(), 1u);
    // The text set before the open has been dropped: there is nothing to send, and the record
    // still ends with the initialisation.
    EXPECT_EQ(link.SendStep(), SendResult::Idle);
    EXPECT_EQ(opener.line.written, "J0280");
}

TEST_F(LinkTest, FailedOpenKeepsTheLinkClosedAndSaysWhy) {
    opener.available = false;
    EXPECT_EQ(link.Open(ComNumber(0)), 0);
    EXPECT_EQ(opener.lastNumber, ComNumber(0));
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.Port(), nullptr);
    // The name comes from the opener's own message, "COM0 is busy", which the link passes on
    // through LastError.
    EXPECT_NE(link.LastError().find("COM0"), std::string::npos);
    EXPECT_EQ(link.SendStep(), SendResult::Closed);
}

TEST_F(LinkTest, CloseKeepsBuffersAndReopenReplacesThePort) {
    OpenLink();
    link.SetRx("A20");
    EXPECT_TRUE(link.Close());
    EXPECT_FALSE(link.Close());
    EXPECT_STREQ(link.Rx(), "A20");
    EXPECT_TRUE(link.Open(ComNumber(1)));
    EXPECT_TRUE(link.Open(ComNumber(2)));  // open over open: the first port is released, not leaked
    // One open in OpenLink and two here. The second of these gets a new port although the link was
    // still open.
    EXPECT_EQ(opener.opens, 3);
    EXPECT_TRUE(link.IsOpen());
}

TEST_F(LinkTest, SendStepSendsOneCharacterPerCall) {
    OpenLink();
    link.SetTx("AB");
    EXPECT_EQ(link.SendStep(), SendResult::Byte);
    EXPECT_EQ(opener.line.written, "A");
    EXPECT_EQ(link.SendStep(), SendResult::Byte);
    // The end of the text takes a call of its own: "AB" needs two calls that write and a third
    // that finds the closing zero, clears the buffer and reports Done.
    EXPECT_EQ(link.SendStep(), SendResult::Done);
    EXPECT_EQ(link.Tx()[0], '\0');
    EXPECT_EQ(link.TxIndex(), 0);
    EXPECT_EQ(link.SendStep(), SendResult::Idle);
    EXPECT_EQ(opener.line.written, "AB");
}

TEST_F(LinkTest, SendIndexWrapsAtTheEndOfTheBuffer) {
    OpenLink();
    link.SetTx(std::string(LINK_BUFFER_SIZE, 'x'));  // no terminator at all
    // 255 calls send one character each. The 256th sends the last one too, but reports Wrapped
    // because the index goes back to 0 at the end of the buffer.
    for (int i = 0; i < 255; ++i) ASSERT_EQ(link.SendStep(), SendResult::Byte) << i;
    EXPECT_EQ(link.SendStep(), SendResult::Wrapped);
    EXPECT_EQ(link.TxIndex(), 0);
    EXPECT_EQ(opener.line.written.size(), 256u);
}

TEST_F(LinkTest, SendPutsTheFrameInTheTransmitBufferAndKeepsIt) {
    DeviceImage image{};
    for (int i = 0; i < IMAGE_SIZE; ++i) image[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    const Frame frames[] = {
        EncodeStatus(link.BusAddress()),
        EncodeWriteZero(link.BusAddress(), 1234),
        EncodeWriteTrim(link.BusAddress(), {1, 0x20, 0x300, 0x4000, 0xFFFF}),
        EncodeWritePage(link.BusAddress(), 15, image),
        EncodeReadPage(link.BusAddress(), 2),
    };
    EXPECT_EQ(link.LastFrame().type, FrameType::None);
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.text);
        // The older text is there to show that the new frame replaces it to the end and that
        // sending starts again from index 0.
        link.SetTx("a longer text left over from before, not yet sent at all");
        link.Send(frame);
        EXPECT_EQ(std::string(link.Tx()), frame.text);
        EXPECT_EQ(link.TxIndex(), 0);
        EXPECT_EQ(link.LastFrame().text, frame.text);
        EXPECT_EQ(link.LastFrame().type, frame.type);
        EXPECT_EQ(link.LastFrame().page, frame.page);
        EXPECT_EQ(link.LastFrame().holdsAfterReply, frame.holdsAfterReply);
    }
}

TEST_F(LinkTest, ASentFrameGoesOutWholeAndOnlyOnce) {
    OpenLink();
    const Frame frame = EncodeWriteZero(link.BusAddress(), 1234);
    link.Send(frame);
    SendResult r = SendResult::Byte;
    int steps = 0;
    while ((r = link.SendStep()) == SendResult::Byte) ++steps;
    // The call that ends the loop writes nothing, so the steps counted are exactly the characters
    // of the frame.
    EXPECT_EQ(r, SendResult::Done);
    EXPECT_EQ(steps, static_cast<int>(frame.text.size()));
    EXPECT_EQ(opener.line.written, frame.text);
    EXPECT_EQ(link.SendStep(), SendResult::Idle);
}

TEST_F(LinkTest, StatusReplyIsShiftedIntoOurFrame) {
    // After "A20" come the status 52, which is 82, and the words 0E10, 0708 and 0200. The
    // positions fit adding 1800 and wrapping at 3600: 3600 becomes 1800, and 1800 becomes 0. The
    // last word is taken as it is, 512.
    SetRx("A20520E1007080200\n19\n");
    DecodeStatus(link.TakeReply(), decoded.live);
    EXPECT_EQ(decoded.live.status, 82);
    EXPECT_EQ(decoded.live.pos_L, 1800);
    EXPECT_EQ(decoded.live.pos_F, 0);
    EXPECT_EQ(decoded.live.out_C, 512);
    EXPECT_EQ(link.Rx()[0], '\0');

    // FFFF in the first position means not available and gives -1 without any shift, while 0000 in
    // the second is a real value and becomes 1800.
    SetRx("A2052FFFF00000280\n19\n");
    DecodeStatus(link.TakeReply(), decoded.live);
    EXPECT_EQ(decoded.live.pos_L, -1);
    EXPECT_EQ(decoded.live.pos_F, 1800);
    EXPECT_EQ(decoded.live.out_C, 640);

    SetRx("A2052zzzz0708FFFF\n19\n");  // not hex: not available
    DecodeStatus(link.TakeReply(), decoded.live);
    EXPECT_EQ(decoded.live.pos_L, -1);
    EXPECT_EQ(decoded.live.out_C, 0xFFFF);
}

TEST_F(LinkTest, OtherRepliesLandInTheirFields) {
    SetRx("A2002010007\n19\n");
    DecodeIdent(link.TakeReply(), decoded.live);
    EXPECT_EQ(decoded.live.device_type, 2);
    EXPECT_EQ(decoded.live.fw_version[0], 1);
    EXPECT_EQ(decoded.live.fw_version[1], 0);
    EXPECT_EQ(decoded.live.fw_version[2], 7);

    // Debug block 1: positions as they come, no shift.
    SetRx("A2096070800010280EE00110022003300440000\n19\n");
    DecodeDebug1(link.TakeReply(), decoded.live);
    EXPECT_EQ(decoded.live.status, 150);
    // The same 0708 that a status reply turns into 0 stays 1800 here. The EE after 0280 belongs to
    // none of the values checked below.
    EXPECT_EQ(decoded.live.pos_L, 1800);
    EXPECT_EQ(decoded.live.pos_F, 1);
    EXPECT_EQ(decoded.live.out_C, 640);
    EXPECT_EQ(decoded.live.val_n, 0x11);
    EXPECT_EQ(decoded.live.val_a, 0x22);
    EXPECT_EQ(decoded.live.val_A, 0x33);
    EXPECT_EQ(decoded.live.val_b, 0x44);

    // FFFE is read as a signed word, hence -2. EEEE is passed over, and the 07 after it is a field
    // of two digits among fields of four.
    SetRx("A201111FFFE00050006EEEE07000800000000\n19\n");
    DecodeDebug2(link.TakeReply(), decoded.live);
    EXPECT_EQ(decoded.live.val_B, 0x1111);
    EXPECT_EQ(decoded.live.val_s, -2);
    EXPECT_EQ(decoded.live.val_c, 5);
    EXPECT_EQ(decoded.live.val_M, 6);
    EXPECT_EQ(decoded.live.val_g, 7);
    EXPECT_EQ(decoded.live.val_D, 8);

    SetRx("A200064\n19\n");
    decoded.zeroOffset = DecodeZeroOffset(link.TakeReply());
    EXPECT_EQ(decoded.zeroOffset, 100);

    SetRx("A2000010002000300040005\n19\n");
    decoded.loopTrims = DecodeLoopTrims(link.TakeReply());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(decoded.loopTrims[static_cast<size_t>(i)], i + 1);

    SetRx("A20000102030405060708090A0B0C0D0E0F\n19\n");
    // Page 3 starts at 3 * 16 = 48 and fills 48 to 63. The bytes at 47 and 64 are checked to show
    // that the neighbouring pages stay as they were.
    DecodePage(link.TakeReply(), 3, decoded.image);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(decoded.image[48 + i], i);
    EXPECT_EQ(decoded.image[47], 0);
    EXPECT_EQ(decoded.image[64], 0);
}

TEST_F(LinkTest, TakeReplyHandsTheTextOverAndClearReplyDropsIt) {
    SetRx("A20520000\n19\n");
    EXPECT_EQ(link.TakeReply(), "A20520000\n19\n");
    EXPECT_EQ(link.Rx()[0], '\0');
    // The first call took the text away, so a reply cannot be decoded twice by accident; the
    // second call gets an empty string.
    EXPECT_EQ(link.TakeReply(), "");
    SetRx("A20520000\n19\n");
    link.ClearReply();
    EXPECT_EQ(link.Rx()[0], '\0');
    // A reply that fills the whole buffer comes over whole.
    const std::string full(LINK_BUFFER_SIZE - 1, 'A');
    link.SetRx(full);
    EXPECT_EQ(link.TakeReply(), full);
}

TEST_F(LinkTest, FieldsMissingFromAShortReplyAreNotAvailable) {
    // Earlier values must not survive, nor may the status line be read as data.
    decoded.live.pos_L = 100;
    decoded.live.pos_F = 100;
    decoded.live.out_C = 100;
    // The digits after the first line feed would make good fields if the decoder read on. They
    // must not count, so the positions become -1 and out_C becomes 0xFFFF.
    SetRx("A2052\n19FFFF0000\n");
    DecodeStatus(link.TakeReply(), decoded.live);
    EXPECT_EQ(decoded.live.status, 82);
    EXPECT_EQ(decoded.live.pos_L, -1);
    EXPECT_EQ(decoded.live.pos_F, -1);
    EXPECT_EQ(decoded.live.out_C, 0xFFFF);

    // A field cut in the middle by the line end.
    SetRx("A20520E1\n19\n");
    DecodeStatus(link.TakeReply(), decoded.live);
    EXPECT_EQ(decoded.live.pos_L, -1);

    // An old 7 stands here so that the missing third part has to be overwritten, with 0xFF as the
    // mark for a byte.
    decoded.live.fw_version[2] = 7;
    SetRx("A20020100\n19\n");
    DecodeIdent(link.TakeReply(), decoded.live);
    EXPECT_EQ(decoded.live.device_type, 2);
    EXPECT_EQ(decoded.live.fw_version[1], 0);
    EXPECT_EQ(decoded.live.fw_version[2], 0xFF);

    decoded.zeroOffset = 5;
    SetRx("A20\n19\n");
    decoded.zeroOffset = DecodeZeroOffset(link.TakeReply());
    EXPECT_EQ(decoded.zeroOffset, 0xFFFF);

    // The 0x11 tells two cases apart: the eight bytes missing from the page are set to 0xFF, while
    // byte 48, which belongs to the next page, keeps its 0x11.
    for (int i = 0; i < IMAGE_SIZE; ++i) decoded.image[i] = 0x11;
    SetRx("A200001020304050607\n19\n");
    DecodePage(link.TakeReply(), 2, decoded.image);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(decoded.image[32 + i], i);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(decoded.image[32 + i], 0xFF) << i;
    EXPECT_EQ(decoded.image[48], 0x11);
}

TEST_F(LinkTest, ReceiveJudgesTheReply) {
    // Fewer than two line feeds mean waiting, exactly two are judged, and more are garbled. With
    // 19 between the two, the text before them does not matter here; with 18, the good cases are
    // those where 18 also stands right before the first line feed.
    struct Case {
        const char* text;
        ReceiveResult result;
    } cases[] = {
        {"", ReceiveResult::Wait},
        {"A2052", ReceiveResult::Wait},
        {"A2052\n19", ReceiveResult::Wait},
        {"A2052\n19\n", ReceiveResult::Good},
        {"A2018\n18\n", ReceiveResult::Good},
        {"18\n18\n", ReceiveResult::Good},
        {"A2052\n18\n", ReceiveResult::Bad},
        {"8\n18\n", ReceiveResult::Bad},  // nothing before the start matches
        {"\n18\n", ReceiveResult::Bad},
        {"A2052\n1X\n", ReceiveResult::Bad},
        {"A2052\n1E\n", ReceiveResult::Bad},
        {"A20\n1\n", ReceiveResult::Bad},
        {"A20\n\n", ReceiveResult::Bad},
        {"A2052\n19\n\n", ReceiveResult::Garbled},
        {"\nA2052\n19\n", ReceiveResult::Garbled},
    };
    for (const Case& c : cases) {
        // Each case gets a new line and link, so neither old text nor ticks carry over. A step
        // that waits counts one tick, and each other result here leaves the count at 0.
        FakeOpener fresh;
        DevLink l(fresh);
        ASSERT_TRUE(l.Open(ComNumber(1)));
        fresh.line.Send(c.text);
        EXPECT_EQ(l.ReceiveStep(), c.result) << '"' << c.text << '"';
        EXPECT_EQ(l.RxTicks(), c.result == ReceiveResult::Wait ? 1 : 0) << '"' << c.text << '"';
    }
}

TEST_F(LinkTest, ReplyInPiecesAndZeroBytes) {
    OpenLink();
    // The literal is split so that \0 does not take in the digits after it, and the length is
    // given because a plain C string would end at the zero. The link drops that zero: the text
    // checked below does not hold it.
    opener.line.Send(std::string("A2\0" "05", 5));
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Wait);
    opener.line.Send("2\n1");
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Wait);
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Wait);
    opener.line.Send("9\n");
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Good);
    EXPECT_STREQ(link.Rx(), "A2052\n19\n");
    // Undecoded, the same reply is judged good again (the wait after a write).
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Good);
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Good);
    link.ClearReply();
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Wait);
}

TEST_F(LinkTest, AtMost64CharactersPerStepAndNoJudgementThen) {
    OpenLink();
    opener.line.Send(std::string(190, 'x') + "\n19\n");  // 194 characters
    // Starting at 498 puts the 500th step in the middle of the long text, without 498 empty steps
    // before it.
    link.SetRxTicks(498);
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Wait);  // 499
    EXPECT_EQ(std::strlen(link.Rx()), 64u);
    EXPECT_EQ(opener.line.readSizes.front(), 64);
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Wait);  // 500th step, but 64 read: no time-out test
    EXPECT_EQ(std::strlen(link.Rx()), 128u);
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Wait);
    EXPECT_EQ(std::strlen(link.Rx()), 192u);
    // The 500th was skipped; the time-out still comes instead of never.
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Timeout);
    EXPECT_EQ(std::strlen(link.Rx()), 194u);
    EXPECT_EQ(link.RxTicks(), 0);
    // The time-out took nothing out of the buffer. All 194 characters are still there, so the next
    // step finds the complete reply and judges it.
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Good);
}

TEST_F(LinkTest, TimeOutOnThe500thStepThenCountsAgain) {
    OpenLink();
    for (int round = 0; round < 2; ++round) {
        // 499 steps wait and the next one times out, which matches the RxTimeout of 500. The
        // second round needs just as many, because the time-out sets the count back to 0.
        for (int i = 1; i < 500; ++i) ASSERT_EQ(link.ReceiveStep(), ReceiveResult::Wait) << i;
        if (round == 1) opener.line.Send("A2052\n19\n");  // completed in the 500th: still a time-out
        EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Timeout);
        EXPECT_EQ(link.RxTicks(), 0);
    }
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Good);
}

TEST_F(LinkTest, AFullBufferWithoutAReplyIsGarbledAndNothingIsWrittenPastIt) {
    OpenLink();
    opener.line.Send(std::string(300, 'x'));
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Wait);
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Wait);
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Wait);
    // Three steps of 64 make 192, and the fourth has room for 63 more, up to 255. That is fewer
    // than 64, so the text is judged at once, and 300 - 255 = 45 characters stay on the line.
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Garbled);
    EXPECT_EQ(std::strlen(link.Rx()), 255u);
    EXPECT_EQ(link.Tx()[0], '\0');  // the neighbouring buffer is untouched
    EXPECT_EQ(opener.line.incoming.size(), 45u);  // the rest waits on the line
    EXPECT_EQ(link.RxTicks(), 0);
    // Still full: judged garbled again rather than waiting for ever.
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Garbled);
    EXPECT_EQ(opener.line.incoming.size(), 45u);
    link.ClearReply();
    // Clearing the buffer is what lets the link read on: the 45 waiting characters now come in and
    // are taken as the start of a new reply.
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Wait);
    EXPECT_EQ(std::strlen(link.Rx()), 45u);
}

TEST_F(LinkTest, AReplyThatJustFitsIsJudged) {
    OpenLink();
    // 251 characters and the four of the ending fill the 255 places exactly. A full buffer is
    // garbled only when it holds no complete reply, so this one is good.
    opener.line.Send(std::string(251, 'x') + "\n19\n");
    ReceiveResult result = ReceiveResult::Wait;
    for (int i = 0; i < 5 && result == ReceiveResult::Wait; ++i) result = link.ReceiveStep();
    EXPECT_EQ(result, ReceiveResult::Good);
    EXPECT_EQ(std::strlen(link.Rx()), 255u);
}

TEST_F(LinkTest, ALineThatGoesAwayClosesTheLink) {
    struct Case {
        bool unusable, readFails, writeFails;
        bool sending;
    } cases[] = {
        {true, false, false, true},
        {true, false, false, false},
        {false, true, false, false},
        {false, false, true, true},
    };
    for (const Case& c : cases) {
        FakeOpener fresh;
        DevLink l(fresh);
        ASSERT_TRUE(l.Open(ComNumber(1)));
        // Gives SendStep a character to write; without one it would have no reason to reach the
        // failing Write.
        l.SetTx("S2");
        fresh.line.usable = !c.unusable;
        fresh.line.readFails = c.readFails;
        fresh.line.writeFails = c.writeFails;
        if (c.sending) {
            EXPECT_EQ(l.SendStep(), SendResult::Closed);
        } else {
            EXPECT_EQ(l.ReceiveStep(), ReceiveResult::Closed);
        }
        // The step that meets the failure drops the port itself. From then on both steps report
        // Closed, and Close finds nothing left to do.
        EXPECT_FALSE(l.IsOpen());
        EXPECT_EQ(l.Port(), nullptr);
        EXPECT_EQ(l.SendStep(), SendResult::Closed);
        EXPECT_EQ(l.ReceiveStep(), ReceiveResult::Closed);
        EXPECT_FALSE(l.Close());
        // The line is reset in place, which clears the failure flags and the record together. The
        // same link can then be opened again and sends its initialisation afresh.
        fresh.line = FakeLine{};
        EXPECT_TRUE(l.Open(ComNumber(1)));
        EXPECT_EQ(fresh.line.written, "J0280");
    }
}

namespace {

// Each type asks for its own number of digits after "A20": a status needs 2 + 4 + 4 + 4 = 14, an
// ident 8, a zero offset 4, the trims 5 * 4 = 20 and a page 32. One digit fewer makes the reply
// incomplete. None and WritePage expect no data, so even an empty text is complete for None.
TEST(Replies, CompleteWhenEveryDataFieldStandsBeforeTheFirstLineFeed) {
    struct Case {
        FrameType type;
        const char* reply;
        bool complete;
    } cases[] = {
        {FrameType::Status, "A2052070800000200\n19\n", true},
        {FrameType::Status, "A205207080000020\n19\n", false},  // one character short
        {FrameType::Status, "A20\n5207080000020019\n", false},  // fields after the line feed do not count
        {FrameType::Ident, "A2002010007\n19\n", true},
        {FrameType::Ident, "A20020100\n19\n", false},
        {FrameType::ReadZero, "A200064\n19\n", true},
        {FrameType::ReadZero, "A20006\n19\n", false},
        {FrameType::ReadTrim, "A2000010002000300040005\n19\n", true},
        {FrameType::ReadTrim, "A200001000200030004000\n19\n", false},
        {FrameType::ReadPage, "A20000102030405060708090A0B0C0D0E0F\n19\n", true},
        {FrameType::ReadPage, "A20000102030405060708090A0B0C0D0E0\n19\n", false},
        {FrameType::None, "", true},
        {FrameType::WritePage, "\n19\n", true},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplyComplete(c.type, c.reply), c.complete) << c.reply;
}

}  // namespace
