// A 256-byte memory image as any unit might hold it: unpacked, shown in the
// form, saved from the form, reported and packed again.

#include <cstring>

#include "FuzzSupport.h"
#include "files/CalFile.h"
#include "files/Report.h"
#include "link/DeviceImage.h"
#include "model/form/FormBinding.h"

namespace {

bool OnCircle(uint16_t pos) { return pos < 3600 || pos == NOT_SET_16; }

bool PositionsOnCircle(const CalParams& p) {
    for (uint16_t pos : p.point_pos)
        if (!OnCircle(pos)) return false;
    return OnCircle(p.sw_pos) && OnCircle(p.switch_0_pos) && OnCircle(p.switch_1_pos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DeviceImage image;
    image.fill(0xFF);
    std::memcpy(image.data(), data, size < image.size() ? size : image.size());

    CalParams params{};
    UnpackImage(image, params);
    FUZZ_CHECK(Terminated(params.serial_no, sizeof params.serial_no) && Terminated(params.type, sizeof params.type) &&
                   Terminated(params.units, sizeof params.units),
               "texts terminated within their fields");

    // Read, then written back unchanged: the unit must get the same record.
    // (Positions off the circle, 3600 and up, are folded onto it on the way
    // back; no unit holds them, so they are left out of this check.)
    DeviceImage packed;
    PackImage(params, packed);
    if (PositionsOnCircle(params)) {
        CalParams again{};
        UnpackImage(packed, again);
        FUZZ_CHECK(SameParams(again, params), "unpack, pack, unpack keeps the record");
    }

    FormModel form;
    SetupFormFields(form);
    ParamsIntoForm(form, params);
    for (const NumericFieldRule& def : FORM_FIELD_RULES) {
        FUZZ_CHECK(!HasInfOrNan(form.Field(def.id).Text()), "form field text");
    }
    CalParams saved = params;
    FormIntoParams(form, saved);
    PackImage(saved, packed);

    CalParams plain = params;
    SetText(plain.serial_no, "");
    SetText(plain.type, "");
    SetText(plain.units, "");
    FUZZ_CHECK(!HasInfOrNan(ReportText(plain)), "report numbers");
    CalFileText(params);
    return 0;
}
