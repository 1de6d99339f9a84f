// The calibration file: arbitrary bytes loaded, checked and repaired; the
// result must be a record the rest of the program can show, save and report.

#include "FuzzSupport.h"
#include "OddNames.h"
#include "files/CalFile.h"
#include "files/Report.h"

namespace {

// The report without the free texts, whose letters may spell anything.
std::string NumbersOfReport(CalParams params) {
    SetText(params.serial_no, "");
    SetText(params.type, "");
    SetText(params.units, "");
    return ReportText(params);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchFile file(".cal");
    static ScratchFile again(".cal");
    file.Write(data, size);

    CalParams loaded{};
    SetFactoryDefaults(loaded);
    int bits = -1;
    std::string error;
    FUZZ_CHECK(LoadCalFile(file.Path(), loaded, &bits, &error) == CalFileResult::Ok, "an existing file loads");
    FUZZ_CHECK(bits >= 0 && bits <= 0x1F, "repair bits");
    FUZZ_CHECK(DateNotSet(loaded), "the file carries no date");

    CalParams checked = loaded;
    FUZZ_CHECK(CheckCalParams(checked) == 0, "a loaded record passes its own check");
    FUZZ_CHECK(SameParams(checked, loaded), "the check leaves a good record alone");
    FUZZ_CHECK(!HasInfOrNan(NumbersOfReport(loaded)), "report numbers");

    // Save and load again: the same record comes back.
    const std::string text = CalFileText(loaded);
    again.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    CalParams reloaded{};
    int bits2 = -1;
    FUZZ_CHECK(LoadCalFile(again.Path(), reloaded, &bits2, &error) == CalFileResult::Ok, "saved file loads");
    FUZZ_CHECK(bits2 == 0, "a saved record needs no repair");
    FUZZ_CHECK(SameParams(reloaded, loaded), "save then load gives the same record");

    // The same bytes behind a name that is not a file: refused at once, record untouched.
    static OddNames odd;
    const std::string name = odd.Present(OddNames::KindFor(size), data, size);
    FUZZ_CHECK(!name.empty(), "odd name made");
    CalParams untouched = loaded;
    int bits3 = -7;
    std::string why;
    FUZZ_CHECK(LoadCalFile(name, untouched, &bits3, &why) == CalFileResult::CannotOpen, "a name that is no file");
    FUZZ_CHECK(bits3 == -7 && SameParams(untouched, loaded), "a refused load changes nothing");
    FUZZ_CHECK(why.find("\"" + name + "\"") != std::string::npos, "the refusal names the file");
    odd.Clear();
    return 0;
}
