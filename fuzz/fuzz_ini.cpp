// The profile store reading an arbitrary file, then answering queries on it.

#include <strings.h>

#include "FuzzSupport.h"
#include "OddNames.h"
#include "files/IniFile.h"

namespace {

bool NoLineBreak(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchFile file(".ini");
    file.Write(data, size);

    IniFile ini;
    ini.SetPath(file.Path());
    FUZZ_CHECK(ini.Load(), "an existing file loads");
    FUZZ_CHECK(!ini.IsModified(), "loading changes nothing to write back");

    const auto& sections = ini.Sections();
    for (size_t s = 0; s < sections.size(); ++s) {
        const IniSection& sec = sections[s];
        // Checked before the loop over the keys, which uses one index for both lists.
        FUZZ_CHECK(sec.m_keys.size() == sec.m_values.size(), "one value per key");
        FUZZ_CHECK(NoLineBreak(sec.m_name), "a section name stays on its line");
        for (size_t k = 0; k < sec.m_keys.size(); ++k) {
            FUZZ_CHECK(NoLineBreak(sec.m_keys[k]) && NoLineBreak(sec.m_values[k]), "an entry stays on its line");
            const std::string value = ini.GetValue(sec.m_name, sec.m_keys[k]);
            int32_t number = 0;
            // The result is dropped: the call is made only to run the number reading on whatever
            // text the value holds.
            ini.GetIntValue(sec.m_name, sec.m_keys[k], number);
            // The first section of a name and the first key in it win.
            bool firstSection = true;
            // Names are compared without regard to case: with sections "A" and then "a", the
            // second finds the first at e = 0, so its values are not expected back from GetValue.
            for (size_t e = 0; e < s; ++e) {
                if (strcasecmp(sections[e].m_name.c_str(), sec.m_name.c_str()) == 0) firstSection = false;
            }
            bool firstKey = true;
            for (size_t e = 0; e < k; ++e) {
                if (strcasecmp(sec.m_keys[e].c_str(), sec.m_keys[k].c_str()) == 0) firstKey = false;
            }
            // strcasecmp stops at a zero byte, so a name holding one would be compared only up to
            // there; such names are left out. An earlier name cut short this way can only clear a
            // flag, which skips the check.
            if (firstSection && firstKey && sec.m_name.find('\0') == std::string::npos &&
                sec.m_keys[k].find('\0') == std::string::npos) {
                FUZZ_CHECK(value == sec.m_values[k], "the first match is the one returned");
            }
        }
    }
    // What the program itself asks for.
    int32_t port = 0;
    ini.GetIntValue("COM SETTINGS", "COM PORT", port);
    ini.GetValue("MISC", "SERIAL_NO");
    ini.GetValue("", "");

    // The same bytes behind a name that is not a file: refused at once, nothing loaded.
    static OddNames odd;
    // The input's length picks the kind: 11 bytes give 11 % 7 = 4, LinkToNothing, which must be
    // both missing and writable; 13 give 6, Oversized, which is writable but not missing.
    const OddKind kind = OddNames::KindFor(size);
    const std::string name = odd.Present(kind, data, size);
    FUZZ_CHECK(!name.empty(), "odd name made");
    IniFile refused;
    refused.SetPath(name);
    FUZZ_CHECK(!refused.Load(), "a name that is no file does not load");
    FUZZ_CHECK(refused.Sections().empty(), "a refused load holds nothing");
    FUZZ_CHECK(refused.FileMissing() == OddNames::Missing(kind), "missing told from refused");
    FUZZ_CHECK(refused.LastError().find("\"" + name + "\"") != std::string::npos, "the refusal names the file");
    // Comes after the checks on the refused load, since it may put a file behind the name.
    FUZZ_CHECK(refused.EmptyFile() == OddNames::Replaceable(kind),
               "only a regular file or a link to nothing may be written");
    // odd outlives this call, so its open FIFO ends and names are released here, including a
    // target the write made through the dangling link.
    odd.Clear();
    return 0;
}
