/*
 * Compares afresh at each call, so a value typed back to what it was leaves nothing to discard.
 */
#include "session/UnwrittenChanges.h"

#include "model/record/AsFound.h"

bool UnwrittenChanges::Present(const FormModel& form, const CalParams& working) const {
    return !ChangedFields(form, working, m_filledFrom).empty();
}
