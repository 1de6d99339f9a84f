// The COM number file where a POSIX system can put odd things in its place.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "files/ComMapFile.h"
#include "files/UserFolders.h"
#include "support/ScratchFolder.h"

TEST(ComMapFilePosix, AFifoInItsPlaceIsRefusedWithoutWaiting) {
    ScratchFolder folder;
    const std::string fifo = folder.File("ports.ini");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ComNumberMap map{{1, "stale"}};
    std::string error;
    EXPECT_FALSE(LoadComMap(fifo, &map, &error));  // a read would wait for a writer for ever
    EXPECT_EQ(error, "Cannot read \"" + fifo + "\": not a file");
    EXPECT_TRUE(map.empty());
}

TEST(ComMapFilePosix, TheFileLivesInTheUsersSettingsFolder) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string keptConfig = oldConfig ? oldConfig : "";
    const std::string keptHome = oldHome ? oldHome : "";

    setenv("XDG_CONFIG_HOME", "/home/tech/.cfg", 1);
    setenv("HOME", "/home/tech", 1);
    EXPECT_EQ(UserSettingsFolder(), "/home/tech/.cfg/vornel");
    EXPECT_EQ(DefaultComMapPath(), "/home/tech/.cfg/vornel/ports.ini");
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // to be ignored
    EXPECT_EQ(DefaultComMapPath(), "/home/tech/.config/vornel/ports.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DefaultComMapPath(), "/home/tech/.config/vornel/ports.ini");
    unsetenv("HOME");
    EXPECT_EQ(DefaultComMapPath(), "");

    if (oldConfig) setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
    if (oldHome) setenv("HOME", keptHome.c_str(), 1);
}
