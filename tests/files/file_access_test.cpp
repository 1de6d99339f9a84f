// What the program does with names that are not plain files: it reads only
// regular files of a sane size, never waits on what it reads, never replaces a
// device, FIFO or socket, and writes a document into one as a stream.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "files/FileAccess.h"
#include "support/NonRegularFiles.h"

namespace {

// Builds files, links, FIFOs, sockets and device nodes in a temporary folder, gives their names to
// the reading and writing functions, and checks the outcome, the error text and what stands at the
// name afterwards. Reading goes through ReadInputFile; writing goes through an OutputFile, opened
// and then written, or through WriteOutputFile in one call. Where a FIFO or socket is to take
// bytes, its reader or listener is attached first, because the result depends on it. The OutputUse
// passed in decides whether a stream is accepted, and NodeAt reports a link as a link, so a
// replaced link would show.
class FileAccessTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so tests can use the same names again and
    // EntryCount() sees just what one test made.
    TempDir dir;

    // Makes a file of `size` bytes without writing them (a hole reads as zeros).
    void MakeSizedFile(const std::string& path, off_t size) {
        // The helper returns void because an ASSERT macro leaves its function with a plain return;
        // a failure here ends the helper, not the test that called it.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
    }
};

// One row of the reading table. `make` runs right before the read and builds what the row needs in
// the shared folder, so rows must not use each other's names. `because` is looked for in the error
// of refused rows and is not used for Ok rows.
struct ReadCase {
    const char* name;
    std::function<std::string(TempDir&)> make;  // returns the path to read
    ReadOutcome outcome;
    const char* because;  // part of the error text
};

TEST_F(FileAccessTest, ReadingTakesOnlyARegularFileOfASaneSize) {
    // Made outside the table because the listener has to outlive the loop; the socket row just
    // returns its path.
    const SocketListener socketHere(dir.File("socket"));
    ASSERT_TRUE(socketHere.IsListening());
    const ReadCase cases[] = {
        {"a regular file",
         [](TempDir& d) {
             WriteBytes(d.File("plain"), "[S]\r\nK=V\r\n");
             return d.File("plain");
         },
         ReadOutcome::Ok, ""},
        {"a link to a regular file",
         [](TempDir& d) {
             WriteBytes(d.File("target"), "[S]\r\nK=V\r\n");
             MakeLink(d.File("target"), d.File("link"));
             return d.File("link");
         },
         ReadOutcome::Ok, ""},
        {"nothing", [](TempDir& d) { return d.File("missing"); }, ReadOutcome::Missing, "\": no such file"},
        {"a link to nothing",
         [](TempDir& d) {
             MakeLink(d.File("gone"), d.File("dangling"));
             return d.File("dangling");
         },
         ReadOutcome::Missing, "a link to \""},
        {"a folder", [](TempDir& d) { return d.Path(); }, ReadOutcome::Failed, "it is a folder, not a file"},
        {"a FIFO nobody writes to",
         [](TempDir& d) {
             MakeFifo(d.File("fifo"));
             return d.File("fifo");
         },
         ReadOutcome::Failed, "it is a FIFO (named pipe), not a file"},
        {"/dev/zero", [](TempDir&) { return std::string("/dev/zero"); }, ReadOutcome::Failed,
         "it is a device, not a file"},
        {"a link to /dev/zero",
         [](TempDir& d) {
             MakeLink("/dev/zero", d.File("zero-link"));
             return d.File("zero-link");
         },
         ReadOutcome::Failed, "it is a device, not a file"},
        {"a socket", [](TempDir& d) { return d.File("socket"); }, ReadOutcome::Failed, "it is a socket, not a file"},
        {"no name", [](TempDir&) { return std::string(); }, ReadOutcome::Failed, "no file name"},
    };
    for (const ReadCase& c : cases) {
        const std::string path = c.make(dir);
        // Starts non-empty so that a refusal which leaves the caller's old bytes in place fails
        // the check for "" below.
        std::string bytes = "left over";
        std::string error;
        EXPECT_EQ(ReadInputFile(path, bytes, &error, "settings file"), c.outcome) << c.name << ": " << error;
        // The CR LF pairs must come back unchanged: reading does no line-end conversion.
        if (c.outcome == ReadOutcome::Ok) {
            EXPECT_EQ(bytes, "[S]\r\nK=V\r\n") << c.name;
            continue;
        }
        EXPECT_EQ(bytes, "") << c.name;
        // The name appears as the caller gave it, so a link is named and not its target. For the
        // row without a name the text is `Cannot read "": `.
        EXPECT_NE(error.find("Cannot read \"" + path + "\": "), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.because), std::string::npos) << c.name << ": " << error;
    }
    // The refused FIFO is still there: reading removes nothing.
    EXPECT_EQ(NodeAt(dir.File("fifo")), "fifo");
}

TEST_F(FileAccessTest, AFifoWithDataWaitingIsNeitherReadNorEmptied) {
    const std::string fifo = dir.File("fifo");
    ASSERT_TRUE(MakeFifo(fifo));
    FifoReader reader(fifo);  // lets the writer open without waiting
    // A non-blocking open for writing fails with ENXIO while a FIFO has no reader, so the reader
    // above must exist first.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "[S]\nK=V\n", 8), 8);
    std::string bytes, error;
    EXPECT_EQ(ReadInputFile(fifo, bytes, &error, "settings file"), ReadOutcome::Failed);
    EXPECT_NE(error.find("FIFO"), std::string::npos) << error;
    // The same 8 bytes come out here, which shows that the refusal came before anything was taken
    // from the pipe.
    EXPECT_EQ(reader.Drain(), "[S]\nK=V\n") << "the bytes are still there for their reader";
    close(writer);
}

TEST_F(FileAccessTest, AFileOfMoreThanOneMegabyteIsRefused) {
    // The limit itself is still accepted and one byte more is refused, so these two files pin the
    // comparison from both sides.
    MakeSizedFile(dir.File("limit"), static_cast<off_t>(MAX_INPUT_BYTES));
    MakeSizedFile(dir.File("over"), static_cast<off_t>(MAX_INPUT_BYTES) + 1);
    // The shift is done in off_t because 16 << 30 is 17,179,869,184, which does not fit in a
    // 32-bit int.
    MakeSizedFile(dir.File("huge"), off_t{16} << 30);  // 16 GB of hole: would exhaust memory
    std::string bytes, error;
    EXPECT_EQ(ReadInputFile(dir.File("limit"), bytes, &error, "settings file"), ReadOutcome::Ok) << error;
    EXPECT_EQ(bytes.size(), MAX_INPUT_BYTES);
    // `bytes` still holds the whole limit file when the first refusal comes, so the empty check
    // shows that old content is cleared.
    for (const char* name : {"over", "huge"}) {
        EXPECT_EQ(ReadInputFile(dir.File(name), bytes, &error, "points file"), ReadOutcome::Failed) << name;
        EXPECT_TRUE(bytes.empty());
        EXPECT_NE(error.find("\"" + dir.File(name) + "\": it is larger than 1 MB"), std::string::npos) << error;
        // The last argument of ReadInputFile is the wording for the user: this call passes "points
        // file" where the one above passed "settings file", and the message must follow it.
        EXPECT_NE(error.find("too large for a points file"), std::string::npos) << "the file read is named: " << error;
    }
}

// The node stands in the temporary folder and not under /dev, so the refusal has to come from the
// kind of node and not from its path.
TEST_F(FileAccessTest, ADeviceNodeIsNeverRead) {
    const std::string node = dir.File("zero");
    // Making a device node needs privileges that a normal user lacks, so the test is skipped there
    // and does not fail.
    if (!MakeDevice(node, false, 1, 5)) GTEST_SKIP() << "device nodes cannot be made here (not root?)";
    std::string bytes, error;
    EXPECT_EQ(ReadInputFile(node, bytes, &error, "settings file"), ReadOutcome::Failed);
    EXPECT_NE(error.find("it is a device, not a file"), std::string::npos) << error;
}

TEST_F(FileAccessTest, IsExistingFileTellsFilesFromEverythingElseWithoutOpening) {
    WriteBytes(dir.File("plain"), "x");
    ASSERT_TRUE(MakeLink(dir.File("plain"), dir.File("link")));
    ASSERT_TRUE(MakeLink(dir.File("gone"), dir.File("dangling")));
    ASSERT_TRUE(MakeFifo(dir.File("fifo")));  // opening it for reading would wait for a writer
    // Links are followed: the link to a file counts as a file, while the dangling one in the list
    // below does not.
    EXPECT_TRUE(IsExistingFile(dir.File("plain")));
    EXPECT_TRUE(IsExistingFile(dir.File("link")));
    for (const std::string& other :
         {dir.File("dangling"), dir.File("fifo"), dir.File("missing"), dir.Path(), std::string("/dev/null"),
          std::string()})
        EXPECT_FALSE(IsExistingFile(other)) << other;
}

// ---- writing ----

TEST_F(FileAccessTest, FilesAndLinksAreReplacedAndALinkToNothingGetsItsFile) {
    const std::string link = dir.File("link.cal");
    WriteBytes(dir.File("real.cal"), "old");
    // A relative target is resolved against the folder of the link, not the working directory of
    // the program, so the writer has to do the same to find real.cal.
    ASSERT_TRUE(MakeLink("real.cal", link));  // relative, as people make them
    const std::string dangling = dir.File("dangling.cal");
    ASSERT_TRUE(MakeLink("made.cal", dangling));

    std::string error;
    OutputFile out;
    ASSERT_TRUE(out.Open(link, OutputUse::FileOrStream, &error)) << error;
    EXPECT_EQ(out.Kind(), OutputKind::File);
    ASSERT_TRUE(out.Write("new", &error)) << error;
    // The new content goes to the target and the link survives. Replacing the name that was passed
    // in would have left a plain file here and "old" in real.cal.
    EXPECT_EQ(NodeAt(link), "link");
    EXPECT_EQ(ReadBytes(dir.File("real.cal")), "new");

    // FileOnly accepts a dangling link too: what counts is that a regular file will stand at its
    // end.
    ASSERT_TRUE(WriteOutputFile(dangling, "made", OutputUse::FileOnly, &error)) << error;
    EXPECT_EQ(NodeAt(dangling), "link");
    EXPECT_EQ(NodeAt(dir.File("made.cal")), "file");
    EXPECT_EQ(ReadBytes(dir.File("made.cal")), "made");

    // A link into a folder that does not exist: nothing is made, the link stays.
    ASSERT_TRUE(MakeLink(dir.File("no/such/folder.cal"), dir.File("nowhere.cal")));
    EXPECT_FALSE(WriteOutputFile(dir.File("nowhere.cal"), "x", OutputUse::FileOrStream, &error));
    // The message names the link the user gave, not the target inside the folder that does not
    // exist.
    EXPECT_NE(error.find("\"" + dir.File("nowhere.cal") + "\""), std::string::npos) << error;
    EXPECT_EQ(NodeAt(dir.File("nowhere.cal")), "link");
    // The five are link.cal, real.cal, dangling.cal, made.cal and nowhere.cal; a sixth entry would
    // be a leftover of one of the writes.
    EXPECT_EQ(dir.EntryCount(), 5u) << "no temporary file left behind";
}

TEST_F(FileAccessTest, AFifoWithAReaderGetsTheBytesAndStaysAFifo) {
    const std::string fifo = dir.File("report.txt");
    ASSERT_TRUE(MakeFifo(fifo));
    // Has to be open before out.Open(): without a reader the FIFO is refused, as
    // AFifoNobodyReadsIsRefusedAtOnce shows.
    FifoReader reader(fifo);
    ASSERT_TRUE(reader.IsOpen());
    std::string error;
    OutputFile out;
    ASSERT_TRUE(out.Open(fifo, OutputUse::FileOrStream, &error)) << error;
    EXPECT_EQ(out.Kind(), OutputKind::Stream);
    ASSERT_TRUE(out.Write("the report\r\n", &error)) << error;
    EXPECT_EQ(reader.Drain(), "the report\r\n");
    EXPECT_EQ(NodeAt(fifo), "fifo");
    // A stream is written directly, so no second entry may appear beside the FIFO.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST_F(FileAccessTest, StreamsAreRefusedWhereOnlyAFileMayStandAndLeftAsTheyAre) {
    const std::string fifo = dir.File("vornel.ini");
    ASSERT_TRUE(MakeFifo(fifo));
    // With a reader attached, the refusal below can come just from FileOnly and not from a FIFO
    // that nobody reads.
    FifoReader reader(fifo);
    ASSERT_TRUE(MakeLink("/dev/null", dir.File("null-link.ini")));
    for (const std::string& path : {fifo, dir.File("null-link.ini")}) {
        // This is "fifo" for the first path and "link" for the second, so one comparison covers
        // both.
        const std::string before = NodeAt(path);
        std::string error;
        EXPECT_FALSE(WriteOutputFile(path, "[COM SETTINGS]\r\nCOM PORT=1\r\n", OutputUse::FileOnly, &error)) << path;
        EXPECT_NE(error.find("\"" + path + "\": it is a "), std::string::npos) << error;
        EXPECT_NE(error.find("not a file; it is left as it is"), std::string::npos) << error;
        EXPECT_EQ(NodeAt(path), before);
    }
    EXPECT_EQ(reader.Drain(), "") << "nothing was written into the FIFO";
    EXPECT_EQ(NodeAt("/dev/null"), "char device");
}

TEST_F(FileAccessTest, AFifoNobodyReadsIsRefusedAtOnce) {
    const std::string fifo = dir.File("unit.cal");
    ASSERT_TRUE(MakeFifo(fifo));
    std::string error;
    OutputFile out;
    EXPECT_FALSE(out.Open(fifo, OutputUse::FileOrStream, &error));
    EXPECT_NE(error.find("Cannot write \"" + fifo + "\": it is a FIFO (named pipe) that no program is reading from"),
              std::string::npos)
        << error;
    // A failed Open leaves no kind set, and a Write after it must return false without touching
    // the FIFO.
    EXPECT_EQ(out.Kind(), OutputKind::None);
    EXPECT_FALSE(out.Write("x", &error));
    EXPECT_EQ(NodeAt(fifo), "fifo");
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST_F(FileAccessTest, DevicesTakeTheBytesAndStayDevices) {
    ASSERT_TRUE(MakeLink("/dev/null", dir.File("null-link")));
    ASSERT_TRUE(MakeLink("/dev/zero", dir.File("zero-link")));
    std::string error;
    for (const std::string& path : {std::string("/dev/null"), dir.File("null-link"), dir.File("zero-link")}) {
        // A new OutputFile for each path, so no state is carried over from the device before.
        OutputFile out;
        ASSERT_TRUE(out.Open(path, OutputUse::FileOrStream, &error)) << path << ": " << error;
        EXPECT_EQ(out.Kind(), OutputKind::Stream) << path;
        EXPECT_TRUE(out.Write("report", &error)) << path << ": " << error;
    }
    EXPECT_EQ(NodeAt("/dev/null"), "char device");
    EXPECT_EQ(NodeAt(dir.File("null-link")), "link");
    EXPECT_EQ(NodeAt(dir.File("zero-link")), "link");
}

TEST_F(FileAccessTest, ADeviceNodeMadeHereIsWrittenToNotReplaced) {
    const std::string node = dir.File("null");
    if (!MakeDevice(node, false, 1, 3)) GTEST_SKIP() << "device nodes cannot be made here (not root?)";
    std::string error;
    // The same node takes the bytes under FileOrStream and is refused under FileOnly two lines on;
    // it must be a character device after both.
    EXPECT_TRUE(WriteOutputFile(node, "report", OutputUse::FileOrStream, &error)) << error;
    EXPECT_EQ(NodeAt(node), "char device");
    EXPECT_FALSE(WriteOutputFile(node, "settings", OutputUse::FileOnly, &error));
    EXPECT_EQ(NodeAt(node), "char device");

    // A disk is never written to, whatever the use (this number names no real disk).
    const std::string disk = dir.File("disk");
    ASSERT_TRUE(MakeDevice(disk, true, 240, 0));
    EXPECT_FALSE(WriteOutputFile(disk, "report", OutputUse::FileOrStream, &error));
    EXPECT_NE(error.find("block device"), std::string::npos) << error;
    EXPECT_EQ(NodeAt(disk), "block device");
}

TEST_F(FileAccessTest, ALinkToAnOpenPipeFeedsThePipe) {
    int pipeFds[2];
    // The test keeps the write end open, so a read from the emptied pipe would wait for more
    // instead of reporting the end; O_NONBLOCK prevents that.
    ASSERT_EQ(pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC), 0);
    const std::string link = dir.File("stdout-link.txt");
    // On Linux such a link reads as "pipe:[number]", which is not a path that can be opened. The
    // writer has to open through the link and cannot rely on resolving its text.
    ASSERT_TRUE(MakeLink("/proc/self/fd/" + std::to_string(pipeFds[1]), link));
    std::string error;
    EXPECT_TRUE(WriteOutputFile(link, "through the link", OutputUse::FileOrStream, &error)) << error;
    EXPECT_EQ(DrainDescriptor(pipeFds[0]), "through the link");
    EXPECT_EQ(NodeAt(link), "link");
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST_F(FileAccessTest, ASocketGetsTheBytesThroughAConnection) {
    const std::string path = dir.File("socket");
    // A socket node cannot be opened with open(); the bytes need a connection, so something must
    // be listening before the write starts.
    SocketListener listener(path);
    ASSERT_TRUE(listener.IsListening());
    std::string error;
    EXPECT_TRUE(WriteOutputFile(path, "over the socket", OutputUse::FileOrStream, &error)) << error;
    EXPECT_EQ(listener.Received(), "over the socket");
    EXPECT_EQ(NodeAt(path), "socket");
}

TEST_F(FileAccessTest, AStreamThatTakesNothingIsGivenUpWhenTheWaitSaysSo) {
    const std::string fifo = dir.File("full");
    ASSERT_TRUE(MakeFifo(fifo));
    FifoReader reader(fifo);
    // Fill the pipe from a second writer until it takes no more.
    const int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    // On Linux 4096 bytes is PIPE_BUF, so a non-blocking write of a block goes in whole or fails.
    // The one-byte loop then uses up any room smaller than a block.
    const std::string block(4096, 'f');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    while (write(filler, "f", 1) > 0) {
    }
    std::string error;
    OutputFile out;
    ASSERT_TRUE(out.Open(fifo, OutputUse::FileOrStream, &error)) << error;
    std::vector<int> asked;
    // The callback is asked while the pipe takes nothing, and its answer decides whether to go on.
    // The first call makes the count 1, and 1 < 2 says wait; the second makes it 2 and gives up,
    // hence exactly two calls.
    EXPECT_FALSE(out.Write("report", &error, [&](int waitedMs) {
        asked.push_back(waitedMs);
        return asked.size() < 2;
    }));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_NE(error.find("it took no data for"), std::string::npos) << error;
    EXPECT_NE(error.find("0 of 6 bytes were written"), std::string::npos) << error;
    EXPECT_EQ(NodeAt(fifo), "fifo");

    // Room made while the write waits: all of it arrives.
    ASSERT_TRUE(out.Open(fifo, OutputUse::FileOrStream, &error)) << error;
    std::string drained;
    // Draining inside the callback is what makes room, so the write can finish only if it tries
    // again after the callback returns true.
    EXPECT_TRUE(out.Write("report", &error, [&](int) {
        drained += reader.Drain();
        return true;
    })) << error;
    drained += reader.Drain();
    // Keeps the subtraction below from wrapping round when fewer than 6 bytes arrived.
    ASSERT_GE(drained.size(), 6u);
    // A pipe keeps its order, so the filler's bytes come first and "report" must be the last 6.
    EXPECT_EQ(drained.substr(drained.size() - 6), "report");
    close(filler);
}

TEST_F(FileAccessTest, AReaderThatGoesAwayIsAnErrorNotTheEndOfTheProgram) {
    const std::string fifo = dir.File("fifo");
    ASSERT_TRUE(MakeFifo(fifo));
    FifoReader reader(fifo);
    std::string error;
    OutputFile out;
    ASSERT_TRUE(out.Open(fifo, OutputUse::FileOrStream, &error)) << error;
    // Closed between Open and Write on purpose: Open needs a reader to succeed, and the write then
    // meets a pipe without one.
    reader.Close();
    // SIGPIPE would end this test program; the write must keep it away.
    EXPECT_FALSE(out.Write("report", &error));
    EXPECT_NE(error.find("its reader went away"), std::string::npos) << error;
    sigset_t pending;
    sigemptyset(&pending);
    // Blocking the signal during the write is not enough: one left pending would end the program
    // as soon as it was unblocked.
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "no SIGPIPE left waiting";
}

}  // namespace
