#pragma once
// Test helpers for ports on a POSIX system: a pseudo-terminal whose far end
// plays the unit; and ScopedEnv, for the port variables.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/ScopedEnv.h"

// The far end of a pseudo-terminal, playing the unit's side of the cable.
class PtyPair {
public:
    PtyPair() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
        char name[128];
        if (ptsname_r(m_master, name, sizeof name) != 0) return;
        m_path = name;
        termios tio{};
        tcgetattr(m_master, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_master, TCSANOW, &tio);
    }
    ~PtyPair() { CloseMaster(); }
    bool Ok() const { return m_master >= 0 && !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    void CloseMaster() {
        if (m_master >= 0) close(m_master);
        m_master = -1;
    }
    void Send(const std::string& text) { ASSERT_EQ(write(m_master, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    // What the link sent, waiting up to a second for the first bytes.
    std::string Take() {
        std::string got;
        pollfd p{m_master, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) return got;
        char buffer[256];
        for (;;) {
            p.revents = 0;
            if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
            ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

private:
    int m_master = -1;
    std::string m_path;
};
