#pragma once
// The parameter records the suites build their cases from, each written once
// here: tests start from one of them and change only what the case is about.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/unit/CalParams.h"

// The unit as it leaves the factory.
inline CalParams FactoryRecord() {
    CalParams p{};
    SetFactoryDefaults(p);
    return p;
}

// The factory record with the given table in place of its own (positions and
// readings in tenths, currents in 1/128 mA; one entry per point).
inline CalParams TableRecord(const std::vector<uint16_t>& pos, const std::vector<int16_t>& reading,
                             const std::vector<uint16_t>& current) {
    CalParams p = FactoryRecord();
    ClearPointsFrom(p, 0);
    p.no_of_points = static_cast<uint8_t>(pos.size());
    for (std::size_t i = 0; i < pos.size(); ++i) {
        p.point_pos[i] = pos[i];
        p.point_reading[i] = reading[i];
        p.point_current[i] = current[i];
    }
    return p;
}

// The factory record named by a serial number and a type, as a unit read once identifies itself.
inline CalParams IdentifiedRecord(const char* serialNo, const char* type) {
    CalParams p = FactoryRecord();
    SetText(p.serial_no, serialNo);
    SetText(p.type, type);
    return p;
}

// The three-point record of the calibration file's worked example (SN17, G100 in bar):
// 225.0, 0.0 and 135.0 deg for 0, 500 and 1000 bar at 4, 12 and 20 mA.
inline CalParams SampleRecord() {
    CalParams p = FactoryRecord();
    p.no_of_points = 3;
    p.point_pos[0] = 2250;
    p.point_current[0] = 512;
    p.point_reading[0] = 0;
    p.point_pos[1] = 0;
    p.point_current[1] = 1536;
    p.point_reading[1] = 500;
    p.point_pos[2] = 1350;
    p.point_current[2] = 2560;
    p.point_reading[2] = 1000;
    p.output_error_value = 384;
    p.time_2 = 50;
    SetText(p.serial_no, "SN17");
    SetText(p.type, "G100");
    SetText(p.units, "bar");
    return p;
}

// Three table points, a serial number, type, units and date: every page differs
// from the factory record.
inline CalParams ThreePointRecord() {
    CalParams p = FactoryRecord();
    p.no_of_points = 3;
    p.point_pos[1] = 100;
    p.point_current[1] = 1500;
    p.point_reading[1] = 400;
    p.point_pos[2] = 1350;
    p.point_current[2] = 2560;
    p.point_reading[2] = 1000;
    SetText(p.serial_no, "SN-0012345");
    SetText(p.type, "VX-2");
    SetText(p.units, "bar");
    p.cal_day = 31;
    p.cal_month = 12;
    p.cal_year = 2007;
    return p;
}

// A two-point record that differs from the factory one in every group (the main window's unit).
inline CalParams UnitRecord() {
    CalParams p = FactoryRecord();
    p.point_pos[0] = 2000;
    p.point_reading[0] = -200;
    p.point_current[0] = 640;
    p.point_pos[1] = 1500;
    p.point_reading[1] = 1200;
    p.point_current[1] = 2432;
    p.output_error_value = 300;
    p.time_1 = 29;
    p.time_2 = 150;
    p.switch_0_type = 1;
    p.switch_1_type = 255;
    SetText(p.serial_no, "SN17");
    SetText(p.type, "G100");
    SetText(p.units, "bar");
    p.cal_day = 1;
    p.cal_month = 2;
    p.cal_year = 2006;
    return p;
}
