#pragma once
// The simulated Vornel unit: takes the host's bytes, answers its frames from a
// 256-byte parameter memory and a simulated pointer, and can misbehave on
// request. Plain C++; time only moves through Advance(), so tests never sleep.
//
// Frames it understands (bus address 0x20 unless changed):
//   read   S<addr:2><reg:4>R<count:2>P?      reply  "A<addr>" + data hex, LF, "19", LF
//   write  S<addr:2><reg:4><data hex>P??     reply  "A<addr>", LF, "19", LF
//   "J0280" line initialisation: no answer unless SetAnswerInit(true).
// Registers: 8600 status (7 bytes), 83F0 identification (4), 8F00 / 8F10 debug
// blocks (16 each), C10E / 410E zero offset, C900 / 4900 five loop-trim values,
// 011D current override, CFxx / 4Fxx memory page xx / 16 (writes: pages 2..15).
//
// Where it lives: SimFrames (bytes to frames, hex), SimRegisters.cpp (the
// register map), SimOutput.cpp (what the unit measures and drives: position,
// output current, DAC code, the status and debug blocks), SimFaults (injected
// faults); SimUnit.cpp the line, the unit's settings and the answers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "link/DeviceImage.h"
#include "model/unit/CalParams.h"
#include "model/unit/UnitStatus.h"
#include "sim/GaugeModel.h"
#include "sim/SimFaults.h"
#include "sim/PointerSchedule.h"
#include "sim/SimFrames.h"

constexpr uint8_t SIM_BUS_ADDRESS = 0x20;

class SimUnit {
public:
    // A blank unit: memory all 0xFF, status 82, type 2, firmware 1.0.7, zero
    // offset 0, nominal loop trims, pointer at raw angle 0, not sweeping.
    SimUnit();

    // Bytes from the host; complete frames are answered (reply queued).
    void Receive(const uint8_t* data, size_t len);
    // Reply bytes due now, at most max. Returns the count copied.
    size_t Transmit(uint8_t* out, size_t max);
    // Time passes: delayed replies fall due, a sweeping pointer moves.
    void Advance(int ms);
    long long NowMs() const { return m_nowMs; }

    DeviceImage& Memory() { return m_memory; }
    const DeviceImage& Memory() const { return m_memory; }
    void LoadParams(const CalParams& params);
    CalParams Params() const;
    void LoadFactoryDefaults();  // LoadParams of the factory record
    // Bumped on every write that changes what the unit keeps (pages, zero, trim).
    long StateRevision() const { return m_revision; }

    void SetStatus(uint8_t code) { m_status = code; }
    uint8_t Status() const;  // what the unit reports: 150 while an override is on
    void SetDeviceType(uint8_t type) { m_deviceType = type; }
    void SetFirmware(uint8_t major, uint8_t minor, uint8_t patch);
    void SetBusAddress(uint8_t address) { m_busAddress = address; }

    // Sensor angle in tenths, unit frame, before the zero offset.
    void SetRawAngle(uint16_t tenths);
    uint16_t RawAngle() const { return m_rawAngle; }
    // Sets the raw angle so that the tool frame shows `tenths` with the current zero offset.
    void SetToolPosition(uint16_t tenths);
    // Position the status reply carries (unit frame, zero offset applied), 0xFFFF without target.
    uint16_t UnitPosition() const;
    void SetSweep(bool on, int tenthsPerSecond = 100);
    // The pointer follows `schedule` from now on (its times count from now); an
    // empty one stops it where it stands. A sweep is turned off.
    void SetPointerSchedule(const PointerSchedule& schedule);
    const PointerSchedule& Schedule() const { return m_schedule; }
    // Every Advance draws a new offset of -tenths..+tenths that the measured
    // position (and so the output current) carries; the same seed gives the
    // same offsets. 0 turns it off.
    void SetNoise(int tenths, uint32_t seed);
    int Noise() const { return m_noiseTenths; }
    void SetNoTarget(bool on) { m_noTarget = on; }
    // The gauge in front of the unit, its positions as the tool shows them
    // with the zero offset of now: the pointer's physical angles, which a
    // later zero offset only reads differently. An empty one takes references
    // no more.
    void SetGauge(const GaugeModel& gauge);
    const GaugeModel& Gauge() const { return m_gauge; }
    // A reference applied to the gauge: its pointer goes where the gauge puts
    // it (a schedule or sweep ends), measured with the noise as ever. False,
    // changing nothing, without a gauge.
    bool ApplyReference(double reference);
    // The loop's DAC off by a gain and an offset: a meter in the loop reads
    // gain x code / 200 + offset mA for the DAC code the unit drives.
    void SetDacError(double gain, double offsetMa);
    double DacGain() const { return m_dacGain; }
    double DacOffsetMa() const { return m_dacOffsetMa; }
    // What a meter in the loop reads now, in mA.
    double MeterCurrentMa() const;
    // Output current in 1/128 mA as the unit drives it now (table, override, error value).
    uint16_t OutputCurrent() const;

    uint16_t ZeroOffset() const { return m_zeroOffset; }
    void SetZeroOffset(uint16_t offset) { m_zeroOffset = offset; }
    std::array<uint16_t, 5> LoopTrim() const { return m_loopTrim; }
    void SetLoopTrim(const std::array<uint16_t, 5>& trim) { m_loopTrim = trim; }
    uint16_t OverrideWord() const { return m_override; }

    // A bad memory cell: every page write stores byte `offset` (32..255) of the
    // memory with the bits of `flip` inverted, while the write is acknowledged as
    // good. An offset outside the written pages turns the fault off.
    void SetMisstoredByte(int offset, uint8_t flip = 0x01);
    int MisstoredByte() const { return m_misstoredOffset; }

    void SetStatusLineForm18(bool on) { m_form18 = on; }
    void SetAnswerInit(bool on) { m_answerInit = on; }

    // The next `count` frames that would be answered get this fault instead.
    // Queued faults are used up in order. Silent ignores count; None clears everything.
    void InjectFault(SimFault fault, int count = 1, int delayMs = 0);
    void SetSilent(bool on) { m_silent = on; }
    bool Silent() const { return m_silent; }
    // Each answer gets a random fault with probability `share` (0..1); never Silent.
    void SetRandomFaults(double share, uint32_t seed, bool allowHangUp);
    // Every `every`-th answer from now on gets `fault` (0 stops it); not Silent or None.
    void SetPeriodicFault(SimFault fault, int every, int delayMs = 0);

    // Hang-up drops the line: pending bytes both ways are lost and every port
    // opened before it stays dead. Reconnect() makes the line usable for ports
    // opened afterwards (SimPortOpener::Open reconnects by itself).
    bool HungUp() const { return m_hungUp; }
    void HangUp();
    void Reconnect();
    long Connection() const { return m_connection; }
    // The host let go of the line: a half-received frame and unsent replies are dropped.
    void DropLine();
    bool ReplyPending() const { return !m_out.empty(); }
    bool Sweeping() const { return m_sweep; }

    struct Stats {
        long frames = 0;  // complete S-frames received
        long inits = 0;   // "J0280" received
        long faults = 0;  // answers replaced by a fault
        long hangups = 0;
    };
    const Stats& GetStats() const { return m_stats; }
    // Complete frames received, in order, as they came over the wire.
    const std::vector<std::string>& FrameLog() const { return m_frameLog; }
    void ClearFrameLog() { m_frameLog.clear(); }

private:
    struct Outgoing {
        long long dueMs;
        std::string bytes;
    };

    void HandleFrame(const std::string& frame);
    void HandleInit();
    // Answers a parsed frame: data is what a read returns (empty for a write);
    // ok false gives the bad status line.
    void Answer(const std::string& data, bool ok);
    void Queue(std::string bytes, int delayMs);
    // The register map: what a request does and what a read returns; false
    // for a request the unit refuses.
    bool Execute(const SimRequest& request, std::vector<uint8_t>& result);
    std::vector<uint8_t> StatusBlock() const;
    std::vector<uint8_t> DebugBlock1() const;
    std::vector<uint8_t> DebugBlock2() const;
    uint16_t TableCurrent(uint16_t unitPos) const;
    uint16_t DacCode(uint16_t current) const;

    DeviceImage m_memory;
    uint8_t m_status = STATUS_ONLINE;
    uint8_t m_deviceType = DEVICE_TYPE_VORNEL;
    uint8_t m_firmware[3] = {1, 0, 7};
    uint8_t m_busAddress = SIM_BUS_ADDRESS;
    uint16_t m_rawAngle = 0;
    bool m_sweep = false;
    int m_sweepRate = 100;
    long long m_sweepMilliTenths = 0;  // sub-tenth remainder of the sweep
    bool m_noTarget = false;
    PointerSchedule m_schedule;
    long long m_scheduleStartMs = 0;
    int m_noiseRange = 0;
    int m_noiseTenths = 0;  // the offset drawn last
    std::mt19937 m_noiseSource;
    GaugeModel m_gauge;
    uint16_t m_gaugeOffset = 0;  // the zero offset the gauge's positions were given with
    double m_dacGain = 1.0;
    double m_dacOffsetMa = 0.0;
    uint16_t m_zeroOffset = 0;
    std::array<uint16_t, 5> m_loopTrim{800, 1600, 2400, 3200, 4000};
    uint16_t m_override = 0;
    bool m_form18 = false;
    bool m_answerInit = false;
    long m_revision = 0;
    int m_misstoredOffset = -1;  // none
    uint8_t m_misstoredFlip = 0;

    SimFaultPlan m_faultPlan;
    bool m_silent = false;

    bool m_hungUp = false;
    long m_connection = 0;
    long long m_nowMs = 0;
    SimFrameAssembler m_frames;  // frame being received
    std::deque<Outgoing> m_out;  // replies, in order
    size_t m_outSent = 0;        // bytes of m_out.front() already transmitted
    long m_debugCounter = 0;

    Stats m_stats;
    std::vector<std::string> m_frameLog;
};
