/*
 * Puts new content in place of a file by way of a temporary one in the same folder. A write finds
 * the real target, refuses a folder, gives the temporary file its owner and permissions, fills it,
 * flushes it and renames it over the target; up to the rename the old content stays as it was. The
 * check beforehand takes the same first steps and then deletes its temporary file, so it tests the
 * folder with a real creation. Failures return false with a text that names the path and the
 * system's reason.
 */
#include "files/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr mode_t NEW_FILE_MODE = 0644;

void SetError(std::string* error, const std::string& path, const char* what, int err) {
    if (error) *error = "Cannot write \"" + path + "\": " + what + ": " + std::strerror(err);
}

// The folder part as CreateTemporary can join it: "/data/a.cal" gives "/data", "/a.cal" gives "/",
// and a bare "a.cal" gives ".", the working folder.
std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that is really replaced: a symbolic link stays and its target changes.
std::string ResolveTarget(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved)) return resolved;
    }
    return path;
}

// Creates an empty temporary file next to `target`; returns its descriptor or -1.
int CreateTemporary(const std::string& target, std::string& tempPath) {
    std::string pattern = FolderOf(target) + "/." + NameOf(target) + ".XXXXXX";
    // mkstemp writes the name it chose over the six X, so it needs a writable copy ending in NUL.
    // The same folder matters because rename cannot cross file systems.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd >= 0) tempPath.assign(buffer.data());
    return fd;
}

bool WriteAllBytes(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // A write may take fewer bytes than asked, so the loop moves on by n; an interruption by a
    // signal is tried again.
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

bool RefuseFolder(const std::string& path, std::string* error) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetError(error, path, "a folder stands in its place", EISDIR);
        return false;
    }
    return true;
}

}  // namespace

bool CanReplaceFile(const std::string& path, std::string* error) {
    if (path.empty()) {
        SetError(error, path, "no file name", ENOENT);
        return false;
    }
    const std::string target = ResolveTarget(path);
    if (!RefuseFolder(target, error)) return false;
    std::string tempPath;
    const int fd = CreateTemporary(target, tempPath);
    if (fd < 0) {
        SetError(error, path, "cannot create a file in its folder", errno);
        return false;
    }
    close(fd);
    unlink(tempPath.c_str());
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
    if (path.empty()) {
        SetError(error, path, "no file name", ENOENT);
        return false;
    }
    const std::string target = ResolveTarget(path);
    if (!RefuseFolder(target, error)) return false;

    std::string tempPath;
    const int fd = CreateTemporary(target, tempPath);
    if (fd < 0) {
        SetError(error, path, "cannot create a file in its folder", errno);
        return false;
    }
    auto fail = [&](const char* what, int err) {
        unlink(tempPath.c_str());
        SetError(error, path, what, err);
        return false;
    };

    struct stat old;
    const bool replacing = stat(target.c_str(), &old) == 0;
    mode_t mode = replacing ? (old.st_mode & 07777) : NEW_FILE_MODE;
    // Keep the owner of a replaced file where allowed; otherwise the writer owns the new one.
    if (replacing && fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
    // mkstemp creates the file with 0600, hence the explicit mode, which the umask does not
    // reduce. It comes after fchown, since a change of owner can clear the set-user-ID and
    // set-group-ID bits.
    if (fchmod(fd, mode) != 0) {
        // close may change errno, so the cause is saved before it.
        const int err = errno;
        close(fd);
        return fail("cannot set the permissions", err);
    }
    if (!WriteAllBytes(fd, bytes)) {
        const int err = errno;
        close(fd);
        return fail("write failed", err);
    }
    // The content must reach the disk before the name points to it; renamed first, a crash could
    // leave the target empty or partly filled.
    if (fsync(fd) != 0) {
        const int err = errno;
        close(fd);
        return fail("flush to disk failed", err);
    }
    if (close(fd) != 0) return fail("close failed", errno);
    if (rename(tempPath.c_str(), target.c_str()) != 0) return fail("cannot replace the file", errno);

    // Make the rename itself durable; a failure here no longer risks the content.
    const int dirFd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}
