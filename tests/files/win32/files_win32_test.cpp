// The Windows forms of file access: device names are never opened, bytes go to
// disk and come back as given (no CR LF rewriting, no end at Ctrl-Z), and an
// existing file is replaced whole.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/AtomicFile.h"
#include "files/CalFile.h"
#include "files/ComMapFile.h"
#include "files/FileAccess.h"
#include "files/IniFile.h"
#include "files/UserFolders.h"
#include "files/win32/DeviceNames.h"
#include "support/ComNumberPrinting.h"
#include "support/ScratchFolder.h"

namespace {

// Counts what lies directly in the folder, not in folders below it, so a temporary file left
// beside the target raises the count from 1 to 2.
std::size_t EntriesIn(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

// Line ends of every kind, a Ctrl-Z in the middle and bytes above 127.
const std::string ODD_BYTES = std::string("[A]\r\nkey=1\rnext=2\n\x1a tail\r\n\xe4\xf6\xfc", 30);

}  // namespace

TEST(WindowsDeviceNames, AreKnownInAnyFolderAndWithAnyExtension) {
    const struct {
        const char* path;
        bool device;
    } cases[] = {
        {"CON", true},           {"nul", true},          {"NUL.txt", true},         {"C:\\work\\com1.cal", true},
        {"c:/work/Com9", true},  {"LPT1", true},         {"aux .cal", true},        {"CONIN$", true},
        {"PRN.", true},          {"\\\\.\\COM20", true}, {"//./pipe/vornel", true}, {"\\\\?\\GLOBALROOT\\x", true},
        {"com10", false},        {"console.cal", false}, {"unit.cal", false},       {"nulx", false},
        {"C:\\com\\unit", false}, {"\\\\.\\C:\\a.cal", false}, {"\\\\?\\UNC\\server\\share\\a.cal", false},
        {"", false},
    };
    // The path is added to the message because all cases share this one line.
    for (const auto& c : cases) EXPECT_EQ(IsWindowsDeviceName(c.path), c.device) << c.path;
}

TEST(WindowsFileAccess, DevicesAreRefusedBeforeAnythingIsOpened) {
    // COM9 is the test script's pseudo-terminal: opening it would talk to the simulated unit.
    for (const std::string name : {"NUL", "CON", "COM9", "nul.cal", "\\\\.\\COM9"}) {
        // Filled beforehand, so the empty string expected below proves that a failed read clears
        // its output.
        std::string bytes = "left over";
        std::string error;
        EXPECT_EQ(ReadInputFile(name, bytes, &error, "settings file"), ReadOutcome::Failed) << name;
        EXPECT_EQ(bytes, "");
        EXPECT_EQ(error, "Cannot read \"" + name + "\": it is a device, not a file") << name;
        EXPECT_FALSE(IsExistingFile(name)) << name;
        // Leave to write to a stream does not extend to devices: both uses have to give the same
        // refusal.
        for (const OutputUse use : {OutputUse::FileOnly, OutputUse::FileOrStream}) {
            // Cleared so that the text checked below must come from this call and not from the
            // read or the use before it.
            error.clear();
            EXPECT_FALSE(WriteOutputFile(name, "x", use, &error)) << name;
            // rfind with position 0 is a test for a prefix: a write may add more after this text,
            // while the read's message above is compared whole.
            EXPECT_EQ(error.rfind("Cannot write \"" + name + "\": it is a device, not a file", 0), 0u) << error;
        }
    }
}

TEST(WindowsFileAccess, BytesComeBackAsTheyWereGivenAndAFileIsReplacedWhole) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.File("odd.ini");
    // These 68 characters are longer than the 30 bytes that follow, so a write that did not cut
    // the file would leave an old tail behind.
    folder.Write("odd.ini", "an old content that is longer than the new one, to be replaced whole");
    std::string error;
    // The C library's rename would refuse: the target exists.
    ASSERT_TRUE(WriteOutputFile(path, ODD_BYTES, OutputUse::FileOnly, &error)) << error;
    // The count of 30 in ODD_BYTES takes in the literal's closing zero after its 29 characters, so
    // a zero byte has to survive as well. Reading through the scratch folder first checks the
    // write apart from ReadInputFile.
    EXPECT_EQ(folder.Read("odd.ini"), ODD_BYTES);
    std::string bytes;
    ASSERT_EQ(ReadInputFile(path, bytes, &error, "settings file"), ReadOutcome::Ok) << error;
    EXPECT_EQ(bytes, ODD_BYTES);
    EXPECT_TRUE(IsExistingFile(path));
    EXPECT_EQ(EntriesIn(folder.Path()), 1u) << "no temporary file is left behind";

    // The same replacement called directly, again over an existing and longer file: 5 bytes in
    // place of 30.
    ASSERT_TRUE(ReplaceWholeFile(path, "short", &error)) << error;
    EXPECT_EQ(folder.Read("odd.ini"), "short");
    EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

TEST(WindowsFileAccess, FoldersMissingNamesAndLargeFilesAreToldApart) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::string bytes;
    std::string error;
    EXPECT_EQ(ReadInputFile(folder.File("none.cal"), bytes, &error, "settings file"), ReadOutcome::Missing);
    // A missing folder on the way counts as a missing file, not as a failed read.
    EXPECT_EQ(ReadInputFile(folder.File("no-folder\\none.cal"), bytes, &error, "settings file"), ReadOutcome::Missing);
    EXPECT_EQ(ReadInputFile(folder.Path(), bytes, &error, "settings file"), ReadOutcome::Failed);
    EXPECT_EQ(error, "Cannot read \"" + folder.Path() + "\": it is a folder, not a file");
    // A folder in the target's place must make the write fail and must still be a folder
    // afterwards.
    EXPECT_FALSE(WriteOutputFile(folder.Path(), "x", OutputUse::FileOnly, &error));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));

    // One byte over the limit, the smallest size that has to be refused.
    folder.Write("big.cal", std::string(MAX_INPUT_BYTES + 1, 'x'));
    EXPECT_EQ(ReadInputFile(folder.File("big.cal"), bytes, &error, "calibration file"), ReadOutcome::Failed);
    EXPECT_NE(error.find("larger than 1 MB"), std::string::npos) << error;
    // The last argument of ReadInputFile ends up in this message, which is why this call passes
    // another word than the ones above.
    EXPECT_NE(error.find("too large for a calibration file"), std::string::npos) << error;
    EXPECT_EQ(bytes, "");

    // A write does not create the missing folder; it fails and says where.
    EXPECT_FALSE(WriteOutputFile(folder.File("no-folder\\x.txt"), "x", OutputUse::FileOnly, &error));
    EXPECT_NE(error.find("cannot create a file in its folder"), std::string::npos) << error;
}

TEST(WindowsFileAccess, TheProfileStoreWritesItsOwnLineEndsAndReadsThemBack) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.File("vornel.ini");
    {
        // This object lives only in the inner block, so the values checked at the end can come
        // only from the file on disk.
        IniFile settings;
        settings.SetPath(path);
        ASSERT_TRUE(settings.EmptyFile()) << settings.LastError();
        settings.AddSection("COM SETTINGS");
        settings.SetIntValue("COM SETTINGS", "COM PORT", 3);
        // The literal is in two parts because a hex escape takes in every hex digit that follows:
        // unsplit, the b would become part of the number.
        settings.SetValue("COM SETTINGS", "NOTE", "a\x1a" "b");
        ASSERT_TRUE(settings.Flush()) << settings.LastError();
    }
    // A text-mode write would have made "\r\r\n" of each "\r\n".
    EXPECT_EQ(folder.Read("vornel.ini"), "[COM SETTINGS]\r\nCOM PORT=3\rNOTE=a\x1a" "b\r\n");
    IniFile settings;
    settings.SetPath(path);
    ASSERT_TRUE(settings.Load()) << settings.LastError();
    int32_t port = 0;
    EXPECT_TRUE(settings.GetIntValue("COM SETTINGS", "COM PORT", port));
    EXPECT_EQ(port, 3);
    EXPECT_EQ(settings.GetValue("COM SETTINGS", "NOTE"), "a\x1a" "b") << "Ctrl-Z does not end the file";
}

TEST(WindowsFileAccess, ACalibrationFileIsTheBytesThatLinuxWrites) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    CalParams params{};
    SetFactoryDefaults(params);
    const std::string path = folder.File("unit.cal");
    std::string error;
    ASSERT_EQ(SaveCalFile(path, params, &error), CalFileResult::Ok) << error;
    EXPECT_EQ(folder.Read("unit.cal"), CalFileText(params));
    CalParams loaded{};
    // Starts at -1 so that the 0 expected below must have been stored by LoadCalFile.
    int bits = -1;
    ASSERT_EQ(LoadCalFile(path, loaded, &bits, &error), CalFileResult::Ok) << error;
    EXPECT_EQ(bits, 0);
    // The two sets are compared through their file text, so a difference shows only where the text
    // carries it.
    EXPECT_EQ(CalFileText(loaded), CalFileText(params));
}

TEST(WindowsUserFolders, TheComNumbersLiveInTheRoamingApplicationData) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    // Copied into a string before the variable changes, because the pointer from getenv need not
    // stay valid after that.
    const std::string saved = std::getenv("APPDATA") != nullptr ? std::getenv("APPDATA") : "";
    ASSERT_EQ(_putenv_s("APPDATA", folder.Path().c_str()), 0);
    EXPECT_EQ(UserSettingsFolder(), folder.Path() + "\\Vornel");
    // Asked for while APPDATA points to the scratch folder, so the user's own port map is neither
    // read nor written.
    const std::string mapPath = DefaultComMapPath();
    EXPECT_EQ(mapPath, folder.Path() + "\\Vornel\\ports.ini");
    std::string error;
    ASSERT_TRUE(SaveComMap(mapPath, {{ComNumber(2), "\\\\.\\COM20"}}, &error)) << error;
    ComNumberMap map;
    ASSERT_TRUE(LoadComMap(mapPath, &map, &error)) << error;
    EXPECT_EQ(map, (ComNumberMap{{ComNumber(2), "\\\\.\\COM20"}}));

    // On Windows an empty value removes the variable; the settings folder is then an empty string,
    // not a path relative to the current folder.
    ASSERT_EQ(_putenv_s("APPDATA", ""), 0);
    EXPECT_EQ(UserSettingsFolder(), "");
    // If APPDATA was not set at the start, saved is empty and this call removes the variable
    // again.
    _putenv_s("APPDATA", saved.c_str());
}
