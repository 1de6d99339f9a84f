// The file that keeps the COM numbers given to adapters: read back as written,
// odd content left out, and an old file never lost to a failed write.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/ComMapFile.h"
#include "files/LineEnd.h"
#include "support/ComNumberPrinting.h"
#include "support/ScratchFolder.h"

namespace {

// This by-id path has no '=' and no line break, so it fits one KEY=value line and must come back
// unchanged.
const std::string ADAPTER = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";

}  // namespace

TEST(ComMapFile, WrittenAndReadBackInItsOwnFolder) {
    ScratchFolder folder;
    const std::string path = folder.File("config/vornel/ports.ini");  // folders made on the way
    std::string error;
    // Neither config nor config/vornel exists yet, so success here also proves that the missing
    // parent folders are made.
    ASSERT_TRUE(SaveComMap(path, {{ComNumber(2), ADAPTER}, {ComNumber(16), "\\\\.\\COM23"}}, &error)) << error;
    // Every line ends as the system's own files do (CR LF on Windows, LF elsewhere).
    const std::string eol = SystemLineEnd();
    // Entries stand in numeric order: COM2 precedes COM16, though as text "COM16" would sort
    // first. The backslashes of \\.\COM23 go into the file as they are, without escaping.
    EXPECT_EQ(folder.Read("config/vornel/ports.ini"),
              "[COM PORTS]" + eol + "COM2=" + ADAPTER + eol + "COM16=\\\\.\\COM23" + eol);
    // The map starts with a COM9 that is not in the file, so the comparison fails if LoadComMap
    // adds to the map instead of replacing its content.
    ComNumberMap map{{ComNumber(9), "left over"}};
    ASSERT_TRUE(LoadComMap(path, &map, &error)) << error;
    EXPECT_EQ(map, (ComNumberMap{{ComNumber(2), ADAPTER}, {ComNumber(16), "\\\\.\\COM23"}}));
}

TEST(ComMapFile, NoFileIsNoNumbersAndOddContentIsLeftOut) {
    ScratchFolder folder;
    ComNumberMap map{{ComNumber(1), "stale"}};
    std::string error;
    // A missing file counts as success with no numbers, and the stale COM1 must still be cleared.
    EXPECT_TRUE(LoadComMap(folder.File("ports.ini"), &map, &error));
    EXPECT_TRUE(map.empty());

    // Only COM4=/dev/ttyUSB0 and com6 survive. COM1 and COM2 stand outside the section, COM0 and
    // COM17 are outside 1..16, COM3 has no name, COM04 has a leading zero, PORT5 is another key,
    // and the second COM4 loses to the first. The section name and the key are matched whatever
    // their case.
    folder.Write("ports.ini",
                 "COM1=before any section\n[OTHER]\nCOM2=other section\n[com ports]\nCOM0=/dev/a\nCOM17=/dev/b\n"
                 "COM3=\nCOM4=/dev/ttyUSB0\nCOM04=/dev/c\nPORT5=/dev/d\ncom6=/dev/ttyACM0\nCOM4=/dev/second\n"
                 "\x01\xff garbage without equals\n");
    ASSERT_TRUE(LoadComMap(folder.File("ports.ini"), &map, &error)) << error;
    EXPECT_EQ(map, (ComNumberMap{{ComNumber(4), "/dev/ttyUSB0"}, {ComNumber(6), "/dev/ttyACM0"}}));

    // Numbers out of range and names with a line break are not written.
    ASSERT_TRUE(SaveComMap(folder.File("out.ini"),
                           {{ComNumber(0), "/dev/a"},
                            {ComNumber(17), "/dev/b"},
                            {ComNumber(5), "/dev/x\nCOM6=/dev/y"},
                            {ComNumber(7), ""},
                            {ComNumber(8), "/dev/ok"}},
                           &error));
    // Written as it is, the name given to COM5 would put a line COM6=/dev/y into the file and come
    // back as an entry of its own. COM7 goes because its name is empty. The save still succeeds,
    // and only COM8 returns.
    ASSERT_TRUE(LoadComMap(folder.File("out.ini"), &map, &error));
    EXPECT_EQ(map, (ComNumberMap{{ComNumber(8), "/dev/ok"}}));
}

TEST(ComMapFile, AFolderInItsPlaceIsAnErrorAndAFailedWriteKeepsTheOldFile) {
    ScratchFolder folder;
    // A folder of that name exists but cannot be read as a file, so it must not pass for the
    // missing file that loads as an empty map.
    std::filesystem::create_directories(folder.File("ports.ini"));
    ComNumberMap map;
    std::string error;
    EXPECT_FALSE(LoadComMap(folder.File("ports.ini"), &map, &error));
    EXPECT_NE(error.find("ports.ini"), std::string::npos) << error;
    // Cleared so that the text checked after the save can only come from the save.
    error.clear();
    EXPECT_FALSE(SaveComMap(folder.File("ports.ini"), {{ComNumber(2), ADAPTER}}, &error));
    EXPECT_FALSE(error.empty());

    // A file where the folder should be: the map cannot be kept, and nothing is lost.
    folder.Write("blocked", "a file");
    // The parent "blocked" is a regular file, so making the folders on the way must fail without
    // replacing it.
    EXPECT_FALSE(SaveComMap(folder.File("blocked/ports.ini"), {{ComNumber(2), ADAPTER}}, &error));
    EXPECT_EQ(folder.Read("blocked"), "a file");
    EXPECT_FALSE(SaveComMap("", {{ComNumber(2), ADAPTER}}, &error));
}

// Only the COM1..COM16 entries of the first [COM PORTS] are the program's: every
// other line stays where it was; entries go where the first one stood.
TEST(ComMapFile, OnlyItsOwnEntriesAreRewritten) {
    // ComMapFileText turns old text and a map into new text without touching the disk. The line
    // end is passed in, so both kinds are tested on any system.
    struct Case {
        const char* what;
        std::string old;
        ComNumberMap map;
        const char* lineEnd;
        std::string expected;
    };
    // In the first row the lone CR splits the line into COM2 and COM3. Both old entries go, COM3
    // because the map lacks it, and COM2 and COM5 take the place of the first. Keys such as COM17,
    // COM02 and " COM3" with its leading blank are not entries to the reader, so they stay as the
    // user's lines.
    const Case cases[] = {
        {"the lone CRs of an older file become whole lines",
         "[COM PORTS]\r\nCOM2=\\\\.\\COM20\rCOM3=/dev/x\r\n", {{ComNumber(2), "a"}, {ComNumber(5), "b"}}, "\r\n",
         "[COM PORTS]\r\nCOM2=a\r\nCOM5=b\r\n"},
        {"comments, other keys and other sections are kept",
         "; my adapters\n[COM PORTS]\n; the bench one\nCOM2=old\nBAUD=57600\n\n[NOTES]\nbench 3 has the FTDI\n",
         {{ComNumber(2), "new"}, {ComNumber(3), "other"}}, "\n",
         "; my adapters\n[COM PORTS]\n; the bench one\nCOM2=new\nCOM3=other\nBAUD=57600\n\n[NOTES]\nbench 3 has the "
         "FTDI\n"},
        {"a missing section is added at the end", "[NOTES]\nx", {{ComNumber(1), "a"}}, "\n",
         "[NOTES]\nx\n[COM PORTS]\nCOM1=a\n"},
        {"a section without entries gets them below its header", "[com ports]\r\n;c\r\n[NOTES]\r\n",
         {{ComNumber(4), "a"}}, "\r\n", "[com ports]\r\nCOM4=a\r\n;c\r\n[NOTES]\r\n"},
        {"nothing at all", "", {}, "\n", "[COM PORTS]\n"},
        {"entries of a second [COM PORTS] (never read) go", "[COM PORTS]\nX=1\n[COM PORTS]\nCOM2=dup\ncom9=y\n",
         {{ComNumber(2), "a"}}, "\n", "[COM PORTS]\nCOM2=a\nX=1\n[COM PORTS]\n"},
        {"COM keys of other sections and unread keys are the user's",
         "[OTHER]\nCOM2=keep\n[COM PORTS]\nCOM2=old\nCOM17=x\nCOM02=y\n COM3=z\n", {{ComNumber(2), "a"}}, "\n",
         "[OTHER]\nCOM2=keep\n[COM PORTS]\nCOM2=a\nCOM17=x\nCOM02=y\n COM3=z\n"},
        {"numbers taken back", "[COM PORTS]\nCOM2=old\n;c\nCOM7=old\n", {}, "\n", "[COM PORTS]\n;c\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ComMapFileText(c.old, c.map, c.lineEnd), c.expected) << c.what;
}

TEST(ComMapFile, SavingKeepsTheUsersLinesAndReadsBackTheNumbers) {
    ScratchFolder folder;
    const std::string eol = SystemLineEnd();
    // COM2 is already there with the same name and COM3 is new. The old text uses LF throughout,
    // so where the system's end is CR LF this save also converts the kept lines.
    folder.Write("ports.ini", "; numbers of the bench adapters\n[COM PORTS]\nCOM2=" + ADAPTER +
                                  "\n\n[NOTES]\nbench 3: the grey cable\n");
    std::string error;
    ASSERT_TRUE(SaveComMap(folder.File("ports.ini"),
                           {{ComNumber(2), ADAPTER}, {ComNumber(3), "/dev/serial/by-id/usb-Pico-if00"}}, &error))
        << error;
    // COM3 lands directly below COM2, ahead of the blank line, because all entries are written
    // where the first one stood.
    EXPECT_EQ(folder.Read("ports.ini"), "; numbers of the bench adapters" + eol + "[COM PORTS]" + eol + "COM2=" +
                                            ADAPTER + eol + "COM3=/dev/serial/by-id/usb-Pico-if00" + eol + eol +
                                            "[NOTES]" + eol + "bench 3: the grey cable" + eol);
    ComNumberMap map;
    ASSERT_TRUE(LoadComMap(folder.File("ports.ini"), &map, &error)) << error;
    EXPECT_EQ(map, (ComNumberMap{{ComNumber(2), ADAPTER}, {ComNumber(3), "/dev/serial/by-id/usb-Pico-if00"}}));
}
