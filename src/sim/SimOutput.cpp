// What the simulated unit measures and drives: the pointer's position, the
// output current from its table or an override, the DAC code through the loop
// trims, and the status and debug blocks that report them.

#include <algorithm>
#include <cmath>

#include "model/unit/Angles.h"
#include "sim/SimUnit.h"
#include "sim/SimWords.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int OFFSET_POINT_COUNT = 32;
constexpr int OFFSET_ERROR_VALUE = 34;
constexpr int OFFSET_TABLE = 40;
constexpr uint16_t SENSOR_MAGNITUDE = 2000;
constexpr uint16_t NO_TARGET_MAGNITUDE = 37;
constexpr uint8_t GAIN_NORMAL = 12;
constexpr uint8_t GAIN_MAX = 63;

}  // namespace

// The table as the unit keeps it, positions in its own frame: the unit reads its
// memory as it stands, without the tool's rotation or repairs.
uint16_t SimUnit::TableCurrent(uint16_t unitPos) const {
    CalParams table{};
    table.no_of_points = m_memory[OFFSET_POINT_COUNT];
    table.output_error_value = Get16(m_memory, OFFSET_ERROR_VALUE);
    for (int k = 0; k < MAX_POINTS; ++k) {
        table.point_pos[k] = Get16(m_memory, OFFSET_TABLE + 4 * k);
        table.point_current[k] = Get16(m_memory, OFFSET_TABLE + 4 * k + 2);
    }
    return PosToCurrent(table, unitPos);
}

uint16_t SimUnit::OutputCurrent() const {
    switch (m_override >> 12) {
        case 0xB:
            return m_override & 0x0FFF;
        case 0xA:
            return static_cast<uint16_t>((m_override & 0x0FFF) * 128 / 200);  // 200 DAC codes per mA
        default:
            break;
    }
    if (m_noTarget) return Get16(m_memory, OFFSET_ERROR_VALUE);
    return TableCurrent(UnitPosition());
}

// DAC code that drives `current` (1/128 mA) through the trim curve: trim k is
// the code that gives the ideal current at (k + 1) * 4 mA.
uint16_t SimUnit::DacCode(uint16_t current) const {
    if (m_override >> 12 == 0xA) return m_override & 0x0FFF;
    if (current == 0xFFFF) return 0;
    const double nominal = current * 200.0 / 128.0;
    for (uint16_t t : m_loopTrim)
        if (t > 4095) return static_cast<uint16_t>(std::min(nominal, 4095.0));
    int k = static_cast<int>(nominal / 800.0) - 1;  // segment between point k and k + 1
    if (k < 0) k = 0;
    if (k > 3) k = 3;
    const double n0 = (k + 1) * 800.0;
    const auto low = static_cast<size_t>(k);
    const double code = m_loopTrim[low] + (nominal - n0) * (m_loopTrim[low + 1] - m_loopTrim[low]) / 800.0;
    if (code < 0) return 0;
    if (code > 4095) return 4095;
    return static_cast<uint16_t>(std::floor(code + 0.5));
}

void SimUnit::SetDacError(double gain, double offsetMa) {
    m_dacGain = gain;
    m_dacOffsetMa = offsetMa;
}

double SimUnit::MeterCurrentMa() const { return m_dacGain * DacCode(OutputCurrent()) / 200.0 + m_dacOffsetMa; }

std::vector<uint8_t> SimUnit::StatusBlock() const {
    std::vector<uint8_t> out{Status()};
    const uint16_t pos = UnitPosition();
    Put16(out, pos);
    Put16(out, pos);
    Put16(out, OutputCurrent());
    return out;
}

// Debug block 1: status, the sensor angle (L) and the position after the zero
// offset (F) in the unit's own frame, output current, message counter and the
// two receive channels.
std::vector<uint8_t> SimUnit::DebugBlock1() const {
    std::vector<uint8_t> out{Status()};
    Put16(out, m_noTarget ? NO_POSITION : m_rawAngle);
    Put16(out, UnitPosition());
    Put16(out, OutputCurrent());
    out.push_back(0xFF);
    Put16(out, static_cast<uint16_t>(m_debugCounter & 0xFFFF));
    const double angle = m_rawAngle * PI / 1800.0;
    const double mag = m_noTarget ? NO_TARGET_MAGNITUDE : SENSOR_MAGNITUDE;
    Put16(out, static_cast<uint16_t>(2048 + std::lround(mag * std::sin(angle) / 2)));
    Put16(out, static_cast<uint16_t>(2048 - std::lround(mag * std::sin(angle) / 2)));
    Put16(out, static_cast<uint16_t>(2048 + std::lround(mag * std::cos(angle) / 2)));
    return out;
}

// Debug block 2: second receive channel, sine and cosine of the sensor angle
// scaled by the magnitude, magnitude, gain and DAC code.
std::vector<uint8_t> SimUnit::DebugBlock2() const {
    std::vector<uint8_t> out;
    const double angle = m_rawAngle * PI / 1800.0;
    const double mag = m_noTarget ? NO_TARGET_MAGNITUDE : SENSOR_MAGNITUDE;
    const long s = m_noTarget ? 0 : std::lround(mag * std::sin(angle));
    const long c = m_noTarget ? 0 : std::lround(mag * std::cos(angle));
    Put16(out, static_cast<uint16_t>(2048 - std::lround(mag * std::cos(angle) / 2)));
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(s)));
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(c)));
    Put16(out, static_cast<uint16_t>(mag));
    out.push_back(0xFF);
    out.push_back(0xFF);
    out.push_back(m_noTarget ? GAIN_MAX : GAIN_NORMAL);
    Put16(out, DacCode(OutputCurrent()));
    out.push_back(0xFF);
    out.push_back(0xFF);
    out.push_back(0xFF);
    return out;
}
