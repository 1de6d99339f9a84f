#pragma once
// The input's bytes behind a name that is not a regular file, for the file
// loaders: a FIFO (empty, or with the bytes waiting in it), a link to a FIFO, a
// link to /dev/zero, a link to nothing, a folder, or a file that holds the bytes
// and then runs past the size a calibration or settings file may have. A loader
// must refuse each at once (a FIFO would block it, /dev/zero would never end).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/FileAccess.h"

enum class OddKind { EmptyFifo, FifoWithBytes, LinkToFifo, LinkToZero, LinkToNothing, Folder, Oversized, Count };

class OddNames {
public:
    OddNames() {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        base += "/vornel-odd-XXXXXX";
        std::vector<char> buffer(base.begin(), base.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) m_dir = buffer.data();
    }
    ~OddNames() {
        Clear();
        rmdir(m_dir.c_str());
    }
    OddNames(const OddNames&) = delete;
    OddNames& operator=(const OddNames&) = delete;

    // The kind a given input is tried with.
    static OddKind KindFor(size_t size) {
        return static_cast<OddKind>(size % static_cast<size_t>(OddKind::Count));
    }
    // A link to nothing counts as no file at all; everything else as a refused one.
    static bool Missing(OddKind kind) { return kind == OddKind::LinkToNothing; }
    // A name a whole-file replace may write: a link to nothing gets its file, and a
    // regular file too large to read is still a regular file that can be replaced.
    static bool Replaceable(OddKind kind) { return kind == OddKind::LinkToNothing || kind == OddKind::Oversized; }

    // Makes the name of `kind` holding the input; empty when it cannot be made.
    std::string Present(OddKind kind, const uint8_t* data, size_t size) {
        Clear();
        const std::string name = m_dir + "/odd";
        const std::string fifo = m_dir + "/fifo";
        bool made = false;
        switch (kind) {
            case OddKind::EmptyFifo:
                made = mkfifo(name.c_str(), 0644) == 0;
                break;
            case OddKind::FifoWithBytes:
                made = mkfifo(name.c_str(), 0644) == 0 && FillFifo(name, data, size);
                break;
            case OddKind::LinkToFifo:
                made = mkfifo(fifo.c_str(), 0644) == 0 && symlink(fifo.c_str(), name.c_str()) == 0;
                break;
            case OddKind::LinkToZero:
                made = symlink("/dev/zero", name.c_str()) == 0;
                break;
            case OddKind::LinkToNothing:
                made = symlink((m_dir + "/gone").c_str(), name.c_str()) == 0;
                break;
            case OddKind::Folder:
                made = mkdir(name.c_str(), 0755) == 0;
                break;
            case OddKind::Oversized:
                made = WriteOversized(name, data, size);
                break;
            case OddKind::Count:
                break;
        }
        return made ? name : std::string();
    }

    void Clear() {
        for (int fd : m_fds) close(fd);
        m_fds.clear();
        for (const char* leaf : {"/odd", "/fifo", "/gone"}) {
            const std::string path = m_dir + leaf;
            if (rmdir(path.c_str()) != 0) unlink(path.c_str());
        }
    }

private:
    // A reader keeps the FIFO open so that the bytes can wait in it.
    bool FillFifo(const std::string& path, const uint8_t* data, size_t size) {
        const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader >= 0) m_fds.push_back(reader);
        if (writer >= 0) m_fds.push_back(writer);
        if (reader < 0 || writer < 0) return false;
        if (size > 0 && write(writer, data, size) < 0) return false;
        return true;
    }

    static bool WriteOversized(const std::string& path, const uint8_t* data, size_t size) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const bool ok = (size == 0 || write(fd, data, size) == static_cast<ssize_t>(size)) &&
                        ftruncate(fd, static_cast<off_t>(MAX_INPUT_BYTES + 1 + size)) == 0;
        close(fd);
        return ok;
    }

    std::string m_dir;
    std::vector<int> m_fds;
};
