#include "model/form/FormPreview.h"

CalParams PreviewRecord(const FormModel& form, const CalParams& working) {
    FormModel copy = form;
    // A value still being typed is taken as leaving the field would take it.
    for (const NumericFieldRule& rule : FORM_FIELD_RULES) copy.Field(rule.id).FocusLost();
    CalParams record = working;
    FormIntoParams(copy, record);
    return record;
}
