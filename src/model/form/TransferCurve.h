#pragma once
// The transfer curve of a parameter record, ready to draw: over the pointer's
// travel from the 0 % to the 100 % FS position, the gauge reading and the output
// current at each table point, the relay and damping switch points with their
// hysteresis bands, the error current, the axes' ticks and a marker for the live
// pointer position. A table that fails the table check keeps its points and
// names the segment that fails. The curve window only draws what this computes.
//
// The horizontal axis is travel: tenths of a degree from the 0 % FS position
// onwards in the direction of increasing angle, so a table that passes through
// 0.0 deg is one unbroken run; the tick labels give the pointer's own angle.

#include <cstdint>
#include <string>
#include <vector>

#include "model/unit/CalParams.h"

struct CurvePoint {
    uint16_t pos = 0;         // 0.1 deg
    bool valid = false;       // a position on the circle (not the not-set 0xFFFF)
    int travel = 0;           // 0.1 deg from the 0 % FS position
    double reading = 0.0;     // gauge units
    bool hasCurrent = false;  // false for a current that is not set
    double currentMa = 0.0;
};

enum class SwitchKind { Relay1, Relay2, TimeSwitch };

// A relay's or the damping switch's set point with its hysteresis band.
struct SwitchMark {
    SwitchKind kind = SwitchKind::Relay1;
    std::string label;    // "RE1 NC", "RE2 OFF", "Time SW"
    bool active = false;  // relays NO or NC; the damping switch always
    bool shown = false;   // the set point lies on the curve
    int travel = 0;       // set point
    int bandFrom = 0;     // hysteresis band, below the set point: [travel - hys, travel]
    int bandTo = 0;
    double reading = 0.0;  // gauge reading at the set point
};

struct AxisTick {
    double value;  // travel (0.1 deg), gauge units or mA
    std::string label;
};

struct LiveMark {
    bool shown = false;   // the unit gives a valid position
    bool inSpan = false;  // between the 0 % and 100 % FS positions
    int travel = 0;       // where it is drawn; an outside position sits at the nearer end
    uint16_t pos = 0;
    bool hasReading = false;  // the curve's reading at the position
    double reading = 0.0;
    bool hasCurrent = false;  // the output the unit reports (none for "Err Cal")
    double currentMa = 0.0;
    std::string label;  // "100.0 deg   87.0 bar   17.93 mA"
};

// What the unit's polling brings: no frames of its own.
struct LivePosition {
    bool valid = false;      // the unit reports a position
    uint16_t pos = 0;        // 0.1 deg, in the tool's frame
    uint16_t outC = 0xFFFF;  // 1/128 mA; 0xFFFF is "Err Cal"
};

struct TransferCurve {
    std::vector<CurvePoint> points;  // the table in its own order
    int fsTravel = 0;                // travel of the 100 % FS position
    int travelMax = 0;               // right end of the axis (past fsTravel for a broken table)
    std::string label0;              // "0 % FS 225.0 deg"
    std::string label100;            // "100 % FS 135.0 deg"
    std::string units;               // the gauge units text, or "units"

    int checkCode = 0;           // TABLE_OK or the code of the failed check
    int failSegment = -1;        // points failSegment and failSegment + 1, or -1
    bool failOnCurrent = false;  // the failing segment is one of the output current
    std::string checkMessage;    // the check's message on one line; empty when it passes

    double errorCurrentMa = 0.0;
    std::vector<SwitchMark> switches;  // RE1, RE2, Time SW

    double readingMin = 0.0, readingMax = 1.0;  // axis ranges, on tick values
    double currentMin = 0.0, currentMax = 1.0;
    std::vector<AxisTick> travelTicks;
    std::vector<AxisTick> readingTicks;
    std::vector<AxisTick> currentTicks;

    LiveMark live;
};

TransferCurve ComputeTransferCurve(const CalParams& params, const LivePosition& live);

// The segment a failed table check points at (points i and i + 1), or -1.
int FailingTableSegment(const CalParams& params, int checkCode);

// Ticks at round values covering [low, high]: steps of 1, 2 or 5 times a power
// of ten, at most `maxTicks` of them; the range grows to whole steps.
std::vector<AxisTick> NiceTicks(double low, double high, int maxTicks, int decimals);
// Ticks along the travel at round angles (whole degrees, steps dividing 360),
// labelled with the pointer's angle.
std::vector<AxisTick> TravelTicks(uint16_t pos0, int travelMax, int maxTicks);
