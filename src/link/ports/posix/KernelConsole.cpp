#include "link/ports/posix/KernelConsole.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

bool IsKernelConsole(const std::string& device, const std::string& root) {
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(device, ec);
    const std::string name = (ec ? fs::path(device) : resolved).filename().string();
    if (name == "console" || name == "tty" || name.empty()) return true;
    const fs::path flag = fs::path(root.empty() ? "/" : root) / "sys" / "class" / "tty" / name / "console";
    std::ifstream in(flag);
    char answer = '\0';
    return in.get(answer) && answer == 'Y';
}
