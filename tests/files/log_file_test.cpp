// The log's file operations on each system (files/LogFile.h): a move never
// replaces a file, the lock is held by one holder at a time, and the tail of a
// file comes back as its last bytes.

#include <gtest/gtest.h>

#include <string>

#include "files/LogFile.h"
#include "support/ScratchFolder.h"

namespace {

TEST(LogFile, AMoveNeverReplacesAFile) {
    ScratchFolder dir;
    dir.Write("a", "first");
    dir.Write("b", "second");
    EXPECT_FALSE(MoveLogFile(dir.File("a"), dir.File("b")));
    EXPECT_EQ(dir.Read("a"), "first");
    EXPECT_EQ(dir.Read("b"), "second");
    EXPECT_TRUE(MoveLogFile(dir.File("a"), dir.File("c")));
    EXPECT_EQ(dir.Read("c"), "first");
    EXPECT_FALSE(MoveLogFile(dir.File("a"), dir.File("d"))) << "nothing left to move";
}

TEST(LogFile, TheLockIsHeldByOneAtATime) {
    ScratchFolder dir;
    const std::string path = dir.File("session.lock");
    std::string error;
    {
        LogLock first;
        ASSERT_TRUE(first.Take(path, 0, &error)) << error;
        LogLock second;
        EXPECT_FALSE(second.Take(path, 20, &error));
        EXPECT_NE(error.find("held by another program for more than 20 ms"), std::string::npos) << error;
        EXPECT_FALSE(second.Held());
    }
    LogLock again;
    EXPECT_TRUE(again.Take(path, 0, &error)) << "let go with its holder: " << error;
}

TEST(LogFile, TheTailIsTheFilesLastBytes) {
    ScratchFolder dir;
    dir.Write("log", "0123456789");
    std::string bytes;
    bool whole = true;
    std::string error;
    ASSERT_EQ(ReadLogTail(dir.File("log"), 4, bytes, &whole, &error), LogReadResult::Ok) << error;
    EXPECT_EQ(bytes, "6789");
    EXPECT_FALSE(whole);
    ASSERT_EQ(ReadLogTail(dir.File("log"), 100, bytes, &whole, &error), LogReadResult::Ok) << error;
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_TRUE(whole);
    EXPECT_EQ(ReadLogTail(dir.File("none"), 4, bytes, &whole, &error), LogReadResult::Missing);
}

}  // namespace
