#include "link/ports/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool IsClosed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// Opens the null device on exactly `fd`. The lower descriptors are open by now
// (they were looked at first), so open() gives the lowest free one: `fd`.
bool OpenNullOn(int fd) {
    const int made = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (made < 0) return false;
    if (made == fd) return true;
    const bool moved = dup2(made, fd) == fd;
    close(made);
    return moved;
}

}  // namespace

StandardStreamsAtStart GuardStandardStreams() {
    StandardStreamsAtStart at;
    bool* closed[3] = {&at.inputClosed, &at.outputClosed, &at.errorClosed};
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!IsClosed(fd)) continue;
        *closed[fd] = true;
        if (!OpenNullOn(fd)) at.guarded = false;
    }
    return at;
}
