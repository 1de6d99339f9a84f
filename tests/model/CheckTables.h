#pragma once
// The linearisation tables the measured-check tests judge against, each with
// its numbers in tool positions (0.1 deg), readings (0.1 unit) and currents
// (1/128 mA; 512 is 4 mA, 2560 is 20 mA).

#include <cstdint>
#include <vector>

#include "model/unit/CalParams.h"
#include "support/SampleRecords.h"

// A table in bar (see TableRecord).
inline CalParams MakeTable(const std::vector<uint16_t>& pos, const std::vector<int16_t>& reading,
                           const std::vector<uint16_t>& current) {
    CalParams p = TableRecord(pos, reading, current);
    SetText(p.units, "bar");
    return p;
}

// 0 to 100 bar over 4 to 20 mA, from 190.0 to 350.0 deg (160 deg, clear of 0.0 deg).
inline CalParams PlainTable() { return MakeTable({1900, 3500}, {0, 1000}, {512, 2560}); }

// The factory table: 0 to 100 over 4 to 20 mA, from 225.0 deg through 0.0 deg
// to 135.0 deg (270 deg).
inline CalParams SeamTable() {
    CalParams p = FactoryRecord();
    SetText(p.units, "bar");
    return p;
}

// Three points with a kink: 0, 50 and 100 bar at 4, 16 and 20 mA, at 190.0,
// 270.0 and 350.0 deg.
inline CalParams KinkTable() { return MakeTable({1900, 2700, 3500}, {0, 500, 1000}, {512, 2048, 2560}); }

// Readings falling with angle: 100 bar at 190.0 deg to 0 bar at 350.0 deg,
// the current rising from 4 to 20 mA.
inline CalParams FallingTable() { return MakeTable({1900, 3500}, {1000, 0}, {512, 2560}); }

// Four points whose second segment runs through 0.0 deg: 300.0, 350.0, 30.0
// and 90.0 deg for 0, 20, 60 and 100 bar at 4, 8, 16 and 20 mA.
inline CalParams SeamKinkTable() {
    return MakeTable({3000, 3500, 300, 900}, {0, 200, 600, 1000}, {512, 1024, 2048, 2560});
}

// 20 to 120 bar: a span that does not start at 0.
inline CalParams OffsetTable() { return MakeTable({1900, 3500}, {200, 1200}, {512, 2560}); }
