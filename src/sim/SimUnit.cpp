/*
 * Queues replies to received bytes and moves the simulated pointer, both on one clock, m_nowMs.
 * Receive assembles frames; each one addressed to this unit is executed unless the unit is silent,
 * then Answer lets the fault plan alter the reply before Queue stamps it with a due time and
 * Transmit hands it out. The pointer is a single raw angle in the unit's own frame, shared by
 * sweep, schedule and gauge reference, so starting a sweep ends a schedule and the other way
 * round. Noise stays out of that angle and is added only when the position is read.
 */
#include "sim/SimUnit.h"

#include "model/unit/Angles.h"

namespace {

// Offsets off the circle (0xFFFF = never set) count as no offset.
uint16_t EffectiveOffset(uint16_t offset) { return offset < 3600 ? offset : 0; }

}  // namespace

SimUnit::SimUnit() { FillImage(m_memory); }

void SimUnit::LoadParams(const CalParams& params) { PackImage(params, m_memory); }

// Unpacked from the memory on every call, with no cached copy, so page writes by the host show up
// here.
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
    // With tool position 100 and offset 300, unitPos is 1900 and the raw angle 1600; UnitPosition
    // adds the 300 back and, without noise, reports 1900.
    m_rawAngle = AngleDiff(EffectiveOffset(m_zeroOffset), unitPos);
}

uint16_t SimUnit::UnitPosition() const {
    if (m_noTarget) return NO_POSITION;
    const uint16_t pos = AngleSum(m_rawAngle, EffectiveOffset(m_zeroOffset));
    // The 3600 keeps the sum from going negative before the modulo: position 5 with noise -20
    // gives 3585.
    return static_cast<uint16_t>((pos + m_noiseTenths + 3600) % 3600);
}

void SimUnit::SetPointerSchedule(const PointerSchedule& schedule) {
    m_schedule = schedule;
    m_scheduleStartMs = m_nowMs;
    if (schedule.Empty()) return;
    m_sweep = false;
    SetToolPosition(m_schedule.PositionAt(0));
}

void SimUnit::SetGauge(const GaugeModel& gauge) {
    m_gauge = gauge;
    m_gaugeOffset = EffectiveOffset(m_zeroOffset);
}

// Uses the offset SetGauge kept, not the current one. A gauge position of 100 given at offset 300
// is raw angle 1600; if the zero offset is 500 by now, the unit reads 2100.
bool SimUnit::ApplyReference(double reference) {
    if (m_gauge.Empty()) return false;
    m_sweep = false;
    m_schedule = PointerSchedule();
    // As SetToolPosition, with the offset the gauge was given with.
    m_rawAngle = AngleDiff(m_gaugeOffset, AngleSum(m_gauge.PositionFor(reference), 1800));
    return true;
}

void SimUnit::SetNoise(int tenths, uint32_t seed) {
    // Half a turn is the limit, which also keeps the sum in UnitPosition from going below zero.
    m_noiseRange = tenths < 0 ? 0 : (tenths > 1800 ? 1800 : tenths);
    m_noiseSource.seed(seed);
    m_noiseTenths = 0;
}

void SimUnit::SetSweep(bool on, int tenthsPerSecond) {
    m_sweep = on;
    if (on) m_schedule = PointerSchedule();
    m_sweepRate = tenthsPerSecond;
    m_sweepMilliTenths = 0;
}

void SimUnit::Advance(int ms) {
    if (ms <= 0) return;
    m_nowMs += ms;
    if (m_sweep) {
        // Tenths per second times milliseconds gives thousandths of a tenth. At rate 100, a 5 ms
        // step adds 500 and moves nothing; the next makes 1000 and moves one tenth, so short steps
        // lose no motion.
        m_sweepMilliTenths += static_cast<long long>(m_sweepRate) * ms;
        const long long whole = m_sweepMilliTenths / 1000;
        m_sweepMilliTenths -= whole * 1000;
        long long angle = (m_rawAngle + whole) % 3600;
        if (angle < 0) angle += 3600;
        m_rawAngle = static_cast<uint16_t>(angle);
    }
    // Placed by total elapsed time, so the size of the steps does not matter, and converted with
    // the zero offset of the moment.
    if (!m_schedule.Empty()) SetToolPosition(m_schedule.PositionAt(m_nowMs - m_scheduleStartMs));
    if (m_noiseRange > 0) {
        // The modulo rather than a distribution: the same offsets with every standard library.
        const uint32_t span = static_cast<uint32_t>(2 * m_noiseRange + 1);
        // A range of 5 gives a span of 11 and offsets -5..5. There is one draw per call, whatever
        // ms is, so repeating a run needs the same number of calls.
        m_noiseTenths = static_cast<int>(m_noiseSource() % span) - m_noiseRange;
    }
}

// ---- the line ----

void SimUnit::Receive(const uint8_t* data, size_t len) {
    if (m_hungUp) return;
    for (size_t i = 0; i < len; ++i) {
        switch (m_frames.Take(static_cast<char>(data[i]))) {
            case SimFrameEvent::Init:
                HandleInit();
                break;
            case SimFrameEvent::Frame:
                HandleFrame(m_frames.TakeFrame());
                break;
            case SimFrameEvent::None:
                break;
        }
    }
}

size_t SimUnit::Transmit(uint8_t* out, size_t max) {
    if (m_hungUp) return 0;
    size_t n = 0;
    // Only the front reply is checked, so a delayed one holds back those behind it and the order
    // is kept. m_outSent remembers the place when the caller's buffer fills in mid-reply.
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
    m_frames.Clear();
    m_out.clear();
    m_outSent = 0;
    ++m_stats.hangups;
}

void SimUnit::DropLine() {
    m_frames.Clear();
    m_out.clear();
    m_outSent = 0;
}

void SimUnit::Reconnect() {
    m_hungUp = false;
    ++m_connection;
    m_frames.Clear();
    m_out.clear();
    m_outSent = 0;
}

void SimUnit::HandleInit() {
    ++m_stats.inits;
    // Bypasses Answer, so an initialisation uses up no planned fault.
    if (!m_answerInit || m_silent) return;
    // Same shape as a write acknowledgement.
    Queue(std::string("J") + HexOf({m_busAddress}) + "\n19\n", 0);
}

void SimUnit::HandleFrame(const std::string& frame) {
    ++m_stats.frames;
    m_frameLog.push_back(frame);
    const SimRequest request = ParseFrame(frame);
    if (request.address != m_busAddress) return;  // another unit's frame
    // Checked before Execute: a silent unit carries out no writes. A NoReply fault is different,
    // as it strikes in Answer, after the write has taken effect.
    if (m_silent) return;
    std::vector<uint8_t> result;
    const bool ok = request.wellFormed && Execute(request, result);
    Answer(ok ? HexOf(result) : std::string(), ok);
}

void SimUnit::Answer(const std::string& data, bool ok) {
    int delayMs = 0;
    // Refused requests draw from the plan too, so they also use up queued faults.
    const SimFault fault = m_faultPlan.Next(&delayMs);
    if (fault != SimFault::None) ++m_stats.faults;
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
            // Halves the data but keeps whole bytes: the 14 hex digits of a status block become 6,
            // three bytes of seven.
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
        m_faultPlan.Clear();
        m_silent = false;
        return;
    }
    // Takes effect at once instead of waiting in the plan; replies already queued still go out.
    if (fault == SimFault::Silent) {
        m_silent = true;
        return;
    }
    m_faultPlan.Queue(fault, count, delayMs);
}

void SimUnit::SetRandomFaults(double share, uint32_t seed, bool allowHangUp) {
    m_faultPlan.SetRandom(share, seed, allowHangUp);
}

void SimUnit::SetPeriodicFault(SimFault fault, int every, int delayMs) {
    if (fault == SimFault::None || fault == SimFault::Silent) every = 0;
    m_faultPlan.SetEvery(fault, every, delayMs);
}
