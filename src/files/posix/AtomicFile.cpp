#include "files/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr mode_t NEW_FILE_MODE = 0644;

bool Fail(std::string* why, const char* what, int err) {
    if (why) *why = std::string(what) + ": " + std::strerror(err);
    return false;
}

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

constexpr char TEMP_SUFFIX[] = ".tmp";

// Creates an empty temporary file next to `target`; returns its descriptor or -1.
// Its name is short and fixed in length, so that it fits wherever the target's
// own name (up to the system's limit) does.
int CreateTemporary(const std::string& target, std::string& tempPath) {
    std::string pattern = FolderOf(target) + "/.vornel-XXXXXX" + TEMP_SUFFIX;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkostemps(buffer.data(), static_cast<int>(sizeof TEMP_SUFFIX - 1), O_CLOEXEC);
    if (fd >= 0) tempPath.assign(buffer.data());
    return fd;
}

bool WriteAllBytes(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool CanCreateFileBeside(const std::string& target, std::string* why) {
    std::string tempPath;
    const int fd = CreateTemporary(target, tempPath);
    if (fd < 0) return Fail(why, "cannot create a file in its folder", errno);
    close(fd);
    unlink(tempPath.c_str());
    return true;
}

bool ReplaceWholeFile(const std::string& target, const std::string& bytes, std::string* why) {
    std::string tempPath;
    const int fd = CreateTemporary(target, tempPath);
    if (fd < 0) return Fail(why, "cannot create a file in its folder", errno);
    auto fail = [&](const char* what, int err) {
        unlink(tempPath.c_str());
        return Fail(why, what, err);
    };

    struct stat old;
    const bool replacing = lstat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        // Something else took the name since it was checked: never rename over it.
        close(fd);
        return fail("it is no longer a regular file", EEXIST);
    }
    const mode_t mode = replacing ? (old.st_mode & 07777) : NEW_FILE_MODE;
    // Keep the owner of a replaced file where allowed; otherwise the writer owns the new one.
    if (replacing && fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
    if (fchmod(fd, mode) != 0) {
        const int err = errno;
        close(fd);
        return fail("cannot set the permissions", err);
    }
    if (!WriteAllBytes(fd, bytes)) {
        const int err = errno;
        close(fd);
        return fail("write failed", err);
    }
    if (fsync(fd) != 0) {
        const int err = errno;
        close(fd);
        return fail("flush to disk failed", err);
    }
    if (close(fd) != 0) return fail("close failed", errno);
    if (rename(tempPath.c_str(), target.c_str()) != 0) return fail("cannot replace the file", errno);

    // Make the rename itself durable; a failure here no longer risks the content.
    const int dirFd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}
