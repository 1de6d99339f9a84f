// The digest a check file and the record name a parameter set by: SHA-256 from
// the system's cryptography (the standard's own test vectors), taken of the
// unit's memory image without the date, and the image kept as hex text that
// reads back as the same set and refuses anything else.

#include <gtest/gtest.h>

#include <string>

#include "files/ParameterDigest.h"
#include "files/Sha256.h"
#include "support/SampleRecords.h"

namespace {

std::string DigestOf(const std::string& text) {
    return Sha256Text(Sha256(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

TEST(Sha256, GivesTheStandardsTestVectors) {
    EXPECT_EQ(DigestOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(DigestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(DigestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(DigestOf(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(ParameterDigest, NamesTheSetWithoutItsDate) {
    const CalParams set = SampleRecord();
    CalParams undated = set;
    undated.cal_day = NOT_SET_8;
    undated.cal_month = NOT_SET_8;
    undated.cal_year = NOT_SET_16;
    EXPECT_EQ(ParameterDigest(set), ParameterDigest(undated)) << "a calibration file holds no date";
    CalParams moved = set;
    moved.point_pos[1] = static_cast<uint16_t>(moved.point_pos[1] + 1);
    CalParams renamed = set;
    SetText(renamed.serial_no, "SN18");
    EXPECT_NE(ParameterDigest(moved), ParameterDigest(set));
    EXPECT_NE(ParameterDigest(renamed), ParameterDigest(set));
    EXPECT_EQ(ParameterDigest(set).size(), 64u);
}

TEST(ParameterDigest, TheImageTextReadsBackAsTheSameSetAndNothingElse) {
    const CalParams set = SampleRecord();
    const std::string text = ParameterImageText(set);
    ASSERT_EQ(text.size(), 512u);
    CalParams back{};
    ASSERT_TRUE(ParamsFromImageText(text, back));
    EXPECT_TRUE(SameParams(back, set));
    EXPECT_EQ(ParameterImageText(back), text);

    std::string lower = text;
    lower[0] = 'f';
    std::string notHex = text;
    notHex[100] = 'G';
    // An image the set does not pack to: a position past the circle (3600 and up).
    std::string offCircle = text;
    offCircle.replace(80, 4, "0E11");
    for (const std::string& bad : {text.substr(2), text + "FF", lower, notHex, offCircle}) {
        CalParams untouched = set;
        EXPECT_FALSE(ParamsFromImageText(bad, untouched)) << bad;
        EXPECT_TRUE(SameParams(untouched, set));
    }
}

}  // namespace
