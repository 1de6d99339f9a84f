/*
 * Shortens system error messages so that text can follow them, and cuts a path down to its folder
 * by its characters alone.
 */
#include "files/win32/WinPath.h"

#include "model/win32/WideText.h"

std::string SystemErrorText(unsigned long error) {
    std::string text = SystemMessage(error);
    while (text.size() > 1 && text.back() == '.') text.pop_back();
    return text;
}

std::string FolderOfPath(const std::string& path) {
    const std::string::size_type slash = path.find_last_of("/\\");
    if (slash == std::string::npos) {
        // "C:name" lies in drive C's current folder.
        if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
        return ".";
    }
    if (slash == 0) return path.substr(0, 1);
    // The slash stays: "C:" alone would mean the drive's current folder, not its root.
    if (slash == 2 && path[1] == ':') return path.substr(0, 3);  // "C:\name"
    return path.substr(0, slash);
}
