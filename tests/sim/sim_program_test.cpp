// vornel-sim over a real pseudo-terminal: start it, talk to the device it
// names, and end it. Waits are poll() on pipes and the device, never sleeps.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/CheckedChild.h"
#include "version/Version.h"

namespace {

// Reads from fd until `done` says so or the time runs out.
template <typename Done>
std::string ReadUntil(int fd, std::string& pending, Done done, int timeoutMs = WAIT_MS) {
    // One deadline covers the whole wait. Each poll() below gets only the time still left, so a
    // device that trickles single bytes cannot stretch it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done(pending)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buf[512];
        const ssize_t n = read(fd, buf, sizeof buf);
        // End of file, a hang-up and a read error end the wait like a timeout does. What arrived
        // so far is still returned, so a failed comparison shows the partial reply.
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
    }
    std::string out;
    // The swap hands over everything read, including bytes past the point where `done` was
    // satisfied, and leaves `pending` empty.
    out.swap(pending);
    return out;
}

int OpenDevice(const std::string& path) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    termios tio{};
    tcgetattr(fd, &tio);
    // Raw mode turns off echo, newline translation and line buffering. Frames end in '?' without a
    // newline, and replies are compared byte for byte, so a cooked terminal would spoil both
    // directions.
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

std::string Exchange(int fd, const std::string& frame) {
    EXPECT_EQ(write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    std::string pending;
    return ReadUntil(fd, pending, [](const std::string& s) {
        // A reply is a data line and a status line, so the second newline completes it. For a
        // frame that gets no reply this would run into the timeout.
        return std::count(s.begin(), s.end(), '\n') >= 2;
    });
}

class TempDir {
public:
    TempDir() {
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vornel-sim-test.XXXXXX";
        // mkdtemp() replaces the X's inside tmpl itself. On failure the path stays empty, which
        // the destructor takes as nothing to remove.
        m_path = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        if (!m_path.empty()) std::system(("rm -rf '" + m_path + "'").c_str());
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

}  // namespace

TEST(SimProgram, AnswersOverAPseudoTerminal) {
    TempDir dir;
    const std::string link = dir.File("vornel0");
    Sim sim({"--factory", "--link", link});
    const std::string path = sim.Device();
    ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
    // readlink() adds no terminating zero. The zeroed buffer and the size less one supply it for
    // the comparison below.
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(path, target);

    const int fd = OpenDevice(link);
    ASSERT_GE(fd, 0);
    // After A20 come status 0x52 = 82, the position 0x0708 = 1800 tenths of a degree twice, and
    // the current 0x0600 = 1536, which is 12 mA at 128 steps per mA.
    EXPECT_EQ(Exchange(fd, "S208600R07P?"), "A2052070807080600\n19\n");
    // commands take effect before their answer
    EXPECT_EQ(sim.Command("status 113"), "ok status 113");
    EXPECT_EQ(sim.Command("angle 225"), "ok angle 225.0");
    // 113 is 0x71. Tool angle 225.0 is 2250 + 1800 = 4050, less a full turn 450 = 0x01C2, where
    // the table gives 0x0200 = 512, or 4 mA.
    EXPECT_EQ(Exchange(fd, "S208600R07P?"), "A207101C201C20200\n19\n");
    // The fault is used up by the one exchange that follows, so the same frame ends in 19 again
    // after the device is reopened.
    EXPECT_EQ(sim.Command("fault bad"), "ok fault bad");
    EXPECT_EQ(Exchange(fd, "S2083F0R04P?"), "A2002010007\n1E\n");
    EXPECT_EQ(sim.Command("bogus"), "error: unknown command 'bogus' (try help)");

    // the tool lets go and comes back: the unit answers the new opener
    close(fd);
    const int again = OpenDevice(path);
    ASSERT_GE(again, 0);
    EXPECT_EQ(Exchange(again, "S2083F0R04P?"), "A2002010007\n19\n");

    EXPECT_EQ(sim.Command("quit"), "ok bye");
    EXPECT_EQ(sim.Wait(WAIT_MS), 0);
    close(again);
    struct stat st;
    // lstat() looks at the link itself. stat() would also fail on a link left dangling, and so
    // would not notice it.
    EXPECT_NE(lstat(link.c_str(), &st), 0);  // the link went with the device
}

TEST(SimProgram, MemoryFilePersistsAcrossRuns) {
    TempDir dir;
    const std::string memory = dir.File("unit.mem");
    const std::string page = "00112233445566778899AABBCCDDEEFF";
    {
        Sim sim({"--memory", memory});
        const int fd = OpenDevice(sim.Device());
        ASSERT_GE(fd, 0);
        // Sixteen unwritten bytes of 0xFF read back as 32 F's.
        EXPECT_EQ(Exchange(fd, "S20CF30R10P?"), "A20" + std::string(32, 'F') + "\n19\n");  // blank
        EXPECT_EQ(Exchange(fd, "S204F30" + page + "P??"), "A20\n19\n");
        EXPECT_EQ(Exchange(fd, "S20410E0457P??"), "A20\n19\n");
        close(fd);
        sim.Signal(SIGTERM);
        // 0 means the program handled SIGTERM and exited by itself. Dying from the signal would
        // give 128 + 15 = 143.
        EXPECT_EQ(sim.Wait(WAIT_MS), 0);
    }
    {
        Sim sim({"--memory", memory, "--factory"});  // the file wins over --factory
        const int fd = OpenDevice(sim.Device());
        ASSERT_GE(fd, 0);
        EXPECT_EQ(Exchange(fd, "S20CF30R10P?"), "A20" + page + "\n19\n");
        sim.CloseStdin();  // without --exit-on-eof it keeps serving
        EXPECT_EQ(Exchange(fd, "S20C10ER02P?"), "A200457\n19\n");
        // The factory table would fill this page, so a blank one shows that --factory was not
        // applied on top of the file.
        EXPECT_EQ(Exchange(fd, "S20CF20R10P?"), "A20" + std::string(32, 'F') + "\n19\n");
        close(fd);
        sim.Signal(SIGINT);
        EXPECT_EQ(sim.Wait(WAIT_MS), 0);
    }
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program starts.
    std::ofstream(memory) << "not a state file\n";
    Child broken(VORNEL_SIM_PATH, {"--memory", memory});
    EXPECT_EQ(broken.Wait(WAIT_MS), 1);
    std::ifstream kept(memory);
    std::string first;
    std::getline(kept, first);
    EXPECT_EQ(first, "not a state file");  // refused, not overwritten
}

TEST(SimProgram, HangUpDropsTheLine) {
    Sim sim({"--exit-on-eof"});
    const int fd = OpenDevice(sim.Device());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Exchange(fd, "S2083F0R04P?"), "A2002010007\n19\n");
    EXPECT_EQ(sim.Command("fault hangup"), "ok fault hangup");
    const std::string frame = "S2083F0R04P?";
    ASSERT_EQ(write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, WAIT_MS), 1);
    // poll() reports POLLHUP without being asked for it.
    EXPECT_TRUE(p.revents & POLLHUP);
    char c;
    // A hung-up terminal may give end of file or an error, so both are accepted.
    EXPECT_LE(read(fd, &c, 1), 0);
    EXPECT_EQ(sim.Line(), "ok line dropped");
    EXPECT_EQ(sim.Wait(WAIT_MS), 0);
    close(fd);
}

TEST(SimProgram, RehangOpensANewDevice) {
    Sim sim({"--rehang", "--exit-on-eof"});  // serving the first device
    EXPECT_EQ(sim.Command("hangup"), "ok hanging up");
    EXPECT_EQ(sim.Line(), "ok line dropped");
    const std::string next = sim.Line();
    ASSERT_EQ(next.rfind("device /dev/", 0), 0u) << next;
    // Skips the seven characters of "device ".
    const int fd = OpenDevice(next.substr(7));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Exchange(fd, "S2083F0R04P?"), "A2002010007\n19\n");
    close(fd);
    sim.CloseStdin();
    EXPECT_EQ(sim.Wait(WAIT_MS), 0);
}

TEST(SimProgram, RefusesBadOptions) {
    for (const char* bad : {"--status", "--firmware", "--angle"}) {
        // A plain Child, because Sim's constructor would wait for a device line that a refused
        // start does not print.
        Child sim(VORNEL_SIM_PATH, {bad, "x"});
        EXPECT_EQ(sim.Wait(WAIT_MS), 2) << bad;
    }
    Child help(VORNEL_SIM_PATH, {"--help"});
    EXPECT_EQ(help.Line(), "usage: vornel-sim [options]");
    EXPECT_EQ(help.Wait(WAIT_MS), 0);
}

TEST(SimProgram, VersionIsPrintedWithoutServingAUnit) {
    Child version(VORNEL_SIM_PATH, {"--version"});
    EXPECT_EQ(version.Line(), std::string("vornel-sim ") + VORNEL_VERSION);
    EXPECT_EQ(version.Wait(WAIT_MS), 0);
}
