#pragma once
// vornel-cli's session log in a scratch folder, for the tests of what it logs
// and of what `log` prints.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "cli/CliFixture.h"
#include "cli/LogCommand.h"
#include "files/SessionLog.h"

// Runs the test from `folder`, and back where it was afterwards.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::string& folder) {
        char here[4096];
        m_ok = ::getcwd(here, sizeof here) != nullptr && ::chdir(folder.c_str()) == 0;
        if (m_ok) m_previous = here;
    }
    ~ScopedWorkingFolder() {
        if (m_ok && ::chdir(m_previous.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << m_previous;
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;
    bool Ok() const { return m_ok; }

private:
    std::string m_previous;
    bool m_ok = false;
};

// The event names of the lines `log` printed.
inline std::vector<std::string> PrintedEvents(const std::string& text) {
    std::vector<std::string> events;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t start = line.find("  ");
        const std::size_t end = start == std::string::npos ? start : line.find("  ", start + 2);
        events.push_back(end == std::string::npos ? line : line.substr(start + 2, end - start - 2));
    }
    return events;
}

class CliSessionLogTest : public CliSessionTest {
protected:
    int RunLogged(const std::vector<std::string>& args, const std::function<void(CliSession&)>& hook = {}) {
        sessionLog = &log;
        return Run(args, hook);
    }
    std::vector<SessionLogEntry> Entries() {
        std::vector<SessionLogEntry> entries;
        int skipped = 0;
        std::string error;
        EXPECT_EQ(ReadSessionLog(folder, entries, &skipped, &error), SessionLogRead::Ok) << error;
        EXPECT_EQ(skipped, 0);
        return entries;
    }
    static std::vector<std::string> Events(const std::vector<SessionLogEntry>& entries) {
        std::vector<std::string> events;
        for (const SessionLogEntry& e : entries) events.push_back(e.event);
        return events;
    }
    // A path as the log holds it: whole, in the system's own spelling.
    static std::string Logged(const std::string& path) {
        return std::filesystem::path(path).make_preferred().string();
    }
    static bool HasDetail(const SessionLogEntry& e, const std::string& detail) {
        return std::find(e.details.begin(), e.details.end(), detail) != e.details.end();
    }

    std::string folder = dir.File("state/vornel");
    SessionLog log{folder};
};
