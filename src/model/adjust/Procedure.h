#pragma once
// How a kind of unit is calibrated: which units it is for, the check it takes
// as found and as left, what may be adjusted between them and when, the
// calibration interval and the kinds of reference standard it needs. A plain
// record; the procedure file (files/ProcedureFile.h) keeps it.

#include <string>
#include <vector>

#include "model/check/CheckPlan.h"

inline constexpr char DEFAULT_PROCEDURE_NAME[] = "default";
constexpr int PROCEDURE_INTERVAL_DAYS = 365;
constexpr double PROCEDURE_TRIM_BAND_MA = 0.002;

enum class AdjustWhen {
    Never,
    WhenAsFoundFails,  // only when the as-found check fails
    Always,
};

struct Procedure {
    std::string name = DEFAULT_PROCEDURE_NAME;
    std::string unitType;    // the unit's type text it is for; empty: any type
    std::string tagPattern;  // the tags it is for, '*' and '?' as wildcards; empty: any tag
    CheckPlan plan;          // as found and as left alike
    AdjustWhen table = AdjustWhen::WhenAsFoundFails;
    AdjustWhen loopTrim = AdjustWhen::Never;
    AdjustWhen zero = AdjustWhen::Never;
    double trimBandMa = PROCEDURE_TRIM_BAND_MA;  // the meter reads each trim point within this
    int intervalDays = PROCEDURE_INTERVAL_DAYS;
    std::vector<std::string> references;  // kinds of standard, as the register names them
};

// Today's default check, adjusting the table when it fails as found.
Procedure DefaultProcedure();

// A name a procedure can be kept under: 1 to 64 letters, digits, '-', '_' and
// '.', not starting with '.'.
bool IsProcedureName(const std::string& name);

// Whether the procedure is for a unit of type `unitType` with tag `tag`.
bool ProcedureApplies(const Procedure& procedure, const std::string& unitType, const std::string& tag);

// Whether an adjustment that may be made `when` is made after an as-found
// check that `asFoundPasses`.
bool AdjustmentDue(AdjustWhen when, bool asFoundPasses);

// What the procedure proposes after an as-found check: nothing, or which of
// the adjustments.
struct ProposedAdjustments {
    bool table = false;
    bool loopTrim = false;
    bool zero = false;
    bool None() const { return !table && !loopTrim && !zero; }
};
ProposedAdjustments Propose(const Procedure& procedure, bool asFoundPasses);
