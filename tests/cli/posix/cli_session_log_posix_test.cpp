// `log` with an older generation of the session log that is not a file it can
// read (a FIFO, a folder, a file over the size limit): named, and the rest shown.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/CliSessionLogFixture.h"

namespace {

TEST_F(CliSessionLogTest, AnOlderLogThatCannotBeReadIsNamedAndTheRestShown) {
    sim.LoadParams(SampleRecord());
    ASSERT_EQ(RunLogged({"read", dir.File("unit.cal")}), EXIT_OK) << err.str();
    const std::string current = folder + "/" + SessionLogFileName(0);
    const std::string older = folder + "/" + SessionLogFileName(2);
    ASSERT_EQ(::rename(current.c_str(), older.c_str()), 0);  // a good older generation
    ASSERT_EQ(RunLogged({"status"}), EXIT_OK) << err.str();  // and a good current one
    const std::string bad = folder + "/" + SessionLogFileName(1);
    struct Case {
        const char* what;
        std::function<bool()> make;
    } cases[] = {
        {"a FIFO", [&] { return ::mkfifo(bad.c_str(), 0600) == 0; }},
        {"a folder", [&] { return ::mkdir(bad.c_str(), 0700) == 0; }},
        {"a file over the size limit", [&] {
             const int fd = ::open(bad.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             const bool made = fd >= 0 && ::ftruncate(fd, off_t{65} * 1024 * 1024) == 0;
             if (fd >= 0) ::close(fd);
             return made;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        std::ostringstream logOut, logErr;
        EXPECT_EQ(RunLogCommand(folder, false, "", CliConsole{logOut, logErr, false}), EXIT_OK);
        EXPECT_EQ(PrintedEvents(logOut.str()),
                  (std::vector<std::string>{"identified", "read", "file-saved", "identified"}));
        EXPECT_NE(logErr.str().find("cannot be read and was skipped: " + bad), std::string::npos) << logErr.str();
        ::unlink(bad.c_str());
        ::rmdir(bad.c_str());
    }

    // Nothing readable at all is still an error.
    ASSERT_EQ(::unlink(older.c_str()), 0);
    ASSERT_EQ(::unlink(current.c_str()), 0);
    ASSERT_EQ(::mkfifo(bad.c_str(), 0600), 0);
    std::ostringstream noneOut, noneErr;
    EXPECT_EQ(RunLogCommand(folder, false, "", CliConsole{noneOut, noneErr, false}), EXIT_FILE);
    EXPECT_EQ(noneOut.str(), "");
    EXPECT_NE(noneErr.str().find(bad), std::string::npos) << noneErr.str();
}

}  // namespace
