// vornel-bench-log: what `vornel-cli log --verify` takes over a long session
// log. Writes a log of N events (100 000 by default: several years of one
// bench) in a scratch folder as the writer leaves it, chained and rotated at
// 1 MB, then runs the command's own code on it (best of three). Prints one
// line per figure: name, value, goal, met (tab-separated).
// Usage: vornel-bench-log [--events N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/LogCommand.h"
#include "files/SessionLog.h"

namespace {

constexpr double GOAL_SECONDS = 2.0;
constexpr std::size_t ROTATE_BYTES = 1024 * 1024;  // the log's own limit

// The events of a bench's day, in turn: identified, read, written, file saved.
SessionEvent EventNumber(long n) {
    SessionEvent e;
    static const SessionEventKind KINDS[] = {SessionEventKind::Identified, SessionEventKind::Read,
                                             SessionEventKind::Written, SessionEventKind::FileSaved};
    e.kind = KINDS[n % 4];
    e.port = "COM3";
    e.unit = {"VN-2", "Vornel 1.0.7", "A" + std::to_string(10000 + n / 4)};
    e.by = {"anna", "BENCH-3"};
    if (e.kind == SessionEventKind::Written)
        e.Text("verified", "equal").List("changed", {"point_pos[1]: 10 -> 0", "time_1: 50 -> 77"});
    if (e.kind == SessionEventKind::FileSaved)
        e.Text("path", "/home/anna/cal/A" + std::to_string(10000 + n / 4) + ".cal");
    return e;
}

// The log's files as the writer leaves them: the oldest has the highest number.
long WriteLog(const std::string& folder, long events) {
    std::vector<std::string> files(1);
    std::string prev = SESSION_LOG_CHAIN_START;
    long bytes = 0;
    for (long n = 0; n < events; ++n) {
        const std::string line = SessionLogLine(EventNumber(n), 1767225600 + n * 60, n + 1, prev);
        prev = SessionLogDigest(line);
        if (!files.back().empty() && files.back().size() + line.size() > ROTATE_BYTES) files.emplace_back();
        files.back() += line;
        bytes += static_cast<long>(line.size());
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const int generation = static_cast<int>(files.size() - 1 - i);
        std::ofstream(folder + "/" + SessionLogFileName(generation), std::ios::binary) << files[i];
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    long events = 100000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--events") == 0 && i + 1 < argc) {
            events = std::max(1L, std::atol(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: vornel-bench-log [--events N]\n");
            return 2;
        }
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec) /
                                         ("vornel-bench-log-" +
                                          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder, ec);
    const long bytes = WriteLog(folder.string(), events);

    double best = 1e9;
    bool verified = true;
    for (int run = 0; run < 3; ++run) {
        std::ostringstream out, err;
        const auto start = std::chrono::steady_clock::now();
        const int status = RunLogVerify(folder.string(), CliConsole{out, err, false});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        verified = verified && status == 0 &&
                   out.str().find("verifies: " + std::to_string(events)) != std::string::npos;
        if (!verified)
            std::fprintf(stderr, "vornel-bench-log: the log did not verify:\n%s%s", out.str().c_str(),
                         err.str().c_str());
    }
    std::filesystem::remove_all(folder, ec);
    std::printf("log --verify of %ld events (%.1f MB)\t%.2f s\t<= %.0f s\t%s\n", events, bytes / 1e6, best,
                GOAL_SECONDS, verified && best <= GOAL_SECONDS ? "yes" : "no");
    return verified ? 0 : 1;
}
