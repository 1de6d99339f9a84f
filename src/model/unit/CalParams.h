#pragma once
// The unit's complete parameter set: a plain value record, copied whole.
// Counts: angles 0.1 deg (0..3599), currents 1/128 mA, readings 0.1 unit (signed),
// times 0.01 s. Not set: 0xFFFF in 16-bit fields, -1 in readings, 255 in bytes,
// an empty text in texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int MAX_POINTS = 20;
// The counts of a displayed unit: readings in tenths, currents in 1/128 mA.
constexpr double READING_COUNTS_PER_UNIT = 10.0;
constexpr double CURRENT_COUNTS_PER_MA = 128.0;
constexpr uint16_t NOT_SET_16 = 0xFFFF;
constexpr uint8_t NOT_SET_8 = 0xFF;
constexpr int16_t NOT_SET_READING = -1;

constexpr int SERIAL_NO_LEN = 10;
constexpr int TYPE_LEN = 10;
constexpr int UNITS_LEN = 6;

struct CalParams {
    uint16_t point_pos[MAX_POINTS];
    uint16_t point_current[MAX_POINTS];
    int16_t point_reading[MAX_POINTS];
    uint8_t no_of_points;
    uint16_t output_error_value;
    uint16_t time_1;
    uint16_t time_2;
    uint16_t sw_pos;
    uint16_t sw_hys;
    uint8_t switch_0_type;
    uint16_t switch_0_pos;
    uint16_t switch_0_hys;
    uint8_t switch_1_type;
    uint16_t switch_1_pos;
    uint16_t switch_1_hys;
    char serial_no[SERIAL_NO_LEN + 1];
    char type[TYPE_LEN + 1];
    char units[UNITS_LEN + 1];
    uint8_t cal_day;
    uint8_t cal_month;
    uint16_t cal_year;
};

// Writes the factory defaults into every field (texts emptied, date not set).
void SetFactoryDefaults(CalParams& params);

// Field-by-field equality; texts compare up to their terminating NUL.
bool SameParams(const CalParams& a, const CalParams& b);

// A text field as a string (up to its NUL, never past the array).
template <std::size_t N>
std::string TextOf(const char (&field)[N]) {
    std::size_t len = 0;
    while (len < N && field[len] != '\0') ++len;
    return std::string(field, len);
}

// Copies at most N-1 characters and terminates: nothing is written past the field.
template <std::size_t N>
void SetText(char (&field)[N], std::string_view text) {
    std::size_t len = text.size() < N - 1 ? text.size() : N - 1;
    for (std::size_t i = 0; i < len; ++i) field[i] = text[i];
    field[len] = '\0';
}

// Empties points first..19: 0xFFFF positions and currents, -1 readings.
void ClearPointsFrom(CalParams& params, int first);

// True when the date fields all hold their not-set values.
bool DateNotSet(const CalParams& params);
