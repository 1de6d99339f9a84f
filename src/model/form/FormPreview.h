#pragma once
// The record Write would send from the form as it stands, without touching the
// form or the working record: every field as if it had just lost the focus
// (clamped and reformatted), then saved into a copy of the working record.

#include "model/unit/CalParams.h"
#include "model/form/FormBinding.h"

CalParams PreviewRecord(const FormModel& form, const CalParams& working);
