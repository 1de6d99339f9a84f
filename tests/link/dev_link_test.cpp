#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakePort.h"
#include "link/DevLink.h"

namespace {

class LinkTest : public testing::Test {
protected:
    void OpenLink() {
        ASSERT_EQ(link.Open(ComNumber(1)), 1);
        opener.line.written.clear();
        opener.line.writeSizes.clear();
    }
    void SetRx(const std::string& text) {
        ASSERT_LT(text.size(), sizeof link.m_rx);
        std::memcpy(link.m_rx, text.c_str(), text.size() + 1);
    }

    FakeOpener opener;
    CDevLink link{opener};
};

}  // namespace

TEST_F(LinkTest, StartsClosedWithItsInitialValues) {
    EXPECT_EQ(link.m_bOpen, 0);
    EXPECT_EQ(link.m_port, nullptr);
    EXPECT_EQ(link.m_nRxTimeout, 500);
    EXPECT_EQ(link.m_nBusAddress, 0x20);
    EXPECT_EQ(link.m_nState, 0);
    EXPECT_EQ(link.m_nPending, 0);
    EXPECT_EQ(link.m_bUnsynced, 0);
    EXPECT_EQ(link.m_rx[0], '\0');
    EXPECT_EQ(link.m_tx[0], '\0');
    EXPECT_EQ(link.SendStep(), SEND_CLOSED);
    EXPECT_EQ(link.ReceiveStep(), RECV_CLOSED);
    EXPECT_EQ(link.Close(), 0);
}

TEST_F(LinkTest, OpenSendsTheInitialisationInOneWriteAndLeavesNothingToSend) {
    std::strcpy(link.m_tx, "left over");
    link.m_nTxIndex = 4;
    EXPECT_EQ(link.Open(ComNumber(16)), 1);
    EXPECT_EQ(opener.lastNumber, ComNumber(16));
    EXPECT_EQ(link.m_bOpen, 1);
    EXPECT_EQ(opener.line.written, "J0280");
    ASSERT_EQ(opener.line.writeSizes.size(), 1u);
    EXPECT_EQ(link.SendStep(), SEND_IDLE);
    EXPECT_EQ(opener.line.written, "J0280");
}

TEST_F(LinkTest, FailedOpenKeepsTheLinkClosedAndSaysWhy) {
    opener.available = false;
    EXPECT_EQ(link.Open(ComNumber(0)), 0);
    EXPECT_EQ(opener.lastNumber, ComNumber(0));
    EXPECT_EQ(link.m_bOpen, 0);
    EXPECT_EQ(link.m_port, nullptr);
    EXPECT_NE(link.m_strLastError.find("COM0"), std::string::npos);
    EXPECT_EQ(link.SendStep(), SEND_CLOSED);
}

TEST_F(LinkTest, CloseKeepsBuffersAndReopenReplacesThePort) {
    OpenLink();
    std::strcpy(link.m_rx, "A20");
    EXPECT_EQ(link.Close(), 1);
    EXPECT_EQ(link.Close(), 0);
    EXPECT_STREQ(link.m_rx, "A20");
    EXPECT_EQ(link.Open(ComNumber(1)), 1);
    EXPECT_EQ(link.Open(ComNumber(2)), 1);  // open over open: the first port is released, not leaked
    EXPECT_EQ(opener.opens, 3);
    EXPECT_EQ(link.m_bOpen, 1);
}

TEST_F(LinkTest, SendStepSendsOneCharacterPerCall) {
    OpenLink();
    std::strcpy(link.m_tx, "AB");
    EXPECT_EQ(link.SendStep(), SEND_BYTE);
    EXPECT_EQ(opener.line.written, "A");
    EXPECT_EQ(link.SendStep(), SEND_BYTE);
    EXPECT_EQ(link.SendStep(), SEND_DONE);
    EXPECT_EQ(link.m_tx[0], '\0');
    EXPECT_EQ(link.m_nTxIndex, 0);
    EXPECT_EQ(link.SendStep(), SEND_IDLE);
    EXPECT_EQ(opener.line.written, "AB");
}

TEST_F(LinkTest, SendIndexWrapsAtTheEndOfTheBuffer) {
    OpenLink();
    std::memset(link.m_tx, 'x', sizeof link.m_tx);  // no terminator at all
    for (int i = 0; i < 255; ++i) ASSERT_EQ(link.SendStep(), SEND_BYTE) << i;
    EXPECT_EQ(link.SendStep(), SEND_WRAPPED);
    EXPECT_EQ(link.m_nTxIndex, 0);
    EXPECT_EQ(opener.line.written.size(), 256u);
}

TEST_F(LinkTest, BuildFrameFormatsEveryCommand) {
    link.m_wZeroOffset = 1234;
    const uint16_t trims[5] = {1, 0x20, 0x300, 0x4000, 0xFFFF};
    std::memcpy(link.m_awLoopTrim, trims, sizeof trims);
    link.m_live.override_word = 0;
    for (int i = 0; i < IMAGE_SIZE; ++i) link.m_image[i] = static_cast<uint8_t>(i);

    struct Case {
        int type;
        int page;
        std::string frame;
    } cases[] = {
        {CMD_STATUS, 0, "S208600R07P?"},
        {CMD_IDENT, 0, "S2083F0R04P?"},
        {CMD_DEBUG_1, 0, "S208F00R10P?"},
        {CMD_DEBUG_2, 0, "S208F10R10P?"},
        {CMD_WRITE_ZERO, 0, "S20410E04D2P??"},
        {CMD_READ_ZERO, 0, "S20C10ER02P?"},
        {CMD_READ_TRIM, 0, "S20C900R0AP?"},
        {CMD_WRITE_TRIM, 0, "S2049000001002003004000FFFFP??"},
        {CMD_WRITE_OVERRIDE, 0, "S20011D0000P??"},
        {CMD_READ_PAGE, 2, "S20CF20R10P?"},
        {CMD_READ_PAGE, 15, "S20CFF0R10P?"},
        {CMD_WRITE_PAGE, 2, "S204F20202122232425262728292A2B2C2D2E2FP??"},
        {CMD_WRITE_PAGE, 15, "S204FF0F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFFP??"},
    };
    for (const Case& c : cases) {
        link.m_tx[0] = '\0';
        EXPECT_EQ(link.BuildFrame(c.type, c.page), 1);
        EXPECT_EQ(std::string(link.m_tx), c.frame) << "type " << c.type;
    }
    EXPECT_EQ(std::strlen("S204F20202122232425262728292A2B2C2D2E2FP??"), 42u);

    std::strcpy(link.m_tx, "kept");
    EXPECT_EQ(link.BuildFrame(7), 1);
    EXPECT_STREQ(link.m_tx, "kept");
}

TEST_F(LinkTest, StatusReplyIsShiftedIntoOurFrame) {
    SetRx("A20520E1007080200\n19\n");
    link.DecodeReply(CMD_STATUS);
    EXPECT_EQ(link.m_live.status, 82);
    EXPECT_EQ(link.m_live.pos_L, 1800);
    EXPECT_EQ(link.m_live.pos_F, 0);
    EXPECT_EQ(link.m_live.out_C, 512);
    EXPECT_EQ(link.m_rx[0], '\0');

    SetRx("A2052FFFF00000280\n19\n");
    link.DecodeReply(CMD_STATUS);
    EXPECT_EQ(link.m_live.pos_L, -1);
    EXPECT_EQ(link.m_live.pos_F, 1800);
    EXPECT_EQ(link.m_live.out_C, 640);

    SetRx("A2052zzzz0708FFFF\n19\n");  // not hex: not available
    link.DecodeReply(CMD_STATUS);
    EXPECT_EQ(link.m_live.pos_L, -1);
    EXPECT_EQ(link.m_live.out_C, 0xFFFF);
}

TEST_F(LinkTest, OtherRepliesLandInTheirFields) {
    SetRx("A2002010007\n19\n");
    link.DecodeReply(CMD_IDENT);
    EXPECT_EQ(link.m_live.device_type, 2);
    EXPECT_EQ(link.m_live.fw_version[0], 1);
    EXPECT_EQ(link.m_live.fw_version[1], 0);
    EXPECT_EQ(link.m_live.fw_version[2], 7);

    // Debug block 1: positions as they come, no shift.
    SetRx("A2096070800010280EE00110022003300440000\n19\n");
    link.DecodeReply(CMD_DEBUG_1);
    EXPECT_EQ(link.m_live.status, 150);
    EXPECT_EQ(link.m_live.pos_L, 1800);
    EXPECT_EQ(link.m_live.pos_F, 1);
    EXPECT_EQ(link.m_live.out_C, 640);
    EXPECT_EQ(link.m_live.val_n, 0x11);
    EXPECT_EQ(link.m_live.val_a, 0x22);
    EXPECT_EQ(link.m_live.val_A, 0x33);
    EXPECT_EQ(link.m_live.val_b, 0x44);

    SetRx("A201111FFFE00050006EEEE07000800000000\n19\n");
    link.DecodeReply(CMD_DEBUG_2);
    EXPECT_EQ(link.m_live.val_B, 0x1111);
    EXPECT_EQ(link.m_live.val_s, -2);
    EXPECT_EQ(link.m_live.val_c, 5);
    EXPECT_EQ(link.m_live.val_M, 6);
    EXPECT_EQ(link.m_live.val_g, 7);
    EXPECT_EQ(link.m_live.val_D, 8);

    SetRx("A200064\n19\n");
    link.DecodeReply(CMD_READ_ZERO);
    EXPECT_EQ(link.m_wZeroOffset, 100);

    SetRx("A2000010002000300040005\n19\n");
    link.DecodeReply(CMD_READ_TRIM);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(link.m_awLoopTrim[i], i + 1);

    SetRx("A20000102030405060708090A0B0C0D0E0F\n19\n");
    link.DecodeReply(CMD_READ_PAGE, 3);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(link.m_image[48 + i], i);
    EXPECT_EQ(link.m_image[47], 0);
    EXPECT_EQ(link.m_image[64], 0);
}

TEST_F(LinkTest, DecodeWithoutFieldsOnlyEmptiesTheBuffer) {
    link.m_live.status = STATUS_ONLINE;
    link.m_live.pos_L = 123;
    link.m_wZeroOffset = 9;
    for (int type : {CMD_NONE, CMD_WRITE_PAGE, CMD_WRITE_ZERO, CMD_WRITE_OVERRIDE, 99}) {
        SetRx("A20520000\n19\n");
        EXPECT_EQ(link.DecodeReply(type), 1);
        EXPECT_EQ(link.m_rx[0], '\0');
    }
    EXPECT_EQ(link.m_live.status, 82);
    EXPECT_EQ(link.m_live.pos_L, 123);
    EXPECT_EQ(link.m_wZeroOffset, 9);
}

TEST_F(LinkTest, FieldsMissingFromAShortReplyAreNotAvailable) {
    // Earlier values must not survive, nor may the status line be read as data.
    link.m_live.pos_L = 100;
    link.m_live.pos_F = 100;
    link.m_live.out_C = 100;
    SetRx("A2052\n19FFFF0000\n");
    link.DecodeReply(CMD_STATUS);
    EXPECT_EQ(link.m_live.status, 82);
    EXPECT_EQ(link.m_live.pos_L, -1);
    EXPECT_EQ(link.m_live.pos_F, -1);
    EXPECT_EQ(link.m_live.out_C, 0xFFFF);

    // A field cut in the middle by the line end.
    SetRx("A20520E1\n19\n");
    link.DecodeReply(CMD_STATUS);
    EXPECT_EQ(link.m_live.pos_L, -1);

    link.m_live.fw_version[2] = 7;
    SetRx("A20020100\n19\n");
    link.DecodeReply(CMD_IDENT);
    EXPECT_EQ(link.m_live.device_type, 2);
    EXPECT_EQ(link.m_live.fw_version[1], 0);
    EXPECT_EQ(link.m_live.fw_version[2], 0xFF);

    link.m_wZeroOffset = 5;
    SetRx("A20\n19\n");
    link.DecodeReply(CMD_READ_ZERO);
    EXPECT_EQ(link.m_wZeroOffset, 0xFFFF);

    for (int i = 0; i < IMAGE_SIZE; ++i) link.m_image[i] = 0x11;
    SetRx("A200001020304050607\n19\n");
    link.DecodeReply(CMD_READ_PAGE, 2);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(link.m_image[32 + i], i);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(link.m_image[32 + i], 0xFF) << i;
    EXPECT_EQ(link.m_image[48], 0x11);
}

TEST_F(LinkTest, ReceiveJudgesTheReply) {
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"", RECV_WAIT},
        {"A2052", RECV_WAIT},
        {"A2052\n19", RECV_WAIT},
        {"A2052\n19\n", RECV_GOOD},
        {"A2018\n18\n", RECV_GOOD},
        {"18\n18\n", RECV_GOOD},
        {"A2052\n18\n", RECV_BAD},
        {"8\n18\n", RECV_BAD},  // nothing before the start matches
        {"\n18\n", RECV_BAD},
        {"A2052\n1X\n", RECV_BAD},
        {"A2052\n1E\n", RECV_BAD},
        {"A20\n1\n", RECV_BAD},
        {"A20\n\n", RECV_BAD},
        {"A2052\n19\n\n", RECV_GARBLED},
        {"\nA2052\n19\n", RECV_GARBLED},
    };
    for (const Case& c : cases) {
        FakeOpener fresh;
        CDevLink l(fresh);
        ASSERT_EQ(l.Open(ComNumber(1)), 1);
        fresh.line.Send(c.text);
        EXPECT_EQ(l.ReceiveStep(), c.result) << '"' << c.text << '"';
        EXPECT_EQ(l.m_nRxTicks, c.result == RECV_WAIT ? 1 : 0) << '"' << c.text << '"';
    }
}

TEST_F(LinkTest, ReplyInPiecesAndZeroBytes) {
    OpenLink();
    opener.line.Send(std::string("A2\0" "05", 5));
    EXPECT_EQ(link.ReceiveStep(), RECV_WAIT);
    opener.line.Send("2\n1");
    EXPECT_EQ(link.ReceiveStep(), RECV_WAIT);
    EXPECT_EQ(link.ReceiveStep(), RECV_WAIT);
    opener.line.Send("9\n");
    EXPECT_EQ(link.ReceiveStep(), RECV_GOOD);
    EXPECT_STREQ(link.m_rx, "A2052\n19\n");
    // Undecoded, the same reply is judged good again (the wait after a write).
    EXPECT_EQ(link.ReceiveStep(), RECV_GOOD);
    EXPECT_EQ(link.ReceiveStep(), RECV_GOOD);
    link.DecodeReply(CMD_NONE);
    EXPECT_EQ(link.ReceiveStep(), RECV_WAIT);
}

TEST_F(LinkTest, AtMost64CharactersPerStepAndNoJudgementThen) {
    OpenLink();
    opener.line.Send(std::string(190, 'x') + "\n19\n");  // 194 characters
    link.m_nRxTicks = 498;
    EXPECT_EQ(link.ReceiveStep(), RECV_WAIT);  // 499
    EXPECT_EQ(std::strlen(link.m_rx), 64u);
    EXPECT_EQ(opener.line.readSizes.front(), 64);
    EXPECT_EQ(link.ReceiveStep(), RECV_WAIT);  // 500th step, but 64 read: no time-out test
    EXPECT_EQ(std::strlen(link.m_rx), 128u);
    EXPECT_EQ(link.ReceiveStep(), RECV_WAIT);
    EXPECT_EQ(std::strlen(link.m_rx), 192u);
    // The 500th was skipped; the time-out still comes instead of never.
    EXPECT_EQ(link.ReceiveStep(), RECV_TIMEOUT);
    EXPECT_EQ(std::strlen(link.m_rx), 194u);
    EXPECT_EQ(link.m_nRxTicks, 0);
    EXPECT_EQ(link.ReceiveStep(), RECV_GOOD);
}

TEST_F(LinkTest, TimeOutOnThe500thStepThenCountsAgain) {
    OpenLink();
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i < 500; ++i) ASSERT_EQ(link.ReceiveStep(), RECV_WAIT) << i;
        if (round == 1) opener.line.Send("A2052\n19\n");  // completed in the 500th: still a time-out
        EXPECT_EQ(link.ReceiveStep(), RECV_TIMEOUT);
        EXPECT_EQ(link.m_nRxTicks, 0);
    }
    EXPECT_EQ(link.ReceiveStep(), RECV_GOOD);
}

TEST_F(LinkTest, AFullBufferWithoutAReplyIsGarbledAndNothingIsWrittenPastIt) {
    OpenLink();
    opener.line.Send(std::string(300, 'x'));
    EXPECT_EQ(link.ReceiveStep(), RECV_WAIT);
    EXPECT_EQ(link.ReceiveStep(), RECV_WAIT);
    EXPECT_EQ(link.ReceiveStep(), RECV_WAIT);
    EXPECT_EQ(link.ReceiveStep(), RECV_GARBLED);
    EXPECT_EQ(std::strlen(link.m_rx), 255u);
    EXPECT_EQ(link.m_tx[0], '\0');  // the neighbouring buffer is untouched
    EXPECT_EQ(opener.line.incoming.size(), 45u);  // the rest waits on the line
    EXPECT_EQ(link.m_nRxTicks, 0);
    // Still full: judged garbled again rather than waiting for ever.
    EXPECT_EQ(link.ReceiveStep(), RECV_GARBLED);
    EXPECT_EQ(opener.line.incoming.size(), 45u);
    link.DecodeReply(CMD_NONE);
    EXPECT_EQ(link.ReceiveStep(), RECV_WAIT);
    EXPECT_EQ(std::strlen(link.m_rx), 45u);
}

TEST_F(LinkTest, AReplyThatJustFitsIsJudged) {
    OpenLink();
    opener.line.Send(std::string(251, 'x') + "\n19\n");
    int result = RECV_WAIT;
    for (int i = 0; i < 5 && result == RECV_WAIT; ++i) result = link.ReceiveStep();
    EXPECT_EQ(result, RECV_GOOD);
    EXPECT_EQ(std::strlen(link.m_rx), 255u);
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
        CDevLink l(fresh);
        ASSERT_EQ(l.Open(ComNumber(1)), 1);
        std::strcpy(l.m_tx, "S2");
        fresh.line.usable = !c.unusable;
        fresh.line.readFails = c.readFails;
        fresh.line.writeFails = c.writeFails;
        if (c.sending) {
            EXPECT_EQ(l.SendStep(), SEND_CLOSED);
        } else {
            EXPECT_EQ(l.ReceiveStep(), RECV_CLOSED);
        }
        EXPECT_EQ(l.m_bOpen, 0);
        EXPECT_EQ(l.m_port, nullptr);
        EXPECT_EQ(l.SendStep(), SEND_CLOSED);
        EXPECT_EQ(l.ReceiveStep(), RECV_CLOSED);
        EXPECT_EQ(l.Close(), 0);
        fresh.line = FakeLine{};
        EXPECT_EQ(l.Open(ComNumber(1)), 1);
        EXPECT_EQ(fresh.line.written, "J0280");
    }
}
