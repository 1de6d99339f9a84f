#pragma once
// The loop-current trim found with a meter, one trim point after the other
// (4, 8, 12, 16 and 20 mA): the unit's DAC is driven with a code, the meter's
// current handed in, and the next code taken from the slope between the last
// two readings of the point, or before there are two, from the slope between
// the neighbouring trim points already found (the DAC's nominal 200 codes per
// mA for the first). A point is found when the meter reads its current within
// the band, or, where the DAC's steps are coarser than the band, at the better
// of two neighbouring codes on either side; after a bounded number of tries
// the search gives up. No clock and
// no line here: the caller drives the override and reads the meter, and
// releases the override whatever the outcome.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/unit/TrimMath.h"

constexpr double TRIM_BAND_MA = 0.002;
constexpr int TRIM_MAX_TRIES = 8;
constexpr uint16_t DAC_CODE_MAX = 0x0FFF;  // the override word holds 12 bits of code

enum class TrimStepKind {
    Drive,   // drive `code` at trim point `point` and hand in the meter's current
    Done,    // every point found: Trims() holds the codes
    GaveUp,  // `why` says at which point and why
};

struct TrimStep {
    TrimStepKind kind = TrimStepKind::Drive;
    int point = 0;      // 0..4
    uint16_t code = 0;  // Drive: the DAC code
    std::string why;    // GaveUp
};

// The loop current of trim point i (0..4): 4, 8, 12, 16, 20 mA.
double TrimPointMa(int point);

class TrimSearch {
public:
    explicit TrimSearch(double bandMa = TRIM_BAND_MA, int maxTries = TRIM_MAX_TRIES);

    // The first step: the first point at its nominal code.
    TrimStep Start();
    // The meter's current for the code last asked to be driven; the next step.
    TrimStep Measured(double meterMa);

    const std::array<uint16_t, TRIM_POINTS>& Trims() const { return m_trims; }
    // The meter's current at each point's found code.
    const std::array<double, TRIM_POINTS>& Currents() const { return m_currents; }
    int Point() const { return m_point; }
    int Tries() const { return m_tries; }
    bool Finished() const { return m_finished; }

private:
    TrimStep Drive(double code);
    TrimStep GiveUp(std::string why);
    // `code` is the point's trim; the next point's first step.
    TrimStep Found(uint16_t code, double meterMa);
    // The index of the point `back` before the present one.
    std::size_t Here(int back = 0) const { return static_cast<std::size_t>(m_point - back); }

    double m_band;
    int m_maxTries;
    int m_point = 0;
    int m_tries = 0;  // codes driven at this point
    bool m_finished = false;
    uint16_t m_code = 0;  // the code driven last
    // The point's readings so far: the last two, for the secant.
    bool m_havePrevious = false;
    uint16_t m_previousCode = 0;
    double m_previousMa = 0.0;
    std::array<uint16_t, TRIM_POINTS> m_trims{};
    std::array<double, TRIM_POINTS> m_currents{};
};
