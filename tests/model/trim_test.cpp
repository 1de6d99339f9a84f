/*
 * Pins the exact numbers and text that the trim arithmetic and the debug log produce. The
 * arithmetic checks compare fixed inputs with whole words or counts, so a change of scale,
 * rounding or tag digit shows at once. The log checks build on each other: first the header's
 * length, then the format of one line, then the log that stacks lines under that header and cuts
 * its text once it grows past a limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/unit/TrimMath.h"

namespace {

TEST(TrimMath, OverrideWords) {
    // The low 12 bits rise by 800 per point, from 0x320 (800) to 0xFA0 (4000), under a fixed top
    // digit A.
    const uint16_t dac[] = {0xA320, 0xA640, 0xA960, 0xAC80, 0xAFA0};
    for (int i = 0; i < TRIM_POINTS; ++i) EXPECT_EQ(DacOverrideWord(i), dac[i]) << i;
    // The low 12 bits carry 128 counts per mA under a top digit B: 10.5 * 128 = 1344 = 0x540.
    EXPECT_EQ(CurrentOverrideWord(false, 10.5), 0xB540);
    EXPECT_EQ(CurrentOverrideWord(false, 0.0), 0xB000);
    EXPECT_EQ(CurrentOverrideWord(false, 22.0), 0xBB00);
    EXPECT_EQ(CurrentOverrideWord(false, 4.009), 0xB201);  // 513.152 truncated
    EXPECT_EQ(CurrentOverrideWord(true, 10.5), 0);
}

TEST(TrimMath, TrimValues) {
    struct Case {
        int point;
        double ma;
        uint16_t trim;
    };
    // Each result is twice the point's nominal count less 200 * ma: 4.01 at point 0 gives 1600 -
    // 802 = 798.
    const Case cases[] = {
        {0, 4.01, 798},    {2, 12.05, 2390},
        {2, 12.0, 2400},   {4, 20.0, 4000},
        {1, 7.9999, 1600},                                     // 1600.02 truncated toward zero
        {0, 0.0, 1600},    {0, 22.0, 0xFFFF & (1600 - 4400)},  // far from nominal: wraps as a 16-bit count
    };
    for (const Case& c : cases) EXPECT_EQ(TrimValue(c.point, c.ma), c.trim) << c.point << " " << c.ma;
    // Four digits is a minimum width, so 798 is padded while 64336 keeps its fifth digit.
    EXPECT_EQ(TrimText(798), "0798");
    EXPECT_EQ(TrimText(2390), "2390");
    EXPECT_EQ(TrimText(64336), "64336");
}

TEST(TrimMath, ZeroOffsetCount) {
    EXPECT_EQ(ZeroOffsetCount(45.6), 456);
    EXPECT_EQ(ZeroOffsetCount(180.0), 1800);
    EXPECT_EQ(ZeroOffsetCount(359.9), 3599);
    // Counts are tenths, truncated: 0.9 becomes 0, not 1.
    EXPECT_EQ(ZeroOffsetCount(0.09), 0);
}

TEST(DebugLogText, HeaderIs223Characters) {
    const std::string& h = LogHeader();
    ASSERT_EQ(h.size(), LOG_HEADER_LENGTH);
    EXPECT_EQ(h.substr(0, 112),
              "Td[ms] Msg   St RX1    RX1 TX  RX2    RX2 TX  SIN    COS      MLAMBDA  FLAMBDA  MAG     CURRENT  "
              "DAC     GAIN \r\n");
    EXPECT_EQ(h.substr(112), std::string(109, '-') + "\r\n");
    EXPECT_EQ(h.find('\n'), 111u);
}

TEST(DebugLogText, LineFormatAndSignedness) {
    LiveData v;
    v.status = 0x52;
    v.pos_L = 1800;
    v.pos_F = -1;
    v.val_n = 42;
    v.val_a = 40000;  // unsigned: shown as a large positive number
    v.val_A = 7;
    v.val_b = 0xFFFF;
    v.val_B = 12;
    v.val_s = -300;
    v.val_c = 250;
    v.val_M = 900;
    v.out_C = 512;
    v.val_D = 2400;
    v.val_g = 200;
    EXPECT_EQ(FormatLogLine(70, v),
              "0070>  00042 52 a+40000 A+0007  b+65535 B+0012  s-0300 c+0250   L+1800   F-0001   "
              "M+0900  C+0512   D+2400  g+200 \r\n");
    // The time column shows the low 32 bits as a signed number.
    LiveData zero;
    EXPECT_EQ(FormatLogLine(0x1FFFFFFFFull, zero).substr(0, 7), "-0001> ");
    EXPECT_EQ(FormatLogLine(5, zero),
              "0005>  00000 00 a+0000 A+0000  b+0000 B+0000  s+0000 c+0000   L+0000   F+0000   M+0000  "
              "C+0000   D+0000  g+00 \r\n");
}

TEST(DebugLogText, NewestLineOnTopAndCutTo1110) {
    DebugLog log;
    EXPECT_EQ(log.Text(), LogHeader());
    log.AddLine("first\r\n");
    log.AddOffline();
    EXPECT_EQ(log.Text(), LogHeader() + "Offline\r\nfirst\r\n");

    LiveData v;
    const std::string line = FormatLogLine(10, v);
    std::size_t lines = 2;
    // Fills the log as far as the limit allows. A cut made too early would shrink the text and
    // keep this loop from ending.
    while (log.Text().size() + line.size() <= LOG_LIMIT) {
        log.AddLine(line);
        ++lines;
    }
    EXPECT_GT(log.Text().size(), 29000u);
    const std::string before = log.Text();
    const std::string newest = "newest" + std::string(line.size(), '.') + "\r\n";  // crosses the limit
    log.AddLine(newest);
    ASSERT_EQ(log.Text().size(), 1110u);
    // The cut counts characters, not lines, so the oldest line kept may end in the middle.
    EXPECT_EQ(log.Text(), (LogHeader() + newest + before.substr(LOG_HEADER_LENGTH)).substr(0, 1110));
    EXPECT_GT(lines, 200u);
}

TEST(DebugLogText, PortErrorPrefixHasNoLineBreak) {
    DebugLog log;
    log.AddLine("x\r\n");
    log.PrefixPortError();
    EXPECT_EQ(log.Text(), "COM Port ERROR...close this window and try to reconect" + LogHeader() + "x\r\n");
}

}  // namespace
