#pragma once
// One measured check as the record and the session log keep it: whether it was
// taken as found (before the session's first write) or as left (after one),
// when, on which unit and set, with which plan (points, tolerances, settle
// rule, meter), and each point's result in the order taken. A retaken point
// replaces the earlier one.

#include <optional>
#include <string>
#include <vector>

#include "model/unit/CalParams.h"
#include "model/check/CheckPlan.h"
#include "model/check/CheckPoint.h"
#include "model/check/ReferenceUse.h"

enum class CheckStage {
    AsFound,  // before anything was written in the session
    AsLeft,   // after a write
};

// "as found" / "as left", as every text names the stage.
constexpr const char* CheckStageName(CheckStage stage) { return stage == CheckStage::AsFound ? "as found" : "as left"; }

// The unit a check was taken on, as read from it before the first point.
struct CheckedUnit {
    std::string firmware;  // as identified, e.g. "Vornel 1.0.7"
    CalParams params{};    // the set the points were judged against; its type and serial no name the unit
};

struct CheckRecord {
    CheckStage stage = CheckStage::AsFound;
    std::optional<CheckedUnit> unit;  // none: a check file of an earlier format, which names no unit
    std::string takenAt;              // local time with its UTC offset, as the record's other times
    CheckPlan plan;
    std::vector<PointResult> points;
    bool passes = false;  // CheckPasses(points)
    // The reference standards the check was taken with, as they stood then.
    std::vector<ReferenceUse> references;
};

// The checks a calibration record shows: none, one or both.
struct CheckRecords {
    std::optional<CheckRecord> asFound;
    std::optional<CheckRecord> asLeft;
};
