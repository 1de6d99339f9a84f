#pragma once
// Measured checks for the suites that keep and show them (the check file, the
// session log, the record), judged by the model's own EvaluatePoint against a
// 0 to 100 bar table over 4 to 20 mA, so that their numbers are the ones a
// session would compute. Worked by hand: a reading error is reading minus
// reference in % (the span is 100 bar), a current error is measured minus
// expected over 16 mA.

#include <optional>
#include <string>
#include <vector>

#include "model/check/CheckEvent.h"
#include "model/check/CheckPoint.h"
#include "model/check/CheckRecord.h"
#include "support/SampleRecords.h"

// 0 to 100 bar from 190.0 to 350.0 deg, 4 to 20 mA, of unit SN17 (type G100).
inline CalParams CheckedTable() {
    CalParams p = TableRecord({1900, 3500}, {0, 1000}, {512, 2560});
    SetText(p.units, "bar");
    SetText(p.serial_no, "SN17");
    SetText(p.type, "G100");
    return p;
}

struct SampleTaken {
    double target;
    double reading;
    double current;
    std::optional<double> reference = std::nullopt;
    std::optional<double> meter = std::nullopt;
};

inline CheckRecord JudgedCheck(CheckStage stage, const CheckPlan& plan, const std::vector<SampleTaken>& taken,
                               const std::string& takenAt, const CalParams& table = CheckedTable()) {
    CheckRecord check;
    check.stage = stage;
    check.takenAt = takenAt;
    check.plan = plan;
    check.unit = CheckedUnit{"Vornel 1.0.7", table};
    for (const SampleTaken& t : taken) {
        PointTaken p;
        p.target = t.target;
        p.reference = t.reference;
        p.position = 1900.0 + t.reading * 16.0;
        p.reading = t.reading;
        p.reportedCurrent = t.current;
        p.meterCurrent = t.meter;
        check.points.push_back(EvaluatePoint(table, plan, p));
    }
    check.passes = CheckPasses(check.points);
    return check;
}

// As found, five rising points, the check failing on two of them: 50 bar
// reads 51.0 against a reference of 50.2 (+0.8 %, past the 0.5 % tolerance);
// 75 bar drives 15.90 mA against 16 (-0.625 %). 25 bar: +0.3 % and 8.04 mA
// against 8 (+0.25 %), both within.
inline CheckRecord AsFoundSample() {
    CheckPlan plan;
    return JudgedCheck(
        CheckStage::AsFound, plan,
        {{0.0, 0.1, 4.01}, {25.0, 25.3, 8.04}, {50.0, 51.0, 12.0, 50.2}, {75.0, 75.2, 15.90}, {100.0, 100.0, 19.98}},
        "2026-12-16 10:05:00 +01:00");
}

// As left: three points up and back down (falling), the current read on a
// meter, every point within 0.25 % and 0.2 %.
inline CheckRecord AsLeftSample() {
    CheckPlan plan;
    plan.points = {0.0, 50.0, 100.0};
    plan.falling = true;
    plan.meter = true;
    plan.readingTolerance = 0.25;
    plan.currentTolerance = 0.2;
    plan.settleMs = 3000;
    return JudgedCheck(CheckStage::AsLeft, plan,
                       {{0.0, 0.0, 4.0, std::nullopt, 4.002},
                        {50.0, 50.1, 12.0, std::nullopt, 12.01},
                        {100.0, 99.9, 20.0, std::nullopt, 19.99},
                        {50.0, 50.0, 12.0, std::nullopt, 12.0},
                        {0.0, 0.0, 4.0, std::nullopt, 3.99}},
                       "2026-12-16 10:40:00 +01:00");
}

// A check's session-log event as a session on COM1 with unit SN17 logs it.
inline SessionEvent StampedCheck(const CheckRecord& check) {
    SessionEvent event = CheckTakenEvent(check);
    event.port = "COM1";
    event.unit = {"G100", "Vornel 1.0.7", "SN17"};
    return event;
}
