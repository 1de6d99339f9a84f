#include "files/ComMapFile.h"

#include <filesystem>
#include <system_error>

#include "files/IniFile.h"
#include "files/UserFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr int FIRST_COM = 1;
constexpr int LAST_COM = 16;

std::string ComKey(int number) { return "COM" + std::to_string(number); }

}  // namespace

std::string DefaultComMapPath() {
    const std::string folder = UserSettingsFolder();
    if (folder.empty()) return "";
    return (fs::path(folder) / COM_MAP_FILE).string();
}

bool LoadComMap(const std::string& path, ComNumberMap* map, std::string* error) {
    map->clear();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return true;  // nothing kept yet
    // A FIFO or device in its place would block or never end; it is not ours.
    if (!fs::is_regular_file(status)) {
        if (error) *error = "Cannot read \"" + path + "\": not a file";
        return false;
    }
    CIniFile file;
    file.SetPath(path);
    if (!file.Load()) {
        if (error) *error = file.LastError();
        return false;
    }
    for (int number = FIRST_COM; number <= LAST_COM; ++number) {
        const std::string device = file.GetValue(COM_MAP_SECTION, ComKey(number));
        if (!device.empty()) (*map)[number] = device;
    }
    return true;
}

bool SaveComMap(const std::string& path, const ComNumberMap& map, std::string* error) {
    if (path.empty()) {
        if (error) *error = "No file name given";
        return false;
    }
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);  // EmptyFile reports a folder that is still missing
    CIniFile file;
    file.SetPath(path);
    if (!file.EmptyFile()) {
        if (error) *error = file.LastError();
        return false;
    }
    file.AddSection(COM_MAP_SECTION);
    for (const auto& [number, device] : map) {
        // A line break would split the entry; such a name is not kept.
        if (number < FIRST_COM || number > LAST_COM || device.empty() ||
            device.find_first_of("\r\n") != std::string::npos)
            continue;
        file.SetValue(COM_MAP_SECTION, ComKey(number), device);
    }
    if (!file.Flush()) {
        if (error) *error = file.LastError();
        return false;
    }
    return true;
}
