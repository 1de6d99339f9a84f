// The user and computer the session log names, as the system's environment names them.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "session/Workstation.h"

namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST(Workstation, NamesTheUserAndTheComputerAsTheSystemDoes) {
    const char* user = std::getenv("USERNAME");
    const char* computer = std::getenv("COMPUTERNAME");
    ASSERT_NE(user, nullptr);
    ASSERT_NE(computer, nullptr);
    const Workstation by = ThisWorkstation();
    EXPECT_EQ(by.user, user);
    // COMPUTERNAME is the NetBIOS form: upper case, at most 15 characters.
    ASSERT_FALSE(by.station.empty());
    EXPECT_EQ(Upper(by.station).substr(0, 15), Upper(computer).substr(0, 15));
}

}  // namespace
