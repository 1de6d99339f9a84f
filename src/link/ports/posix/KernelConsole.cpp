/*
 * Decides whether a device is the kernel console, by name first and by device number after that.
 * IsKernelConsole resolves links and checks the final name and its mark in sysfs. Only if neither
 * settles it is the node's number compared with those of the marked ttys, which finds a console
 * behind an unrelated name.
 */
#include "link/ports/posix/KernelConsole.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// /dev/tty and /dev/console: the same numbers on every Linux system.
constexpr unsigned TTYAUX_MAJOR = 5;
constexpr unsigned TTY_MINOR = 0;
constexpr unsigned CONSOLE_MINOR = 1;

bool MarkedAsConsole(const fs::path& ttyFolder) {
    std::ifstream in(ttyFolder / "console");
    char answer = '\0';
    // A missing or empty file fails the read and counts as not marked.
    return in.get(answer) && answer == 'Y';
}

// "4:64" from <tty>/dev.
bool DeviceNumberOf(const fs::path& ttyFolder, unsigned* major, unsigned* minor) {
    std::ifstream in(ttyFolder / "dev");
    char colon = '\0';
    return static_cast<bool>(in >> *major >> colon >> *minor) && colon == ':';
}

// The device number of a character device at `device`; the name is then no help.
bool IsConsoleDeviceNumber(const std::string& device, const fs::path& ttyClass) {
    struct stat st;
    if (stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // st_rdev is the number of the line the node stands for; st_dev would be that of the file
    // system holding the node.
    const unsigned major = ::major(st.st_rdev);
    const unsigned minor = ::minor(st.st_rdev);
    if (major == TTYAUX_MAJOR && (minor == TTY_MINOR || minor == CONSOLE_MINOR)) return true;
    std::error_code ec;
    // The error_code forms keep an unreadable folder from throwing; the search then ends without a
    // match.
    for (fs::directory_iterator it(ttyClass, ec), end; !ec && it != end; it.increment(ec)) {
        unsigned consoleMajor = 0, consoleMinor = 0;
        if (MarkedAsConsole(it->path()) && DeviceNumberOf(it->path(), &consoleMajor, &consoleMinor) &&
            consoleMajor == major && consoleMinor == minor)
            return true;
    }
    return false;
}

}  // namespace

bool IsKernelConsole(const std::string& device, const std::string& root) {
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(device, ec);
    const std::string name = (ec ? fs::path(device) : resolved).filename().string();
    // An empty name, as an empty `device` gives, also counts as the console, since there is no tty
    // to look up.
    if (name == "console" || name == "tty" || name.empty()) return true;
    const fs::path ttyClass = fs::path(root.empty() ? "/" : root) / "sys" / "class" / "tty";
    if (MarkedAsConsole(ttyClass / name)) return true;
    return IsConsoleDeviceNumber(device, ttyClass);
}
