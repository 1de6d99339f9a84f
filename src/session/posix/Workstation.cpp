#include "session/Workstation.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

std::string UserName() {
    // The account the process runs as; the login name where the user database has none.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != '\0')
        return found->pw_name;
    const char* login = getlogin();
    return login != nullptr ? login : "";
}

std::string HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

}  // namespace

Workstation ThisWorkstation() { return {UserName(), HostName()}; }
