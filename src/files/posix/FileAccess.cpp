#include "files/FileAccess.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "files/AtomicFile.h"
#include "files/FileAccessError.h"

namespace {

constexpr int MAX_LINK_HOPS = 40;   // as the kernel's own limit
constexpr int POLL_SLICE_MS = 100;  // how often a waiting write asks whether to go on

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

const char* NodeKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a device";
    if (S_ISBLK(mode)) return "a block device (a disk)";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISSOCK(mode)) return "a socket";
    return "something other than a file";
}

// The text of a link, or empty when `path` is no link.
std::string LinkText(const std::string& path) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Why nothing can be read at a name that does not exist: a link to nothing says where it points.
std::string MissingReason(const std::string& path) {
    const std::string target = LinkText(path);
    if (!target.empty()) return "it is a link to \"" + target + "\", which does not exist";
    return MISSING_FILE_REASON;
}

// Whether a file looked at by stat or fstat may be read; `why` says why not.
bool Readable(const struct stat& st, const std::string& kind, std::string& why) {
    if (!S_ISREG(st.st_mode)) {
        why = std::string("it is ") + NodeKind(st.st_mode) + ", not a file";
        return false;
    }
    return WithinInputLimit(static_cast<long long>(st.st_size), kind, why);
}

// The name a write creates when nothing exists at `path`: a link to nothing leads,
// as a shell's ">" does, to the name it points at (through further links).
bool NameToCreate(const std::string& path, std::string& name, std::string& why) {
    std::string current = path;
    for (int hops = 0; hops <= MAX_LINK_HOPS; ++hops) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                why = std::strerror(errno);
                return false;
            }
            name = current;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            // Something took the name meanwhile; the write checks it again at the end.
            name = current;
            return true;
        }
        const std::string target = LinkText(current);
        if (target.empty()) {
            why = std::strerror(errno);
            return false;
        }
        current = target[0] == '/' ? target : FolderOf(current) + "/" + target;
    }
    why = std::strerror(ELOOP);
    return false;
}

// Keeps a write to a FIFO or socket whose reader has gone from ending the
// program: SIGPIPE is held back during the write and a raised one taken away.
class SigPipeHeld {
public:
    SigPipeHeld() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_set, &m_old);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        m_pendingBefore = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigPipeHeld() {
        if (!m_pendingBefore) {
            sigset_t pending;
            sigemptyset(&pending);
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                const timespec now{};
                while (sigtimedwait(&m_set, nullptr, &now) < 0 && errno == EINTR) {
                }
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigPipeHeld(const SigPipeHeld&) = delete;
    SigPipeHeld& operator=(const SigPipeHeld&) = delete;

private:
    sigset_t m_set;
    sigset_t m_old;
    bool m_pendingBefore = false;
};

std::string Seconds(int ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", ms / 1000.0);
    return text;
}

// Writes all of `bytes` to a non-blocking stream, waiting while it takes nothing
// for as long as `wait` allows.
bool WriteStream(int fd, const std::string& bytes, const StreamWait& wait, std::string& why) {
    using Clock = std::chrono::steady_clock;
    const SigPipeHeld held;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    Clock::time_point lastProgress = Clock::now();
    while (left > 0) {
        const ssize_t n = write(fd, data, left);
        if (n > 0) {
            data += n;
            left -= static_cast<std::size_t>(n);
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            why = std::strerror(errno);
            if (errno == EPIPE) why = "its reader went away (" + why + ")";
            if (left < bytes.size())
                why += "; " + std::to_string(bytes.size() - left) + " of " + std::to_string(bytes.size()) +
                       " bytes were written";
            return false;
        }
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastProgress);
        const int waitedMs = waited.count() > INT_MAX ? INT_MAX : static_cast<int>(waited.count());
        const bool goOn = wait ? wait(waitedMs) : waitedMs < DEFAULT_STREAM_WAIT_MS;
        if (!goOn) {
            why = "it took no data for " + Seconds(waitedMs) + "; " + std::to_string(bytes.size() - left) + " of " +
                  std::to_string(bytes.size()) + " bytes were written";
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, POLL_SLICE_MS);  // a signal ends the poll early; `wait` then decides
    }
    return true;
}

}  // namespace

ReadOutcome ReadInputFile(const std::string& path, std::string& bytes, std::string* error, const std::string& kind) {
    bytes.clear();
    if (path.empty()) {
        SetError(error, "read", path, "no file name");
        return ReadOutcome::Failed;
    }
    // Looked at before it is opened: opening a FIFO or a device may wait, or do something.
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        const int err = errno;
        SetError(error, "read", path, err == ENOENT ? MissingReason(path) : std::strerror(err));
        return err == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    std::string why;
    if (!Readable(st, kind, why)) {
        SetError(error, "read", path, why);
        return ReadOutcome::Failed;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        SetError(error, "read", path, std::strerror(err));
        return err == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    // The name may have changed between the two looks: judge what was opened.
    if (fstat(fd, &st) != 0 || !Readable(st, kind, why)) {
        if (why.empty()) why = std::strerror(errno);
        close(fd);
        SetError(error, "read", path, why);
        return ReadOutcome::Failed;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, "read", path, std::strerror(errno));
            close(fd);
            bytes.clear();
            return ReadOutcome::Failed;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (!ReadWithinInputLimit(bytes.size(), kind, why)) {
            // Grown since it was looked at, or a file whose size tells nothing.
            SetError(error, "read", path, why);
            close(fd);
            bytes.clear();
            return ReadOutcome::Failed;
        }
    }
    close(fd);
    return ReadOutcome::Ok;
}

bool IsExistingFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

OutputFile::~OutputFile() { Close(); }

void OutputFile::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_kind = OutputKind::None;
}

bool OutputFile::Open(const std::string& path, OutputUse use, std::string* error) {
    Close();
    m_path = path;
    m_target.clear();
    if (path.empty()) {
        SetError(error, "write", path, "no file name");
        return false;
    }
    std::string why;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            // In the words of the Windows back-end and of the other names that are no file.
            SetError(error, "write", path,
                     use == OutputUse::FileOnly ? "it is a folder, not a file; it is left as it is"
                                                : "it is a folder, not a file, which is not written to");
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            if (use == OutputUse::FileOnly) {
                SetError(error, "write", path,
                         std::string("it is ") + NodeKind(st.st_mode) + ", not a file; it is left as it is");
                return false;
            }
            if (S_ISBLK(st.st_mode)) {
                SetError(error, "write", path, "it is a block device (a disk), which is never written to");
                return false;
            }
            if (!OpenStream(st.st_mode, &why)) {
                SetError(error, "write", path, why);
                return false;
            }
            m_kind = OutputKind::Stream;
            return true;
        }
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) {
            SetError(error, "write", path, std::strerror(errno));
            return false;
        }
        m_target = resolved;
    } else if (errno == ENOENT) {
        if (!NameToCreate(path, m_target, why)) {
            SetError(error, "write", path, why);
            return false;
        }
    } else {
        SetError(error, "write", path, std::strerror(errno));
        return false;
    }
    if (!CanCreateFileBeside(m_target, &why)) {
        SetError(error, "write", path, why);
        return false;
    }
    m_kind = OutputKind::File;
    return true;
}

bool OutputFile::OpenStream(unsigned mode, std::string* why) {
    if (S_ISSOCK(mode)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (m_path.size() >= sizeof address.sun_path) {
            *why = "the socket's name is too long to connect to";
            return false;
        }
        std::memcpy(address.sun_path, m_path.c_str(), m_path.size() + 1);
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0 || connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            *why = std::string("cannot connect to the socket: ") + std::strerror(errno);
            Close();
            return false;
        }
        return true;
    }
    // Never waits: a FIFO without a reader is refused at once instead of blocking.
    m_fd = open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        *why = S_ISFIFO(mode) && err == ENXIO ? "it is a FIFO (named pipe) that no program is reading from"
                                              : std::strerror(err);
        return false;
    }
    struct stat st;
    if (fstat(m_fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        // Changed between the look and the open: leave whatever it is now alone.
        *why = "it changed while it was being opened";
        Close();
        return false;
    }
    return true;
}

bool OutputFile::Write(const std::string& bytes, std::string* error, const StreamWait& wait) {
    std::string why;
    bool written = false;
    switch (m_kind) {
        case OutputKind::None:
            why = "it is not open";
            break;
        case OutputKind::File:
            written = ReplaceWholeFile(m_target, bytes, &why);
            break;
        case OutputKind::Stream:
            written = WriteStream(m_fd, bytes, wait, why);
            break;
    }
    Close();
    if (!written) SetError(error, "write", m_path, why);
    return written;
}
