/*
 * Finds the processes that hold a device open by walking the process folders under a proc tree.
 * The device path is resolved once, then compared with the link target of each descriptor in a
 * process's fd folder; a match records the pid and the name read from comm. What cannot be read is
 * skipped, so an empty result does not prove that the port is free.
 */
#include "link/ports/posix/PortHolders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t NAME_LIMIT = 64;

// At most nine digits pass, so the largest value, 999999999, fits an int and std::stoi cannot
// throw out_of_range on it.
bool AllDigits(const std::string& text) {
    return !text.empty() && text.size() < 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string ProgramName(const fs::path& processFolder) {
    std::ifstream in(processFolder / "comm", std::ios::binary);
    std::string name(NAME_LIMIT, '\0');
    in.read(name.data(), static_cast<std::streamsize>(name.size()));
    // A failed open or read leaves gcount at 0, which ends as "?" below.
    name.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t end = name.find_first_of("\r\n");
    if (end != std::string::npos) name.resize(end);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return name.empty() ? "?" : name;
}

}  // namespace

std::vector<PortHolder> FindPortHolders(const std::string& device, const std::string& procFolder) {
    std::vector<PortHolder> holders;
    std::error_code ec;
    // Descriptor links show the real node, so a by-id link must be resolved first or it would
    // match nothing.
    const fs::path wanted = fs::weakly_canonical(device, ec);
    if (ec) return holders;
    fs::directory_iterator processes(procFolder, ec);
    if (ec) return holders;
    for (const fs::directory_entry& process : processes) {
        const std::string pidText = process.path().filename().string();
        if (!AllDigits(pidText)) continue;
        std::error_code fdEc;
        fs::directory_iterator fds(process.path() / "fd", fdEc);
        if (fdEc) continue;  // not ours to look into, or gone meanwhile
        for (const fs::directory_entry& fd : fds) {
            std::error_code linkEc;
            const fs::path target = fs::read_symlink(fd.path(), linkEc);
            if (linkEc || target != wanted) continue;
            holders.push_back(PortHolder{std::stoi(pidText), ProgramName(process.path())});
            // One entry per process, even when it holds several descriptors on the device.
            break;
        }
    }
    std::sort(holders.begin(), holders.end(), [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    return holders;
}
