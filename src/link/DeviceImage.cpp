#include "link/DeviceImage.h"

#include "model/unit/Angles.h"

namespace {

// The first field sits at 32, the start of page 2 (FIRST_PAGE * PAGE_SIZE), because the pages
// below it are never transferred.
constexpr int AT_NO_OF_POINTS = 32;
constexpr int AT_OUTPUT_ERROR = 34;
// There is room for 22 points before AT_READINGS: (128 - 40) / 4. With a larger MAX_POINTS, point
// 22 would land on the first reading.
constexpr int AT_TABLE = 40;      // 4 bytes per point: position, current
constexpr int AT_READINGS = 128;  // 2 bytes per point
constexpr int AT_TIME_1 = 192;
constexpr int AT_TIME_2 = 194;
constexpr int AT_SW_POS = 196;
constexpr int AT_SW_HYS = 198;
constexpr int AT_SWITCH_0_TYPE = 200;
// The one-byte type before it puts this 16-bit value at an odd offset, which works because Put16
// and Get16 go byte by byte.
constexpr int AT_SWITCH_0_POS = 201;
constexpr int AT_SWITCH_0_HYS = 203;
constexpr int AT_SWITCH_1_TYPE = 205;
constexpr int AT_SWITCH_1_POS = 206;
constexpr int AT_SWITCH_1_HYS = 208;
constexpr int AT_UNITS = 210;
constexpr int AT_SERIAL_NO = 216;
constexpr int AT_TYPE = 226;
constexpr int AT_CAL_DAY = 236;
constexpr int AT_CAL_MONTH = 237;
constexpr int AT_CAL_YEAR = 238;

constexpr uint16_t HALF_TURN = 1800;

// Offsets are the layout's own constants, always inside the image.
std::size_t Offset(int at) { return static_cast<std::size_t>(at); }

// High byte first, whatever the host's byte order: 1800 (0x0708) is stored as 07 08.
void Put16(DeviceImage& image, int at, uint16_t value) {
    image[Offset(at)] = static_cast<uint8_t>(value >> 8);
    image[Offset(at) + 1] = static_cast<uint8_t>(value & 0xFF);
}

uint16_t Get16(const DeviceImage& image, int at) {
    return static_cast<uint16_t>((image[Offset(at)] << 8) | image[Offset(at) + 1]);
}

// The unit counts absolute positions from the opposite side of the dial.
uint16_t ToUnitFrame(uint16_t pos) { return pos == NOT_SET_16 ? pos : AngleSum(pos, HALF_TURN); }
uint16_t FromUnitFrame(uint16_t pos) { return pos == NOT_SET_16 ? pos : AngleDiff(HALF_TURN, pos); }

template <std::size_t N>
void PutText(DeviceImage& image, int at, const char (&field)[N]) {
    // No terminator is written. The bytes after a short text keep the 0xFF of FillImage, which is
    // where GetText stops.
    for (std::size_t i = 0; i < N - 1 && field[i] != '\0'; ++i) image[Offset(at) + i] = static_cast<uint8_t>(field[i]);
}

// The field ends at the first 0xFF; a zero byte inside it is kept like any other.
template <std::size_t N>
void GetText(const DeviceImage& image, int at, char (&field)[N]) {
    std::size_t len = 0;
    // A text that fills its field has no 0xFF behind it, so the length limit ends the loop and
    // leaves room for the terminator.
    while (len < N - 1 && image[Offset(at) + len] != 0xFF) {
        field[len] = static_cast<char>(image[Offset(at) + len]);
        ++len;
    }
    field[len] = '\0';
}

}  // namespace

void FillImage(DeviceImage& image) { image.fill(0xFF); }

void PackImage(const CalParams& p, DeviceImage& image) {
    FillImage(image);
    image[AT_NO_OF_POINTS] = p.no_of_points;
    Put16(image, AT_OUTPUT_ERROR, p.output_error_value);
    // All MAX_POINTS slots are packed, whatever no_of_points says, so entries beyond the count
    // survive a round trip too.
    for (int k = 0; k < MAX_POINTS; ++k) {
        Put16(image, AT_TABLE + 4 * k, ToUnitFrame(p.point_pos[k]));
        Put16(image, AT_TABLE + 4 * k + 2, p.point_current[k]);
        // Readings are signed; the cast keeps the bit pattern, so -5 travels as FF FB and
        // UnpackImage casts it back to -5.
        Put16(image, AT_READINGS + 2 * k, static_cast<uint16_t>(p.point_reading[k]));
    }
    Put16(image, AT_TIME_1, p.time_1);
    Put16(image, AT_TIME_2, p.time_2);
    Put16(image, AT_SW_POS, ToUnitFrame(p.sw_pos));
    Put16(image, AT_SW_HYS, p.sw_hys);
    image[AT_SWITCH_0_TYPE] = p.switch_0_type;
    Put16(image, AT_SWITCH_0_POS, ToUnitFrame(p.switch_0_pos));
    Put16(image, AT_SWITCH_0_HYS, p.switch_0_hys);
    image[AT_SWITCH_1_TYPE] = p.switch_1_type;
    Put16(image, AT_SWITCH_1_POS, ToUnitFrame(p.switch_1_pos));
    Put16(image, AT_SWITCH_1_HYS, p.switch_1_hys);
    PutText(image, AT_UNITS, p.units);
    PutText(image, AT_SERIAL_NO, p.serial_no);
    PutText(image, AT_TYPE, p.type);
    image[AT_CAL_DAY] = p.cal_day;
    image[AT_CAL_MONTH] = p.cal_month;
    Put16(image, AT_CAL_YEAR, p.cal_year);
}

// Values are taken as they stand, with no range check: an image of all 0xFF gives a no_of_points
// byte of 255 and empty texts.
void UnpackImage(const DeviceImage& image, CalParams& p) {
    p.no_of_points = image[AT_NO_OF_POINTS];
    p.output_error_value = Get16(image, AT_OUTPUT_ERROR);
    for (int k = 0; k < MAX_POINTS; ++k) {
        p.point_pos[k] = FromUnitFrame(Get16(image, AT_TABLE + 4 * k));
        p.point_current[k] = Get16(image, AT_TABLE + 4 * k + 2);
        p.point_reading[k] = static_cast<int16_t>(Get16(image, AT_READINGS + 2 * k));
    }
    p.time_1 = Get16(image, AT_TIME_1);
    p.time_2 = Get16(image, AT_TIME_2);
    p.sw_pos = FromUnitFrame(Get16(image, AT_SW_POS));
    p.sw_hys = Get16(image, AT_SW_HYS);
    p.switch_0_type = image[AT_SWITCH_0_TYPE];
    p.switch_0_pos = FromUnitFrame(Get16(image, AT_SWITCH_0_POS));
    p.switch_0_hys = Get16(image, AT_SWITCH_0_HYS);
    p.switch_1_type = image[AT_SWITCH_1_TYPE];
    p.switch_1_pos = FromUnitFrame(Get16(image, AT_SWITCH_1_POS));
    p.switch_1_hys = Get16(image, AT_SWITCH_1_HYS);
    GetText(image, AT_UNITS, p.units);
    GetText(image, AT_SERIAL_NO, p.serial_no);
    GetText(image, AT_TYPE, p.type);
    p.cal_day = image[AT_CAL_DAY];
    p.cal_month = image[AT_CAL_MONTH];
    p.cal_year = Get16(image, AT_CAL_YEAR);
}
