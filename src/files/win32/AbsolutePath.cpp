/*
 * Turns a path into a full one by Windows' own rules, handing it back unchanged when it is empty
 * or cannot be resolved.
 */
#include "files/AbsolutePath.h"

#include <windows.h>

#include <vector>

#include "files/win32/WinPath.h"

std::string AbsolutePath(const std::string& path) {
    if (path.empty()) return path;
    const std::wstring wide = Widen(path);
    // The system's own rule: drive-relative names ("C:unit.cal") and "\\.\" names included.
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::vector<wchar_t> full(size);
    const DWORD got = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    // The first call's size counts the closing null and the second's does not, so success means
    // `got` is below `size`.
    if (got == 0 || got >= size) return path;
    return Narrow(std::wstring(full.data(), got));
}
