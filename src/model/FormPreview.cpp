#include "model/FormPreview.h"

CalParams PreviewRecord(const FormModel& form, const CalParams& working) {
    FormModel copy = form;
    // A value still being typed is taken as leaving the field would take it.
    for (const NumericFieldSpec& spec : FORM_FIELD_SPECS) copy.Field(spec.id).FocusLost();
    CalParams record = working;
    TransferParams(copy, record, true);
    return record;
}
