// The user and computer the session log names, as the system's own tools name them.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "session/Workstation.h"

namespace {

// The first line a command prints, without its line end.
std::string FirstLine(const char* command) {
    std::FILE* pipe = ::popen(command, "r");
    if (pipe == nullptr) return "";
    char line[512] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    std::string text = got ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

TEST(Workstation, NamesTheUserAndTheComputerAsTheSystemDoes) {
    const Workstation by = ThisWorkstation();
    const std::string user = FirstLine("id -un");
    const std::string host = FirstLine("uname -n");
    ASSERT_FALSE(user.empty());
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(by.user, user);
    EXPECT_EQ(by.station, host);
}

}  // namespace
