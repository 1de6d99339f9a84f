/*
 * Joins a relative path to the working directory as text only, so ".." and symbolic links stay
 * unresolved and the file need not exist.
 */
#include "files/AbsolutePath.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::vector<char> folder(PATH_MAX);
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        // Only ERANGE means the buffer is too small; on any other error the path is returned
        // unchanged.
        if (errno != ERANGE) return path;
        folder.resize(folder.size() * 2);
    }
    std::string base(folder.data());
    std::string rest = path;
    // "./unit.cal" names the same file as "unit.cal".
    while (rest.size() > 2 && rest.compare(0, 2, "./") == 0) rest.erase(0, 2);
    // The root folder already ends in a slash.
    if (base.back() != '/') base += '/';
    return base + rest;
}
