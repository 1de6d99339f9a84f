#include "files/LogFile.h"

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Errno(int error) { return std::strerror(error); }

// A regular file at `path`, opened without waiting on anything else that may
// stand there; -1 with `error` set otherwise.
int OpenRegular(const std::string& path, int flags, std::string* error, int* code = nullptr) {
    // The mode 0600 counts only when `flags` holds O_CREAT: a new log is for its owner alone,
    // while an existing one keeps its mode.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        if (code != nullptr) *code = errno;
        if (error != nullptr) *error = path + ": " + Errno(errno);
        return -1;
    }
    struct stat st {};
    // Asked of the descriptor, not the name, so the answer holds for what was opened. `code` stays
    // as it was here, which makes ReadLogFile answer Failed, not Missing.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error != nullptr) *error = path + ": not a regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool MakeLogFolder(const std::string& folder, std::string* error) {
    std::size_t start = 0;
    while (start <= folder.size()) {
        // Each turn takes a longer prefix: "/a/b" gives "" (skipped), "/a" and then "/a/b", so
        // parents exist before their children.
        std::size_t slash = folder.find('/', start);
        if (slash == std::string::npos) slash = folder.size();
        const std::string path = folder.substr(0, slash);
        start = slash + 1;
        if (path.empty()) continue;
        // EEXIST also comes back when a file has the name; the stat after the loop tells that case
        // apart.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = path + ": " + Errno(errno);
            return false;
        }
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        *error = folder + ": " + Errno(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *error = folder + ": not a folder";
        return false;
    }
    return true;
}

LogFileState LogFileAt(const std::string& path, std::uint64_t* size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? LogFileState::Missing : LogFileState::Other;
    if (!S_ISREG(st.st_mode)) return LogFileState::Other;
    *size = static_cast<std::uint64_t>(st.st_size);
    return LogFileState::Regular;
}

bool AppendLogLine(const std::string& path, const std::string& line, std::string* error) {
    // O_RDWR, because the last byte is read back below; O_APPEND puts each write at the end,
    // wherever the file has grown to meanwhile.
    const int fd = OpenRegular(path, O_RDWR | O_APPEND | O_CREAT, error);
    if (fd < 0) return false;
    std::string bytes = line;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *error = path + ": " + Errno(errno);
        ::close(fd);
        return false;
    }
    char last = '\n';
    // A log that ends in "ab" without a line end gets "\ncd" for the line "cd", so the two do not
    // run together. If the byte cannot be read, `last` keeps its '\n' and nothing is put in front.
    if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') bytes.insert(bytes.begin(), '\n');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing sets no errno, so it is reported as EIO instead of being
        // tried for ever.
        if (n <= 0) {
            *error = path + ": " + Errno(n < 0 ? errno : EIO);
            // A line written in part is taken back, so that no torn line stays in the log.
            if (done > 0 && ::ftruncate(fd, st.st_size) != 0)
                *error += " (part of the line stays: " + Errno(errno) + ")";
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

bool MoveLogFile(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a second name, then the first removed.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    return ::unlink(from.c_str()) == 0;
}

LogReadResult ReadLogFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes, std::string* error) {
    bytes.clear();
    int code = 0;
    const int fd = OpenRegular(path, O_RDONLY, error, &code);
    if (fd < 0) return code == ENOENT ? LogReadResult::Missing : LogReadResult::Failed;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = path + ": " + Errno(errno);
            ::close(fd);
            return LogReadResult::Failed;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // Tested after each block, so a file of exactly `maxBytes` passes. On failure `bytes`
        // keeps what was read so far; go by the result.
        if (bytes.size() > maxBytes) {
            *error = path + ": too large for a session log";
            ::close(fd);
            return LogReadResult::Failed;
        }
    }
    ::close(fd);
    return LogReadResult::Ok;
}

LogReadResult ReadLogTail(const std::string& path, std::uint64_t maxBytes, std::string& bytes, bool* whole,
                          std::string* error) {
    bytes.clear();
    int code = 0;
    const int fd = OpenRegular(path, O_RDONLY, error, &code);
    if (fd < 0) return code == ENOENT ? LogReadResult::Missing : LogReadResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *error = path + ": " + Errno(errno);
        ::close(fd);
        return LogReadResult::Failed;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t start = size > maxBytes ? size - maxBytes : 0;
    *whole = start == 0;
    bytes.resize(static_cast<std::size_t>(size - start));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(start + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = path + ": " + Errno(errno);
            ::close(fd);
            return LogReadResult::Failed;
        }
        if (n == 0) break;  // cut meanwhile
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    ::close(fd);
    return LogReadResult::Ok;
}

LogLock::~LogLock() {
    if (m_handle != NONE) ::close(static_cast<int>(m_handle));  // closing lets the lock go
}

bool LogLock::Take(const std::string& path, int waitMs, std::string* error) {
    if (m_handle != NONE) return true;
    const int fd = OpenRegular(path, O_RDWR | O_CREAT, error);
    if (fd < 0) return false;
    // flock binds root too, and is let go when a holder dies.
    constexpr int STEP_MS = 5;
    for (int waited = 0;; waited += STEP_MS) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_handle = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *error = path + ": " + Errno(errno);
            break;
        }
        if (waited >= waitMs) {
            *error = path + ": held by another program for more than " + std::to_string(waitMs) + " ms";
            break;
        }
        const timespec pause{0, STEP_MS * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    ::close(fd);
    return false;
}
