// The procedure file: any bytes read as a procedure. What loads is a procedure
// whose plan the check takes, and saving it, loading that and saving again
// gives the same bytes; what is refused leaves the procedure as it was, with a
// reason.

#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "files/ProcedureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Procedure procedure;
    procedure.name = "untouched";
    std::string why;
    const ProcedureFileResult result = ProcedureFromText(text, procedure, &why);
    if (result != ProcedureFileResult::Ok) {
        FUZZ_CHECK(!why.empty(), "a refusal says why");
        FUZZ_CHECK(procedure.name == "untouched", "a refused file takes nothing");
        return 0;
    }
    FUZZ_CHECK(IsProcedureName(procedure.name), "a loaded procedure has a name it can be kept under");
    FUZZ_CHECK(ValidatePlanAlone(procedure.plan).error == PlanError::None, "its plan is one the check takes");
    FUZZ_CHECK(procedure.table == AdjustWhen::Never || procedure.zero == AdjustWhen::Never,
               "the table and the zero are not both adjusted");

    const std::string saved = ProcedureFileText(procedure);
    Procedure again;
    FUZZ_CHECK(ProcedureFromText(saved, again, &why) == ProcedureFileResult::Ok, "what was saved loads");
    FUZZ_CHECK(ProcedureFileText(again) == saved, "load, save, load and save gives the same bytes");
    return 0;
}
