/*
 * Talks to the simulated unit in the frames of its serial line and compares whole replies,
 * character by character; setters and getters put it into a state or look behind the line. Bytes
 * go in through Receive, replies wait in the unit until Transmit takes them, and time passes only
 * through Advance, so delays and sweeps are tested without waiting. The frames are "S", the
 * address 20, a register, then either "R" with a length in bytes or the data to write; replies
 * start with "A20" and end in a line status, 19 for good and 1E for refused. Within a test the
 * unit keeps its state, so earlier frames decide later replies.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/unit/Angles.h"
#include "model/unit/CalParams.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"

namespace {

// Leaves the reply in the unit, for tests that look at what is held back or queued.
void Send(SimUnit& unit, const std::string& bytes) {
    unit.Receive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Takes all that is due now, which may be several replies. An empty result means no reply or one
// still held back.
std::string Drain(SimUnit& unit) {
    std::string out;
    uint8_t buf[7];  // small on purpose: replies must come out in pieces intact
    size_t n;
    while ((n = unit.Transmit(buf, sizeof buf)) > 0) out.append(reinterpret_cast<char*>(buf), n);
    return out;
}

// The frame may also be a piece of one or several in a row; the result is whatever became due by
// the end of it.
std::string Exchange(SimUnit& unit, const std::string& frame) {
    Send(unit, frame);
    return Drain(unit);
}

// Each test gets a new unit with the factory table and the pointer at 0.0 deg for the tool, 1800
// in the unit's frame. There the table gives 12 mA.
class FactoryUnit : public ::testing::Test {
protected:
    void SetUp() override {
        unit.LoadFactoryDefaults();
        unit.SetToolPosition(0);
    }
    SimUnit unit;
};

// 16 bytes of FF as hex digits. The parentheses matter: braces would make a string of two
// characters, 32 and 'F'.
const std::string BLANK_PAGE(32, 'F');

}  // namespace

TEST(SimUnitFrames, RepliesToEveryReadAndWrite) {
    SimUnit unit;
    unit.LoadFactoryDefaults();
    unit.SetToolPosition(0);  // unit frame 1800, half way through the factory table
    struct Case {
        const char* frame;
        const char* reply;
    };
    // The order counts. The status block is read before the zero offset is written, because the
    // offset would move the position 0708 (1800). Current is in 1/128 mA: 0600 is 1536, 12 mA. The
    // offset and trim registers are written as 41 and 49 and read back as C1 and C9. The factory
    // trims 0320 to 0FA0 are 800 to 4000, 200 DAC codes per mA at 4, 8, 12, 16 and 20 mA.
    const Case cases[] = {
        {"S208600R07P?", "A2052070807080600\n19\n"},
        {"S2083F0R04P?", "A2002010007\n19\n"},
        {"S20C10ER02P?", "A200000\n19\n"},
        {"S20410E04D2P??", "A20\n19\n"},
        {"S20C10ER02P?", "A2004D2\n19\n"},
        {"S20C900R0AP?", "A200320064009600C800FA0\n19\n"},
        {"S2049000321064109610C810FA1P??", "A20\n19\n"},
        {"S20C900R0AP?", "A200321064109610C810FA1\n19\n"},
        {"S20CF20R10P?", "A2002FF0180FFFFFFFF01C202000C4E0A00\n19\n"},
        {"S20CF00R10P?", "A20FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\n19\n"},
        {"S20011D0000P??", "A20\n19\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Exchange(unit, c.frame), c.reply) << c.frame;
    EXPECT_EQ(unit.ZeroOffset(), 1234);
    EXPECT_EQ(unit.GetStats().frames, 11);
    ASSERT_EQ(unit.FrameLog().size(), 11u);
    EXPECT_EQ(unit.FrameLog()[3], "S20410E04D2P??");
}

// A complete frame the unit can't carry out is answered with 1E and no data, not with silence.
TEST(SimUnitFrames, RefusesWhatItDoesNotKnowWithBadStatus) {
    SimUnit unit;
    for (const char* frame : {"S208700R02P?",                                // unknown register
                              "S208600R05P?",                                // wrong length for the status block
                              "S204F1000112233445566778899AABBCCDDEEFFP??",  // page 1 is not writable
                              "S204F2100112233445566778899AABBCCDDEEFFP??",  // not a page start
                              "S20410E04D2AAP??",                            // too many data bytes
                              "S20410E04DP??",                               // half a byte
                              "S20011DP??"}) {                               // no data at all
        EXPECT_EQ(Exchange(unit, frame), "A20\n1E\n") << frame;
    }
    // The frame with too many bytes begins with a valid 04D2, which must not be taken. Byte 16 is
    // the first of page 1.
    EXPECT_EQ(unit.ZeroOffset(), 0);
    EXPECT_EQ(unit.Memory()[16], 0xFF);
}

TEST(SimUnitFrames, ParsesRobustly) {
    SimUnit unit;
    unit.SetRawAngle(100);
    const std::string status = "A205200640064FFFF\n19\n";  // blank unit: no usable table
    // noise before the frame, and a frame broken off by the start of the next
    EXPECT_EQ(Exchange(unit, "\r\n\x01xyz#S208600R07P?"), status);
    // An "S" starts a frame afresh, so the broken piece before it is dropped without a reply.
    EXPECT_EQ(Exchange(unit, "S2086S208600R07P?"), status);
    EXPECT_EQ(Exchange(unit, "S20860R07P?"), "");  // register one digit short
    // The two good frames are logged; the one with the short register is not.
    ASSERT_EQ(unit.FrameLog().size(), 2u);
    // one byte at a time: nothing is due until the frame is complete
    const std::string frame = "S208600R07P?";
    // Stops before the last character. The unit must keep the unfinished frame from one Receive to
    // the next, and the "?" after the loop completes it.
    for (size_t i = 0; i + 1 < frame.size(); ++i) EXPECT_EQ(Exchange(unit, frame.substr(i, 1)), "");
    EXPECT_EQ(Exchange(unit, "?"), status);
    // another unit's frame gets no answer but is on the wire
    EXPECT_EQ(Exchange(unit, "S218600R07P?"), "");
    EXPECT_EQ(unit.FrameLog().back(), "S218600R07P?");
    // two frames back to back are answered in order
    EXPECT_EQ(Exchange(unit, "S2083F0R04P?S20C10ER02P?"), "A2002010007\n19\nA200000\n19\n");
}

// The init string is counted whether or not it is answered, and it isn't logged as a frame.
TEST(SimUnitFrames, InitStringIsAnsweredOnlyWhenAsked) {
    SimUnit unit;
    EXPECT_EQ(Exchange(unit, "J0280"), "");
    EXPECT_EQ(unit.GetStats().inits, 1);
    EXPECT_TRUE(unit.FrameLog().empty());
    unit.SetAnswerInit(true);
    EXPECT_EQ(Exchange(unit, "J0280S2083F0R04P?"), "J20\n19\nA2002010007\n19\n");
    EXPECT_EQ(Exchange(unit, "J02S2083F0R04P?"), "A2002010007\n19\n");  // broken init is dropped
    // Only the two whole init strings count, not the broken "J02".
    EXPECT_EQ(unit.GetStats().inits, 2);
}

// Device type and the three firmware numbers go out as one byte each: 5, 2, 10 and 255 are 05, 02,
// 0A and FF.
TEST(SimUnitFrames, IdentificationAndStatusAreSettable) {
    SimUnit unit;
    unit.SetDeviceType(5);
    unit.SetFirmware(2, 10, 255);
    unit.SetStatus(113);
    EXPECT_EQ(Exchange(unit, "S2083F0R04P?"), "A2005020AFF\n19\n");
    EXPECT_EQ(Exchange(unit, "S208600R07P?").substr(0, 5), "A2071");
}

// "18" is put straight after the data, or after "A20" when a write has none, and also replaces 19
// as the line status.
TEST(SimUnitFrames, StatusLineForm18) {
    SimUnit unit;
    unit.SetStatusLineForm18(true);
    EXPECT_EQ(Exchange(unit, "S2083F0R04P?"), "A200201000718\n18\n");
    EXPECT_EQ(Exchange(unit, "S20410E0001P??"), "A2018\n18\n");
}

// All writable pages are written before any is read, so a write that spilled into another page
// would show.
TEST(SimUnitMemory, PagesWrittenAndReadBack) {
    SimUnit unit;
    std::string expected[16];
    for (int page = 2; page <= 15; ++page) {
        std::string data;
        for (int k = 0; k < 16; ++k) {
            char b[3];
            // Bytes within a page are 7 apart and each page starts 16 higher, for example 20 27 2E
            // for page 2, so shifted bytes or swapped pages don't compare equal.
            snprintf(b, sizeof b, "%02X", (page * 16 + k * 7) & 0xFF);
            data += b;
        }
        expected[page] = data;
        char frame[64];
        snprintf(frame, sizeof frame, "S204F%02X%sP??", page * 16, data.c_str());
        EXPECT_EQ(Exchange(unit, frame), "A20\n19\n");
    }
    // One step for each of the 14 pages written. The reads that follow include pages 0 and 1,
    // which must still be blank.
    EXPECT_EQ(unit.StateRevision(), 14);
    for (int page = 0; page <= 15; ++page) {
        char frame[16];
        snprintf(frame, sizeof frame, "S20CF%02XR10P?", page * 16);
        const std::string data = page < 2 ? BLANK_PAGE : expected[page];
        EXPECT_EQ(Exchange(unit, frame), "A20" + data + "\n19\n") << page;
    }
}

// Parameters are held in the memory pages themselves: a blank unit reads FF, 255 points, and
// LoadParams changes byte 32, the first of page 2.
TEST(SimUnitMemory, ParamsRoundTripThroughMemory) {
    SimUnit unit;
    CalParams blank = unit.Params();
    EXPECT_EQ(blank.no_of_points, 255);
    CalParams p;
    SetFactoryDefaults(p);
    SetText(p.serial_no, "SN-4711");
    unit.LoadParams(p);
    EXPECT_TRUE(SameParams(unit.Params(), p));
    EXPECT_EQ(unit.Memory()[32], 2);
}

// From 225.0 up through zero to 135.0 deg is 2700 tenths for 2048 steps of current. 2700 lies 450
// past the start: 512 + 450 x 2048 / 2700 = 853.3, so 853. One tenth outside the span, at 1351 or
// 2249, the current is already the error current, 384 or 3 mA.
TEST_F(FactoryUnit, OutputCurrentFollowsTheTable) {
    struct Case {
        uint16_t toolPos;
        uint16_t current;
    };
    // factory table: 225.0 deg -> 4 mA (512), through 0.0 deg to 135.0 deg -> 20 mA (2560)
    const Case cases[] = {
        {2250, 512}, {1350, 2560}, {0, 1536},   {2700, 853},
        {675, 2048}, {3599, 1535}, {1800, 384},  // outside the span: the error current
        {1351, 384}, {2249, 384},
    };
    for (const Case& c : cases) {
        unit.SetToolPosition(c.toolPos);
        EXPECT_EQ(unit.OutputCurrent(), c.current) << c.toolPos;
        char expected[32];
        const uint16_t unitPos = AngleSum(c.toolPos, 1800);
        snprintf(expected, sizeof expected, "A2052%04X%04X%04X\n19\n", unitPos, unitPos, c.current);
        EXPECT_EQ(Exchange(unit, "S208600R07P?"), expected);
    }
}

TEST_F(FactoryUnit, ZeroOffsetShiftsThePosition) {
    unit.SetZeroOffset(3550);
    unit.SetRawAngle(100);
    // 100 + 3550 = 3650, which wraps to 50, hex 0032. Both positions in the status block include
    // the offset.
    EXPECT_EQ(unit.UnitPosition(), 50);
    EXPECT_EQ(Exchange(unit, "S208600R07P?").substr(5, 8), "00320032");
    // the tool frame position survives the offset, and so does the current
    unit.SetZeroOffset(100);
    unit.SetToolPosition(2250);
    // SetToolPosition works back to the sensor's angle: 2250 for the tool is 450 in the unit's
    // frame, less the offset of 100 is 350.
    EXPECT_EQ(unit.RawAngle(), 350);
    EXPECT_EQ(AngleDiff(1800, unit.UnitPosition()), 2250);
    EXPECT_EQ(unit.OutputCurrent(), 512);
    // an offset never set counts as none
    unit.SetZeroOffset(0xFFFF);
    EXPECT_EQ(unit.UnitPosition(), 350);
}

// Two different results: without a target the positions are FFFF and the current is the table's
// error current 0180, while a table that can't be used gives FFFF as the current.
TEST_F(FactoryUnit, NoTargetAndUnusableTable) {
    unit.SetNoTarget(true);
    EXPECT_EQ(Exchange(unit, "S208600R07P?"), "A2052FFFFFFFF0180\n19\n");
    unit.SetNoTarget(false);

    CalParams p = unit.Params();
    // One point makes no segment to interpolate on.
    p.no_of_points = 1;
    unit.LoadParams(p);
    EXPECT_EQ(unit.OutputCurrent(), 0xFFFF);
    p.no_of_points = 3;  // third point not set
    unit.LoadParams(p);
    EXPECT_EQ(unit.OutputCurrent(), 0xFFFF);
    p.no_of_points = 2;
    // Two points at the same angle leave a segment of no width, and interpolating on it would
    // divide by zero.
    p.point_pos[1] = p.point_pos[0];  // zero-angle segment
    unit.LoadParams(p);
    EXPECT_EQ(unit.OutputCurrent(), 0xFFFF);
    SimUnit blank;
    EXPECT_EQ(Exchange(blank, "S208600R07P?").substr(13, 4), "FFFF");
}

TEST_F(FactoryUnit, OverrideHoldsServiceStatusUntilZero) {
    EXPECT_EQ(Exchange(unit, "S20011DB540P??"), "A20\n19\n");
    EXPECT_EQ(unit.OverrideWord(), 0xB540);
    EXPECT_EQ(unit.Status(), 150);
    EXPECT_EQ(Exchange(unit, "S208600R07P?"), "A2096070807080540\n19\n");  // 10.5 mA forced
    EXPECT_EQ(Exchange(unit, "S20011DA960P??"), "A20\n19\n");              // DAC forced to 2400
    EXPECT_EQ(unit.Status(), 150);
    // With the DAC forced, the reported current is the table's again, 12 mA at 0.0 deg, and no
    // longer the 10.5 mA forced before.
    EXPECT_EQ(unit.OutputCurrent(), 1536);
    EXPECT_EQ(Exchange(unit, "S20011D0000P??"), "A20\n19\n");
    EXPECT_EQ(unit.Status(), 82);
    EXPECT_EQ(Exchange(unit, "S208600R07P?").substr(3, 2), "52");
}

TEST_F(FactoryUnit, DebugBlocksCarryTheSensorValues) {
    unit.SetZeroOffset(100);
    unit.SetRawAngle(900);  // 90 deg: sine at full magnitude, cosine zero
    const std::string d1 = Exchange(unit, "S208F00R10P?");
    // "A20", 16 bytes in hex and "\n19\n". Checked first because the substr calls below throw on a
    // reply that is too short.
    ASSERT_EQ(d1.size(), 3u + 32u + 4u);
    EXPECT_EQ(d1.substr(3, 2), "52");
    EXPECT_EQ(d1.substr(5, 4), "0384");   // sensor angle, no 180 deg rotation
    EXPECT_EQ(d1.substr(9, 4), "03E8");   // after the zero offset
    EXPECT_EQ(d1.substr(19, 4), "0001");  // first debug message
    const std::string d2 = Exchange(unit, "S208F10R10P?");
    ASSERT_EQ(d2.size(), 3u + 32u + 4u);
    EXPECT_EQ(d2.substr(7, 4), "07D0");   // sin * 2000
    EXPECT_EQ(d2.substr(11, 4), "0000");  // cos
    EXPECT_EQ(d2.substr(15, 4), "07D0");  // magnitude
    EXPECT_EQ(d2.substr(23, 2), "0C");    // gain
    // DAC follows the output current through the trims, 200 codes per mA:
    // unit position 1000 drives 929 / 128 mA, nominally code 1451.6
    EXPECT_EQ(unit.OutputCurrent(), 929);
    EXPECT_EQ(d2.substr(25, 4), "05AC");
    unit.SetLoopTrim({810, 1610, 2410, 3210, 4010});
    // Trims 10 codes higher throughout raise the code by 10, to 1462 or 05B6.
    EXPECT_EQ(Exchange(unit, "S208F10R10P?").substr(25, 4), "05B6");
    unit.SetRawAngle(2700);  // 270 deg: negative sine in two's complement
    // -2000 as 16 bits is 65536 - 2000 = 63536, F830.
    EXPECT_EQ(Exchange(unit, "S208F10R10P?").substr(7, 4), "F830");
    // The second read of this block gives message 2. The reads of the other debug block in between
    // have not moved the count.
    EXPECT_EQ(Exchange(unit, "S208F00R10P?").substr(19, 4), "0002");
}

TEST(SimUnitSweep, PointerMovesOnlyWithTime) {
    SimUnit unit;
    unit.SetRawAngle(3550);
    unit.SetSweep(true, 100);
    EXPECT_EQ(unit.RawAngle(), 3550);
    // At 100 tenths a second each 5 ms step is half a tenth. Rounding at each step would lose the
    // movement or double it; the sum must be 100, from 3550 over zero to 50.
    for (int i = 0; i < 200; ++i) unit.Advance(5);  // fractions add up
    EXPECT_EQ(unit.RawAngle(), 50);
    unit.SetSweep(true, -300);
    // A negative speed turns the other way: 50 - 300 = -250, which wraps to 3350.
    unit.Advance(1000);
    EXPECT_EQ(unit.RawAngle(), 3350);
    unit.SetSweep(false);
    unit.Advance(10000);
    EXPECT_EQ(unit.RawAngle(), 3350);
}

// BadStatus keeps the data and changes the line status, Garbled puts a line end after "A20", and
// Short drops the second half of the data. A count of 2 spoils two replies and leaves the third
// alone.
TEST(SimUnitFaults, EachKindChangesOnlyTheNextReplies) {
    const std::string ident = "S2083F0R04P?";
    const std::string good = "A2002010007\n19\n";
    struct Case {
        SimFault fault;
        const char* reply;
    };
    const Case cases[] = {
        {SimFault::NoReply, ""},
        {SimFault::BadStatus, "A2002010007\n1E\n"},
        {SimFault::Garbled, "A20\n02010007\n19\n"},
        {SimFault::Short, "A200201\n19\n"},
    };
    for (const Case& c : cases) {
        SimUnit unit;
        unit.InjectFault(c.fault, 2);
        EXPECT_EQ(Exchange(unit, ident), c.reply);
        EXPECT_EQ(Exchange(unit, ident), c.reply);
        EXPECT_EQ(Exchange(unit, ident), good);
        EXPECT_EQ(unit.GetStats().faults, 2);
    }
    SimUnit unit;
    unit.InjectFault(SimFault::Short);
    // An acknowledgement has no data to shorten, so its line end and status are cut off instead. A
    // tool can't conclude from a broken reply that the write was not done.
    EXPECT_EQ(Exchange(unit, "S20410E0001P??"), "A20");  // acknowledgement broken off
    EXPECT_EQ(unit.ZeroOffset(), 1);                     // the unit still took the write
    // queued faults are used in order
    unit.InjectFault(SimFault::BadStatus);
    unit.InjectFault(SimFault::NoReply);
    EXPECT_EQ(Exchange(unit, ident), "A2002010007\n1E\n");
    EXPECT_EQ(Exchange(unit, ident), "");
    EXPECT_EQ(Exchange(unit, ident), good);
}

// A later reply must not overtake the late one, though it has no delay of its own: replies come
// out in the order of their requests. The second request arrives at 299 ms and both replies are
// due at 300.
TEST(SimUnitFaults, DelayHoldsTheReplyForAdvancedTime) {
    SimUnit unit;
    unit.InjectFault(SimFault::Delay, 1, 300);
    EXPECT_EQ(Exchange(unit, "S2083F0R04P?"), "");
    unit.Advance(299);
    EXPECT_EQ(Drain(unit), "");
    Send(unit, "S20C10ER02P?");  // the next reply queues behind the late one
    EXPECT_EQ(Drain(unit), "");
    unit.Advance(1);
    EXPECT_EQ(Drain(unit), "A2002010007\n19\nA200000\n19\n");
}

// Silence has no count and time doesn't end it. The requests sent meanwhile are dropped, not
// queued: once it is over, a request gets just its own reply.
TEST(SimUnitFaults, SilentUntilToldOtherwise) {
    SimUnit unit;
    unit.InjectFault(SimFault::Silent);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Exchange(unit, "S2083F0R04P?"), "");
    unit.Advance(60000);
    EXPECT_EQ(Drain(unit), "");
    EXPECT_TRUE(unit.Silent());
    unit.SetSilent(false);
    EXPECT_EQ(Exchange(unit, "S2083F0R04P?"), "A2002010007\n19\n");
    unit.InjectFault(SimFault::Silent);
    // None clears the silence set one line before.
    unit.InjectFault(SimFault::None);
    EXPECT_EQ(Exchange(unit, "S2083F0R04P?"), "A2002010007\n19\n");
}

TEST(SimUnitFaults, HangUpKillsThePortUntilReopened) {
    SimUnit unit;
    SimPortOpener opener(unit);
    std::string error;
    std::unique_ptr<SerialPort> port = opener.Open(ComNumber(1), &error);
    ASSERT_NE(port, nullptr);
    unit.InjectFault(SimFault::HangUp);
    const std::string frame = "S2083F0R04P?";
    // The write that triggers the hang-up still reports all its bytes as sent. The loss shows
    // afterwards, in IsUsable and in the -1 from Read and Write.
    EXPECT_EQ(port->Write(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int>(frame.size())),
              static_cast<int>(frame.size()));
    EXPECT_TRUE(unit.HungUp());
    EXPECT_FALSE(port->IsUsable());
    uint8_t buf[64];
    EXPECT_EQ(port->Read(buf, sizeof buf), -1);
    EXPECT_EQ(port->Write(buf, 1), -1);
    EXPECT_EQ(unit.GetStats().hangups, 1);

    // Opening is enough to bring the unit back; Reconnect isn't called here. The frame sent before
    // the hang-up gets no late reply on the new port.
    std::unique_ptr<SerialPort> again = opener.Open(ComNumber(1), &error);  // plugged back in
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsUsable());
    EXPECT_FALSE(port->IsUsable());  // the old handle stays dead
    EXPECT_EQ(again->Write(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int>(frame.size())),
              static_cast<int>(frame.size()));
    const int n = again->Read(buf, sizeof buf);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n > 0 ? n : 0), "A2002010007\n19\n");

    unit.HangUp();  // pulled directly
    EXPECT_FALSE(again->IsUsable());
    // Reconnect revives the unit but not a port opened before the hang-up, so a caller has to open
    // a new one.
    unit.Reconnect();
    EXPECT_FALSE(again->IsUsable());
    EXPECT_EQ(opener.OpenCount(), 2);
}

// A refused opening still records the number asked for, and makes no port until the opener is
// available again.
TEST(SimUnitFaults, OpenerCanRefuse) {
    SimUnit unit;
    SimPortOpener opener(unit);
    opener.SetAvailable(false);
    std::string error;
    EXPECT_EQ(opener.Open(ComNumber(4), &error), nullptr);
    EXPECT_EQ(error, "COM4: no such device");
    EXPECT_EQ(opener.LastNumber(), ComNumber(4));
    opener.SetAvailable(true);
    EXPECT_NE(opener.Open(ComNumber(4), &error), nullptr);
}

// The same seed must give the same replies and counts. A share of 0.3 of 400 replies is about 120
// faults, well inside 80 to 160, and the shares 0 and 1 must give exactly none and all 400.
TEST(SimUnitFaults, RandomFaultsAreRepeatableForASeed) {
    auto run = [](double share, uint32_t seed, bool hangUps) {
        SimUnit unit;
        unit.SetRandomFaults(share, seed, hangUps);
        std::string all;
        for (int i = 0; i < 400; ++i) {
            // A unit left hung up would spoil the rest of the run, so it is reconnected before the
            // next request.
            if (unit.HungUp()) unit.Reconnect();
            Send(unit, "S2083F0R04P?");
            unit.Advance(1000);
            // The bar marks the end of each round, so the comparison also shows in which round a
            // reply came out, and an empty round still leaves its mark.
            all += Drain(unit) + "|";
        }
        return std::make_pair(all, unit.GetStats());
    };
    const auto a = run(0.3, 42, true);
    const auto b = run(0.3, 42, true);
    EXPECT_EQ(a.first, b.first);
    EXPECT_GT(a.second.faults, 80);
    EXPECT_LT(a.second.faults, 160);
    EXPECT_GT(a.second.hangups, 0);
    EXPECT_NE(run(0.3, 43, true).first, a.first);
    EXPECT_EQ(run(0.3, 42, false).second.hangups, 0);
    EXPECT_EQ(run(0.0, 42, true).second.faults, 0);
    EXPECT_EQ(run(1.0, 7, false).second.faults, 400);
}

// The write is acknowledged as good, so only reading the memory back reveals the wrong byte.
// Offsets 32 to 255, the writable pages, with a flip other than 0 switch the fault on; 31, 256 and
// a flip of 0 switch it off, and MisstoredByte then gives -1.
TEST(SimUnitMemory, AMisstoredByteIsAcknowledgedButStoredWrong) {
    SimUnit unit;
    const std::string zeros(32, '0');
    struct Case {
        int offset;
        uint8_t flip;
        int expectedByte;  // at `offset` after a page of zeros; -1: the fault is off
    } cases[] = {{193, 0x01, 0x01}, {32, 0x80, 0x80}, {255, 0xFF, 0xFF}, {31, 0x01, -1}, {256, 0x01, -1}, {40, 0, -1}};
    for (const Case& c : cases) {
        unit.SetMisstoredByte(c.offset, c.flip);
        EXPECT_EQ(unit.MisstoredByte(), c.expectedByte < 0 ? -1 : c.offset);
        // Writing all the pages again for each case also clears the byte spoiled by the case
        // before. On zeros the wrong byte equals the flip: offset 193 with 01 is byte 1 of page 12
        // and reads 01.
        for (int page = 2; page <= 15; ++page) {
            char frame[64];
            snprintf(frame, sizeof frame, "S204F%02X%sP??", page * 16, zeros.c_str());
            ASSERT_EQ(Exchange(unit, frame), "A20\n19\n");
        }
        // Checks the whole writable range, so a fault that touched a neighbouring byte or the same
        // place in another page would show.
        for (int i = 32; i < 256; ++i) {
            const int expected = i == c.offset && c.expectedByte >= 0 ? c.expectedByte : 0;
            ASSERT_EQ(unit.Memory()[static_cast<size_t>(i)], expected) << c.offset << " byte " << i;
        }
    }
}
