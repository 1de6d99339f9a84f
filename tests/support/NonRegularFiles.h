#pragma once
// Names that are not regular files, made in a test's own folder: FIFOs, device
// nodes, sockets and links, and a look at what stands at a name afterwards.
// Device nodes need root (CI runs as root); tests that cannot make one skip.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

// What stands at `path`, not following a link: "file", "link", "folder", "fifo",
// "char device", "block device", "socket" or "nothing".
inline std::string NodeAt(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return "nothing";
    if (S_ISREG(st.st_mode)) return "file";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISCHR(st.st_mode)) return "char device";
    if (S_ISBLK(st.st_mode)) return "block device";
    if (S_ISSOCK(st.st_mode)) return "socket";
    return "other";
}

inline bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }

// A device node such as /dev/null (character 1,3) or /dev/zero (1,5). False when
// not permitted (not root, or a file system mounted without devices).
inline bool MakeDevice(const std::string& path, bool block, unsigned major, unsigned minor) {
    return mknod(path.c_str(), (block ? S_IFBLK : S_IFCHR) | 0666, makedev(major, minor)) == 0;
}

inline bool MakeLink(const std::string& target, const std::string& path) {
    return symlink(target.c_str(), path.c_str()) == 0;
}

// Everything a non-blocking descriptor holds now.
inline std::string DrainDescriptor(int fd) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return bytes;
    }
}

// The read end of a FIFO, opened without waiting, so that a writer finds a reader.
class FifoReader {
public:
    explicit FifoReader(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~FifoReader() { Close(); }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    bool IsOpen() const { return m_fd >= 0; }
    std::string Drain() const { return DrainDescriptor(m_fd); }
    void Close() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// A listening Unix stream socket at a path; what the first connection sent is read back.
class SocketListener {
public:
    explicit SocketListener(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 &&
            (bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(m_fd, 4) != 0)) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~SocketListener() {
        if (m_fd >= 0) close(m_fd);
    }
    SocketListener(const SocketListener&) = delete;
    SocketListener& operator=(const SocketListener&) = delete;
    bool IsListening() const { return m_fd >= 0; }
    // What the waiting connection sent before it closed; empty when none came.
    std::string Received() const {
        const int connection = accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) return std::string();
        std::string bytes = DrainDescriptor(connection);
        close(connection);
        return bytes;
    }

private:
    int m_fd = -1;
};
