// The file that keeps the COM numbers given to adapters: read back as written,
// odd content left out, and an old file never lost to a failed write.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/ComMapFile.h"
#include "support/ScratchFolder.h"

namespace {

const std::string ADAPTER = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";

}  // namespace

TEST(ComMapFile, WrittenAndReadBackInItsOwnFolder) {
    ScratchFolder folder;
    const std::string path = folder.File("config/vornel/ports.ini");  // folders made on the way
    std::string error;
    ASSERT_TRUE(SaveComMap(path, {{2, ADAPTER}, {16, "\\\\.\\COM23"}}, &error)) << error;
    EXPECT_EQ(folder.Read("config/vornel/ports.ini"),
              "[COM PORTS]\r\nCOM2=" + ADAPTER + "\rCOM16=\\\\.\\COM23\r\n");
    ComNumberMap map{{9, "left over"}};
    ASSERT_TRUE(LoadComMap(path, &map, &error)) << error;
    EXPECT_EQ(map, (ComNumberMap{{2, ADAPTER}, {16, "\\\\.\\COM23"}}));
}

TEST(ComMapFile, NoFileIsNoNumbersAndOddContentIsLeftOut) {
    ScratchFolder folder;
    ComNumberMap map{{1, "stale"}};
    std::string error;
    EXPECT_TRUE(LoadComMap(folder.File("ports.ini"), &map, &error));
    EXPECT_TRUE(map.empty());

    folder.Write("ports.ini",
                 "COM1=before any section\n[OTHER]\nCOM2=other section\n[com ports]\nCOM0=/dev/a\nCOM17=/dev/b\n"
                 "COM3=\nCOM4=/dev/ttyUSB0\nCOM04=/dev/c\nPORT5=/dev/d\ncom6=/dev/ttyACM0\nCOM4=/dev/second\n"
                 "\x01\xff garbage without equals\n");
    ASSERT_TRUE(LoadComMap(folder.File("ports.ini"), &map, &error)) << error;
    EXPECT_EQ(map, (ComNumberMap{{4, "/dev/ttyUSB0"}, {6, "/dev/ttyACM0"}}));

    // Numbers out of range and names with a line break are not written.
    ASSERT_TRUE(SaveComMap(folder.File("out.ini"), {{0, "/dev/a"}, {17, "/dev/b"}, {5, "/dev/x\nCOM6=/dev/y"},
                                                    {7, ""}, {8, "/dev/ok"}}, &error));
    ASSERT_TRUE(LoadComMap(folder.File("out.ini"), &map, &error));
    EXPECT_EQ(map, (ComNumberMap{{8, "/dev/ok"}}));
}

TEST(ComMapFile, AFolderInItsPlaceIsAnErrorAndAFailedWriteKeepsTheOldFile) {
    ScratchFolder folder;
    std::filesystem::create_directories(folder.File("ports.ini"));
    ComNumberMap map;
    std::string error;
    EXPECT_FALSE(LoadComMap(folder.File("ports.ini"), &map, &error));
    EXPECT_NE(error.find("ports.ini"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(SaveComMap(folder.File("ports.ini"), {{2, ADAPTER}}, &error));
    EXPECT_FALSE(error.empty());

    // A file where the folder should be: the map cannot be kept, and nothing is lost.
    folder.Write("blocked", "a file");
    EXPECT_FALSE(SaveComMap(folder.File("blocked/ports.ini"), {{2, ADAPTER}}, &error));
    EXPECT_EQ(folder.Read("blocked"), "a file");
    EXPECT_FALSE(SaveComMap("", {{2, ADAPTER}}, &error));
}
