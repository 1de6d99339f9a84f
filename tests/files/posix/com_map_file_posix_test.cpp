// The COM number file where a POSIX system can put odd things in its place.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/ComMapFile.h"
#include "files/UserFolders.h"
#include "support/ComNumberPrinting.h"
#include "support/ScopedEnv.h"
#include "support/ScratchFolder.h"

TEST(ComMapFilePosix, AFifoInItsPlaceIsRefusedWithoutWaiting) {
    ScratchFolder folder;
    const std::string fifo = folder.File("ports.ini");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ComNumberMap map{{ComNumber(1), "stale"}};
    std::string error;
    EXPECT_FALSE(LoadComMap(fifo, &map, &error));  // a read would wait for a writer for ever
    EXPECT_EQ(error, "Cannot read \"" + fifo + "\": not a file");
    EXPECT_TRUE(map.empty());
}

TEST(ComMapFilePosix, TheFileLivesInTheUsersSettingsFolder) {
    ScopedEnv config("XDG_CONFIG_HOME", "/home/tech/.cfg");
    ScopedEnv home("HOME", "/home/tech");
    EXPECT_EQ(UserSettingsFolder(), "/home/tech/.cfg/vornel");
    EXPECT_EQ(DefaultComMapPath(), "/home/tech/.cfg/vornel/ports.ini");
    config.Set("relative/cfg");  // to be ignored
    EXPECT_EQ(DefaultComMapPath(), "/home/tech/.config/vornel/ports.ini");
    config.Set(nullptr);
    EXPECT_EQ(DefaultComMapPath(), "/home/tech/.config/vornel/ports.ini");
    home.Set(nullptr);
    EXPECT_EQ(DefaultComMapPath(), "");
}
