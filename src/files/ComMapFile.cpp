#include "files/ComMapFile.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "files/FileAccess.h"
#include "files/IniFile.h"
#include "files/LineEnd.h"
#include "files/UserFolders.h"
#include "model/unit/ComNumber.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// As the profile store reads them: CR LF, LF and a lone CR each end a line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end;
        if (start < text.size()) {
            if (text[start] == '\r' && start + 1 < text.size() && text[start + 1] == '\n') ++start;
            ++start;
        }
    }
    return lines;
}

// "[COM PORTS]" -> "com ports"; false for a line that is no section header.
bool SectionHeader(const std::string& line, std::string* name) {
    if (line.empty() || line[0] != '[') return false;
    const std::size_t close = line.find(']', 1);
    *name = Lower(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// A COM1..COM16 key as the loader reads it (no spaces trimmed, any case).
bool IsComEntry(const std::string& line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    const std::string key = Lower(line.substr(0, equals));
    for (const ComNumber number : ComNumber::Listed())
        if (key == Lower(number.Name())) return true;
    return false;
}

std::vector<std::string> EntryLines(const ComNumberMap& map) {
    std::vector<std::string> lines;
    for (const auto& [number, device] : map) {
        // A line break would split the entry; such a name is not kept.
        if (!number.IsListed() || device.empty() || device.find_first_of("\r\n") != std::string::npos) continue;
        lines.push_back(number.Name() + "=" + device);
    }
    return lines;
}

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
    IniFile file;
    file.SetPath(path);
    if (!file.Load()) {
        if (error) *error = file.LastError();
        return false;
    }
    for (const ComNumber number : ComNumber::Listed()) {
        const std::string device = file.GetValue(COM_MAP_SECTION, number.Name());
        if (!device.empty()) (*map)[number] = device;
    }
    return true;
}

std::string ComMapFileText(const std::string& oldText, const ComNumberMap& map, const std::string& lineEnd) {
    const std::string ours = Lower(COM_MAP_SECTION);
    const std::vector<std::string> entries = EntryLines(map);
    std::vector<std::string> lines;
    // The loader reads the first [COM PORTS] only: the entries go there, and
    // those of a second one (never read) go.
    int oursSeen = 0;
    bool inOurs = false;
    bool placed = false;
    std::size_t headerAt = 0;  // below the first [COM PORTS] header, when it has no entry
    for (const std::string& line : SplitLines(oldText)) {
        std::string name;
        if (SectionHeader(line, &name)) {
            inOurs = name == ours;
            lines.push_back(line);
            if (inOurs && ++oursSeen == 1) headerAt = lines.size();
            continue;
        }
        if (inOurs && IsComEntry(line)) {
            if (oursSeen == 1 && !placed) {
                lines.insert(lines.end(), entries.begin(), entries.end());
                placed = true;
            }
            continue;
        }
        lines.push_back(line);
    }
    if (!placed && oursSeen > 0) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(headerAt), entries.begin(), entries.end());
    } else if (oursSeen == 0) {
        lines.push_back("[" + std::string(COM_MAP_SECTION) + "]");
        lines.insert(lines.end(), entries.begin(), entries.end());
    }
    std::string text;
    for (const std::string& line : lines) text += line + lineEnd;
    return text;
}

bool SaveComMap(const std::string& path, const ComNumberMap& map, std::string* error) {
    if (path.empty()) {
        if (error) *error = "No file name given";
        return false;
    }
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);  // the write reports a folder still missing
    // The user's own lines are kept, so a file that cannot be read is not replaced.
    std::string oldText;
    std::string readError;
    if (ReadInputFile(path, oldText, &readError, "COM port file") == ReadOutcome::Failed) {
        if (error) *error = readError;
        return false;
    }
    return WriteOutputFile(path, ComMapFileText(oldText, map, SystemLineEnd()), OutputUse::FileOnly, error);
}
