/*
 * Pins the byte layout that PackImage gives a CalParams record in a DeviceImage, and checks that
 * UnpackImage reads it back. Expected images start as all 0xFF from Blank and get their known
 * bytes through Set, so a byte that no field owns must come out as 0xFF. Further tests cover the
 * half-turn shift of positions, texts that fill their fields, a blank image, and whole records
 * sent through both functions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "link/DeviceImage.h"
#include "support/SampleRecords.h"

namespace {

DeviceImage Blank() {
    DeviceImage image;
    image.fill(0xFF);
    return image;
}

// Nothing checks the end of the image, so at plus the number of bytes must not exceed IMAGE_SIZE.
void Set(DeviceImage& image, int at, std::vector<uint8_t> bytes) {
    for (uint8_t b : bytes) image[at++] = b;
}

TEST(DeviceImage, FillSetsEveryByteToFF) {
    DeviceImage image{};
    FillImage(image);
    for (int i = 0; i < IMAGE_SIZE; ++i) ASSERT_EQ(image[i], 0xFF) << i;
}

TEST(DeviceImage, FactoryRecordPacksByteForByte) {
    DeviceImage expected = Blank();
    Set(expected, 32, {0x02});
    Set(expected, 34, {0x01, 0x80});
    // A point takes four bytes, high byte first: position, then current. Positions are stored half
    // a turn on, modulo 3600: 2250 + 1800 = 4050, less 3600 gives 450, or 0x01C2.
    Set(expected, 40, {0x01, 0xC2, 0x02, 0x00});  // 2250 -> 450, 4.00 mA
    Set(expected, 44, {0x0C, 0x4E, 0x0A, 0x00});  // 1350 -> 3150, 20.00 mA
    Set(expected, 128, {0x00, 0x00, 0x03, 0xE8});
    Set(expected, 192, {0x00, 0x0A, 0x00, 0x0A, 0x03, 0xDE, 0x00, 0x87, 0x02, 0x04, 0x65, 0x00, 0x87,
                        0x01, 0x09, 0xAB, 0x00, 0x87});

    DeviceImage image{};  // zeros: packing must overwrite everything
    PackImage(FactoryRecord(), image);
    for (int i = 0; i < IMAGE_SIZE; ++i)
        EXPECT_EQ(image[i], expected[i]) << "byte " << i;
}

TEST(DeviceImage, HalfTurnRotationAndNotSetPassThrough) {
    CalParams p = FactoryRecord();
    // 1800 + 1800 is a full 3600, which must wrap to 0 and not be stored as 3600.
    p.point_pos[0] = 1800;
    p.point_pos[1] = 0xFFFF;
    p.sw_pos = 1800;
    p.switch_0_pos = 0;
    p.switch_1_pos = 0xFFFF;
    p.sw_hys = 1800;  // a difference: never rotated
    DeviceImage image;
    PackImage(p, image);
    EXPECT_EQ(image[40], 0x00); EXPECT_EQ(image[41], 0x00);
    EXPECT_EQ(image[44], 0xFF); EXPECT_EQ(image[45], 0xFF);
    EXPECT_EQ(image[196], 0x00); EXPECT_EQ(image[197], 0x00);
    EXPECT_EQ(image[198], 0x07); EXPECT_EQ(image[199], 0x08);
    EXPECT_EQ(image[201], 0x07); EXPECT_EQ(image[202], 0x08);  // 0 -> 1800
    EXPECT_EQ(image[206], 0xFF); EXPECT_EQ(image[207], 0xFF);

    DeviceImage stored = Blank();
    Set(stored, 40, {0x00, 0x00});
    Set(stored, 44, {0xFF, 0xFF});
    Set(stored, 196, {0x00, 0x00});
    CalParams back{};
    // Two half turns make a full one, so unpacking shifts by 1800 again and 0 becomes 1800. 0xFFFF
    // has to be left out of the shift, or "not set" would turn into a real position.
    UnpackImage(stored, back);
    EXPECT_EQ(back.point_pos[0], 1800);
    EXPECT_EQ(back.point_pos[1], 0xFFFF);
    EXPECT_EQ(back.sw_pos, 1800);
    EXPECT_EQ(back.switch_0_pos, 0xFFFF);
}

TEST(DeviceImage, TextsFillTheirFieldsWithoutTerminator) {
    CalParams p = FactoryRecord();
    SetText(p.serial_no, "0123456789");
    SetText(p.type, "G1");
    SetText(p.units, "mmH2O!");
    DeviceImage image;
    PackImage(p, image);
    EXPECT_EQ(std::memcmp(&image[216], "0123456789", 10), 0);
    EXPECT_EQ(image[226], 'G'); EXPECT_EQ(image[227], '1');
    for (int i = 228; i < 236; ++i) EXPECT_EQ(image[i], 0xFF) << i;
    EXPECT_EQ(std::memcmp(&image[210], "mmH2O!", 6), 0);
    EXPECT_EQ(image[236], 0xFF);  // the text did not run into the date

    CalParams back{};
    // The units field (210 to 215) runs straight into the serial number at 216, so unpacking must
    // stop at the field's width. Reading on to the next 0xFF would join the texts.
    UnpackImage(image, back);
    EXPECT_EQ(TextOf(back.serial_no), "0123456789");
    EXPECT_EQ(TextOf(back.type), "G1");
    EXPECT_EQ(TextOf(back.units), "mmH2O!");
}

TEST(DeviceImage, BlankUnitUnpacksToNotSet) {
    CalParams p = FactoryRecord();
    // An old text is put in first, so the test fails if unpacking leaves a blank field untouched.
    SetText(p.serial_no, "OLD");
    UnpackImage(Blank(), p);
    EXPECT_EQ(p.no_of_points, 255);
    for (int k = 0; k < MAX_POINTS; ++k) {
        EXPECT_EQ(p.point_pos[k], 0xFFFF);
        EXPECT_EQ(p.point_current[k], 0xFFFF);
        // Two 0xFF bytes read as a signed 16-bit value give -1, so a real reading of -1 has the
        // same bytes as an unset one.
        EXPECT_EQ(p.point_reading[k], -1);
    }
    for (uint16_t v : {p.output_error_value, p.time_1, p.time_2, p.sw_pos, p.sw_hys, p.switch_0_pos,
                       p.switch_0_hys, p.switch_1_pos, p.switch_1_hys})
        EXPECT_EQ(v, 0xFFFF);
    EXPECT_EQ(p.switch_0_type, 255);
    EXPECT_EQ(p.switch_1_type, 255);
    EXPECT_EQ(TextOf(p.serial_no), "");
    EXPECT_EQ(TextOf(p.type), "");
    EXPECT_EQ(TextOf(p.units), "");
    EXPECT_TRUE(DateNotSet(p));
}

TEST(DeviceImage, PackThenUnpackKeepsInRangeRecords) {
    std::vector<CalParams> records;
    records.push_back(FactoryRecord());

    CalParams full = FactoryRecord();
    full.no_of_points = 20;
    for (int k = 0; k < MAX_POINTS; ++k) {
        // The positions pass through zero: k = 10 gives 3600 % 3600 = 0, which is stored as 1800.
        full.point_pos[k] = static_cast<uint16_t>((1900 + 170 * k) % 3600);
        full.point_current[k] = static_cast<uint16_t>(512 + 100 * k);
        full.point_reading[k] = static_cast<int16_t>(-10000 + 1000 * k);
    }
    full.output_error_value = 256;
    full.time_1 = 1;
    full.time_2 = 2000;
    full.sw_pos = 3599;
    full.sw_hys = 0;
    full.switch_0_type = 255;
    full.switch_0_pos = 1799;
    full.switch_0_hys = 3599;
    full.switch_1_type = 0;
    full.switch_1_pos = 1801;
    full.switch_1_hys = 1;
    SetText(full.serial_no, "SN-0000017");
    SetText(full.type, "G100");
    SetText(full.units, "bar");
    full.cal_day = 31;
    full.cal_month = 12;
    full.cal_year = 2007;
    records.push_back(full);

    CalParams edges = FactoryRecord();
    edges.point_pos[0] = 0;
    edges.point_pos[1] = 1800;
    edges.point_reading[0] = 10000;
    edges.point_reading[1] = -1;
    edges.switch_0_type = 1;
    // The literal is split because a hex escape takes in every hex digit after it, and C is one.
    SetText(edges.units, "\xB0" "C");
    edges.cal_day = 1;
    edges.cal_month = 1;
    edges.cal_year = 0;
    records.push_back(edges);

    for (std::size_t i = 0; i < records.size(); ++i) {
        DeviceImage image;
        PackImage(records[i], image);
        for (int b = 0; b < 32; ++b) EXPECT_EQ(image[b], 0xFF) << "record " << i << " byte " << b;
        CalParams back{};
        // Filled with a pattern so that a field UnpackImage fails to write keeps 0x5A5A or the
        // like and does not pass as a plausible zero.
        std::memset(&back, 0x5A, sizeof back);
        UnpackImage(image, back);
        EXPECT_TRUE(SameParams(back, records[i])) << "record " << i;
    }
}

}  // namespace
