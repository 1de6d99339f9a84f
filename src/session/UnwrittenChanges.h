#pragma once
// Whether the form holds changes that were not written: values typed, or a
// table edited, since the form was last filled from the unit (a Read, a
// finished write), from a file (Load) or with the factory set at start.
// Read, Load, Factory reset and Exit replace or drop what the form holds, so
// they ask first while it does.

#include "model/unit/CalParams.h"
#include "model/form/FormBinding.h"

inline constexpr char ASK_DISCARD_CHANGES[] = "The form holds changes that were not written: discard them?";

class UnwrittenChanges {
public:
    UnwrittenChanges() { SetFactoryDefaults(m_filledFrom); }

    // The form now shows `params` (what a Read, write, Load or the start gave it).
    void Filled(const CalParams& params) { m_filledFrom = params; }
    const CalParams& FilledFrom() const { return m_filledFrom; }

    // `form` and `working` are what the window shows (the table in `working`);
    // compared in value as the fields show it, as the Check command does.
    bool Present(const FormModel& form, const CalParams& working) const;

private:
    CalParams m_filledFrom{};
};
