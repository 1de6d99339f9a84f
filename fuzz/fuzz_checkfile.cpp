// The check file: any bytes read as a check. What loads must be a check the
// record can show, and saving it, loading that and saving again gives the same
// bytes; what is refused leaves the check loaded into as it was, with a reason.

#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "files/CheckFile.h"
#include "model/check/CheckPoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckRecord check;
    check.takenAt = "untouched";
    std::string why;
    const CheckFileResult result = CheckRecordFromText(text, check, &why);
    if (result != CheckFileResult::Ok) {
        FUZZ_CHECK(!why.empty(), "a refusal says why");
        FUZZ_CHECK(check.takenAt == "untouched" && check.points.empty() && !check.unit, "a refused file takes nothing");
        return 0;
    }
    FUZZ_CHECK(!check.points.empty(), "a check holds its points");
    FUZZ_CHECK(check.passes == CheckPasses(check.points), "the verdict follows from the points");

    const std::string saved = CheckFileText(check);
    CheckRecord again;
    FUZZ_CHECK(CheckRecordFromText(saved, again, &why) == CheckFileResult::Ok, "what was saved loads");
    FUZZ_CHECK(CheckFileText(again) == saved, "load, save, load and save gives the same bytes");
    FUZZ_CHECK(again.unit.has_value() == check.unit.has_value(), "the unit is kept, or none");
    return 0;
}
