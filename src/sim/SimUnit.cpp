#include "sim/SimUnit.h"

#include <algorithm>
#include <cmath>

#include "model/Angles.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int MAX_WRITE_BYTES = 32;  // longest write a frame may carry
constexpr int OFFSET_POINT_COUNT = 32;
constexpr int OFFSET_ERROR_VALUE = 34;
constexpr int OFFSET_TABLE = 40;
constexpr uint16_t SENSOR_MAGNITUDE = 2000;
constexpr uint16_t NO_TARGET_MAGNITUDE = 37;
constexpr uint8_t GAIN_NORMAL = 12;
constexpr uint8_t GAIN_MAX = 63;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsHex(char c) { return HexDigit(c) >= 0; }

int HexByte(const std::string& text, size_t at) {
    return HexDigit(text[at]) * 16 + HexDigit(text[at + 1]);
}

std::string HexOf(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

uint16_t Get16(const DeviceImage& m, int at) {
    const auto i = static_cast<size_t>(at);
    return static_cast<uint16_t>((m[i] << 8) | m[i + 1]);
}

uint16_t Get16(const std::vector<uint8_t>& v, size_t at) {
    return static_cast<uint16_t>((v[at] << 8) | v[at + 1]);
}

// Offsets off the circle (0xFFFF = never set) count as no offset.
uint16_t EffectiveOffset(uint16_t offset) { return offset < 3600 ? offset : 0; }

}  // namespace

SimUnit::SimUnit() { FillImage(m_memory); }

void SimUnit::LoadParams(const CalParams& params) { PackImage(params, m_memory); }

CalParams SimUnit::Params() const {
    CalParams p;
    UnpackImage(m_memory, p);
    return p;
}

void SimUnit::LoadFactoryDefaults() {
    CalParams p;
    SetFactoryDefaults(p);
    LoadParams(p);
}

uint8_t SimUnit::Status() const { return m_override != 0 ? STATUS_SERVICE : m_status; }

void SimUnit::SetFirmware(uint8_t major, uint8_t minor, uint8_t patch) {
    m_firmware[0] = major;
    m_firmware[1] = minor;
    m_firmware[2] = patch;
}

void SimUnit::SetRawAngle(uint16_t tenths) { m_rawAngle = static_cast<uint16_t>(tenths % 3600); }

void SimUnit::SetToolPosition(uint16_t tenths) {
    // tool = AngleDiff(1800, raw + offset)  <=>  raw = (tool + 1800) - offset
    const uint16_t unitPos = AngleSum(static_cast<uint16_t>(tenths % 3600), 1800);
    m_rawAngle = AngleDiff(EffectiveOffset(m_zeroOffset), unitPos);
}

uint16_t SimUnit::UnitPosition() const {
    if (m_noTarget) return NO_POSITION;
    return AngleSum(m_rawAngle, EffectiveOffset(m_zeroOffset));
}

void SimUnit::SetSweep(bool on, int tenthsPerSecond) {
    m_sweep = on;
    m_sweepRate = tenthsPerSecond;
    m_sweepMilliTenths = 0;
}

void SimUnit::Advance(int ms) {
    if (ms <= 0) return;
    m_nowMs += ms;
    if (m_sweep) {
        m_sweepMilliTenths += static_cast<long long>(m_sweepRate) * ms;
        const long long whole = m_sweepMilliTenths / 1000;
        m_sweepMilliTenths -= whole * 1000;
        long long angle = (m_rawAngle + whole) % 3600;
        if (angle < 0) angle += 3600;
        m_rawAngle = static_cast<uint16_t>(angle);
    }
}

// ---- the line ----

void SimUnit::Receive(const uint8_t* data, size_t len) {
    if (m_hungUp) return;
    for (size_t i = 0; i < len; ++i) TakeByte(static_cast<char>(data[i]));
}

size_t SimUnit::Transmit(uint8_t* out, size_t max) {
    if (m_hungUp) return 0;
    size_t n = 0;
    while (n < max && !m_out.empty() && m_out.front().dueMs <= m_nowMs) {
        const std::string& bytes = m_out.front().bytes;
        while (n < max && m_outSent < bytes.size()) out[n++] = static_cast<uint8_t>(bytes[m_outSent++]);
        if (m_outSent == bytes.size()) {
            m_out.pop_front();
            m_outSent = 0;
        }
    }
    return n;
}

void SimUnit::HangUp() {
    if (m_hungUp) return;
    m_hungUp = true;
    m_inFrame.clear();
    m_out.clear();
    m_outSent = 0;
    ++m_stats.hangups;
}

void SimUnit::DropLine() {
    m_inFrame.clear();
    m_out.clear();
    m_outSent = 0;
}

void SimUnit::Reconnect() {
    m_hungUp = false;
    ++m_connection;
    m_inFrame.clear();
    m_out.clear();
    m_outSent = 0;
}

// Frames arrive a byte at a time and are checked as they grow; a byte that
// cannot continue the frame drops it (a new 'S' or 'J' starts the next one).
void SimUnit::TakeByte(char c) {
    if (m_inFrame.empty()) {
        if (c == 'S' || c == 'J') m_inFrame.push_back(c);
        return;
    }
    const size_t i = m_inFrame.size();
    bool fits = false;
    if (m_inFrame[0] == 'J') {
        static const char INIT[] = "J0280";
        fits = c == INIT[i];
        if (fits && i == 4) {
            m_inFrame.clear();
            HandleInit();
            return;
        }
    } else if (i <= 6) {
        fits = IsHex(c);
    } else if (i == 7) {
        fits = c == 'R' || c == 'P' || IsHex(c);
    } else if (m_inFrame[7] == 'R') {
        if (i == 8 || i == 9) fits = IsHex(c);
        else if (i == 10) fits = c == 'P';
        else fits = c == '?';
    } else {
        const size_t p = m_inFrame.find('P', 7);
        if (p == std::string::npos)
            fits = (c == 'P') || (IsHex(c) && i - 7 < 2 * MAX_WRITE_BYTES);
        else
            fits = c == '?';
    }
    if (!fits) {
        m_inFrame.clear();
        if (c == 'S' || c == 'J') m_inFrame.push_back(c);
        return;
    }
    m_inFrame.push_back(c);
    const bool complete = (m_inFrame[7] == 'R') ? m_inFrame.size() == 12
                                                : m_inFrame.size() >= 10 &&
                                                      m_inFrame.compare(m_inFrame.size() - 3, 3, "P??") == 0;
    if (complete) {
        std::string frame;
        frame.swap(m_inFrame);
        HandleFrame(frame);
    }
}

void SimUnit::HandleInit() {
    ++m_stats.inits;
    if (!m_answerInit || m_silent) return;
    // Same shape as a write acknowledgement.
    Queue(std::string("J") + HexOf({m_busAddress}) + "\n19\n", 0);
}

void SimUnit::HandleFrame(const std::string& frame) {
    ++m_stats.frames;
    m_frameLog.push_back(frame);
    if (HexByte(frame, 1) != m_busAddress) return;  // another unit's frame
    if (m_silent) return;

    std::string reg = frame.substr(3, 4);
    for (char& ch : reg)
        if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 'a' + 'A');
    const bool isRead = frame[7] == 'R';
    int count = 0;
    std::vector<uint8_t> payload;
    bool wellFormed = true;
    if (isRead) {
        count = HexByte(frame, 8);
    } else {
        const size_t digits = frame.size() - 3 - 7;  // between the register and "P??"
        if (digits % 2 != 0) wellFormed = false;
        for (size_t k = 0; wellFormed && k + 1 < digits; k += 2)
            payload.push_back(static_cast<uint8_t>(HexByte(frame, 7 + k)));
        count = static_cast<int>(payload.size());
    }
    std::vector<uint8_t> result;
    const bool ok = wellFormed && Execute(reg, isRead, count, payload, result);
    Answer(ok ? HexOf(result) : std::string(), ok);
}

void SimUnit::SetMisstoredByte(int offset, uint8_t flip) {
    const bool written = offset >= FIRST_PAGE * PAGE_SIZE && offset < IMAGE_SIZE && flip != 0;
    m_misstoredOffset = written ? offset : -1;
    m_misstoredFlip = written ? flip : 0;
}

bool SimUnit::Execute(const std::string& reg, bool isRead, int count,
                      const std::vector<uint8_t>& payload, std::vector<uint8_t>& result) {
    auto page = [&](const std::string& r) { return HexByte(r, 2); };
    if (isRead) {
        if (reg == "8600" && count == 7) {
            result = StatusBlock();
        } else if (reg == "83F0" && count == 4) {
            result = {m_deviceType, m_firmware[0], m_firmware[1], m_firmware[2]};
        } else if (reg == "8F00" && count == 16) {
            ++m_debugCounter;
            result = DebugBlock1();
        } else if (reg == "8F10" && count == 16) {
            result = DebugBlock2();
        } else if (reg == "C10E" && count == 2) {
            Put16(result, m_zeroOffset);
        } else if (reg == "C900" && count == 10) {
            for (uint16_t t : m_loopTrim) Put16(result, t);
        } else if (reg.compare(0, 2, "CF") == 0 && count == PAGE_SIZE && page(reg) % PAGE_SIZE == 0) {
            const int start = page(reg);
            result.assign(m_memory.begin() + start, m_memory.begin() + start + PAGE_SIZE);
        } else {
            return false;
        }
        return true;
    }
    if (reg == "410E" && count == 2) {
        m_zeroOffset = Get16(payload, 0);
        ++m_revision;
    } else if (reg == "4900" && count == 10) {
        for (size_t k = 0; k < 5; ++k) m_loopTrim[k] = Get16(payload, 2 * k);
        ++m_revision;
    } else if (reg == "011D" && count == 2) {
        m_override = Get16(payload, 0);
    } else if (reg.compare(0, 2, "4F") == 0 && count == PAGE_SIZE && page(reg) % PAGE_SIZE == 0 &&
               page(reg) / PAGE_SIZE >= FIRST_PAGE) {
        const int start = page(reg);
        for (size_t k = 0; k < PAGE_SIZE; ++k) m_memory[static_cast<size_t>(start) + k] = payload[k];
        if (m_misstoredOffset >= start && m_misstoredOffset < start + PAGE_SIZE) {
            uint8_t& cell = m_memory[static_cast<size_t>(m_misstoredOffset)];
            cell = static_cast<uint8_t>(cell ^ m_misstoredFlip);
        }
        ++m_revision;
    } else {
        return false;
    }
    return true;
}

void SimUnit::Answer(const std::string& data, bool ok) {
    int delayMs = 0;
    const SimFault fault = NextFault(&delayMs);
    const std::string head = std::string("A") + HexOf({m_busAddress});
    const std::string mark = m_form18 ? "18" : "19";
    std::string body = data;
    std::string status = ok ? mark : std::string("1E");
    switch (fault) {
    case SimFault::NoReply:
        return;
    case SimFault::Silent:
        m_silent = true;
        return;
    case SimFault::HangUp:
        HangUp();
        return;
    case SimFault::BadStatus:
        status = "1E";
        break;
    case SimFault::Garbled:
        body = "\n" + body;
        break;
    case SimFault::Short:
        if (body.empty()) {
            Queue(head, 0);  // an acknowledgement broken off before its line end
            return;
        }
        body.resize(body.size() / 4 * 2);
        break;
    case SimFault::Delay:
    case SimFault::None:
        break;
    }
    std::string reply = head + body;
    if (m_form18) reply += "18";
    reply += "\n" + status + "\n";
    Queue(std::move(reply), fault == SimFault::Delay ? delayMs : 0);
}

void SimUnit::Queue(std::string bytes, int delayMs) {
    m_out.push_back({m_nowMs + (delayMs > 0 ? delayMs : 0), std::move(bytes)});
}

// ---- faults ----

void SimUnit::InjectFault(SimFault fault, int count, int delayMs) {
    if (fault == SimFault::None) {
        m_faults.clear();
        m_silent = false;
        return;
    }
    if (fault == SimFault::Silent) {
        m_silent = true;
        return;
    }
    if (count <= 0) return;
    m_faults.push_back({fault, count, delayMs});
}

void SimUnit::SetRandomFaults(double share, uint32_t seed, bool allowHangUp) {
    m_randomShare = share;
    m_randomHangUp = allowHangUp;
    m_randomState = seed;
}

uint32_t SimUnit::NextRandom() {
    // splitmix64: the same sequence for a seed on every platform
    uint64_t z = (m_randomState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

SimFault SimUnit::NextFault(int* delayMs) {
    *delayMs = 0;
    if (!m_faults.empty()) {
        PendingFault& f = m_faults.front();
        const SimFault fault = f.fault;
        *delayMs = f.delayMs;
        if (--f.count <= 0) m_faults.pop_front();
        ++m_stats.faults;
        return fault;
    }
    if (m_randomShare <= 0.0) return SimFault::None;
    const double roll = NextRandom() / 4294967296.0;
    if (roll >= m_randomShare) return SimFault::None;
    static const SimFault KINDS[] = {SimFault::NoReply, SimFault::BadStatus, SimFault::Garbled,
                                     SimFault::Short,   SimFault::Delay,     SimFault::HangUp};
    const uint32_t kinds = m_randomHangUp ? 6 : 5;
    const SimFault fault = KINDS[NextRandom() % kinds];
    if (fault == SimFault::Delay) *delayMs = 20 + static_cast<int>(NextRandom() % 600);
    ++m_stats.faults;
    return fault;
}

// ---- what the unit measures and drives ----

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
