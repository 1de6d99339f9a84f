// vornel-cli's files when they are not plain files: inputs that are devices,
// FIFOs, folders, links to nothing or far too large; outputs that are standard
// output, FIFOs and devices. Against the in-process simulated unit.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "CliFixture.h"
#include "cli/CliMain.h"
#include "files/CalFile.h"
#include "files/Report.h"
#include "support/NonRegularFiles.h"

namespace {

// How many names a folder holds, "." and ".." left out.
std::size_t FolderEntries(const std::string& folder) {
    // A default-constructed directory_iterator is the end marker, so the distance is the number of
    // entries. Subfolders count as one entry each and are not entered. A folder that cannot be
    // opened throws and so fails the test.
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator{}));
}

// Fills a FIFO through a second writer until it takes no more.
class FullFifo {
public:
    // The reader is opened first because a non-blocking open for writing fails on a FIFO that
    // nobody has open for reading.
    explicit FullFifo(const std::string& path) : reader(path) {
        m_filler = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const std::string block(4096, 'f');
        // Non-blocking writes of up to PIPE_BUF bytes (4096 on Linux) go in whole or not at all,
        // so this loop stops while up to 4095 bytes may still fit.
        while (m_filler >= 0 && write(m_filler, block.data(), block.size()) > 0) {
        }
        // Single bytes use up whatever room the blocks left, so that even a one-byte write by the
        // code under test has to wait.
        while (m_filler >= 0 && write(m_filler, "f", 1) > 0) {
        }
    }
    ~FullFifo() {
        if (m_filler >= 0) close(m_filler);
    }
    // A copy would close the same descriptor a second time.
    FullFifo(const FullFifo&) = delete;
    FullFifo& operator=(const FullFifo&) = delete;
    // Tests must assert this first: if either end failed to open, the FIFO was never filled.
    bool Ready() const { return reader.IsOpen() && m_filler >= 0; }
    // Stays open as long as the object lives. Without a reader, a write would fail at once instead
    // of waiting for room.
    FifoReader reader;

private:
    int m_filler = -1;
};

// Inputs that are not calibration files, each under its own name in `dir`.
struct BadInput {
    // Used only in failure messages, to tell which input went wrong.
    const char* what;
    std::string path;
    std::string because;
};

// The nodes live in the caller's folder, so `dir` has to outlive the use of the returned paths.
std::vector<BadInput> MakeBadInputs(const CliTempDir& dir) {
    MakeFifo(dir.File("fifo.cal"));
    MakeLink("/dev/zero", dir.File("zero.cal"));
    // The target gone.cal is never created, which is what leaves the link dangling.
    MakeLink(dir.File("gone.cal"), dir.File("dangling.cal"));
    mkdir(dir.File("folder.cal").c_str(), 0755);
    {
        // The inner scope closes the stream, so all bytes are on disk before a command looks at
        // the size.
        std::ofstream big(dir.File("big.cal"), std::ios::binary);
        // Starts with a genuine calibration section so that the size is the reason for refusal,
        // not the content: 13 bytes of header plus 2097152 of filler, against a limit of 1 MB.
        big << "[CAL_TABLE]\r\n" << std::string(2 * 1024 * 1024, 'x');
    }
    return {
        {"a FIFO", dir.File("fifo.cal"), "it is a FIFO (named pipe), not a file"},
        {"/dev/zero", "/dev/zero", "it is a device, not a file"},
        {"a link to /dev/zero", dir.File("zero.cal"), "it is a device, not a file"},
        {"a link to nothing", dir.File("dangling.cal"),
         "it is a link to \"" + dir.File("gone.cal") + "\", which does not exist"},
        {"a folder", dir.File("folder.cal"), "it is a folder, not a file"},
        {"a file of 2 MB", dir.File("big.cal"), "it is larger than 1 MB"},
        {"nothing", dir.File("nothere.cal"), "no such file"},
    };
}

}  // namespace

TEST_F(CliSessionTest, InputsThatAreNotFilesAreFileErrorsBeforeThePortOpens) {
    for (const BadInput& input : MakeBadInputs(dir)) {
        // The three commands that take a calibration file as input here must all give the same
        // message for the same path.
        const std::vector<std::vector<std::string>> commands = {
            {"write", input.path}, {"verify", input.path}, {"zero", "--to", "0fs", "--file", input.path}};
        for (const std::vector<std::string>& command : commands) {
            EXPECT_EQ(Run(command), EXIT_FILE) << command[0] << " " << input.what;
            // The name and the verb once, then why.
            EXPECT_EQ(err.str().rfind("vornel-cli: cannot read " + input.path + ": " + input.because, 0), 0u)
                << err.str();
            // The search is case-sensitive: the expected prefix has a small "cannot read", so a
            // capital one would mean a second, nested message.
            EXPECT_EQ(err.str().find("Cannot read"), std::string::npos) << err.str();
        }
    }
    // Checked once after all the runs, so a single opening of the port by any of them fails the
    // test.
    EXPECT_EQ(opener.OpenCount(), 0);
    EXPECT_EQ(NodeAt(dir.File("fifo.cal")), "fifo");
}

TEST_F(CliSessionTest, ReadToStandardOutputKeepsProgressAndResultsOffIt) {
    sim.LoadParams(SampleRecord());
    ASSERT_EQ(Run({"read", "-"}), EXIT_OK) << err.str();
    // Compared whole, not searched: one progress line on standard output would corrupt the file
    // for whatever program it is piped into.
    EXPECT_EQ(out.str(), CalFileText(SampleRecord())) << "standard output holds the file alone";
    EXPECT_NE(err.str().find("progress 92\nprogress 100\nread: saved to standard output\n"), std::string::npos)
        << err.str();
    EXPECT_EQ(NodeAt(dir.File("-")), "nothing");
}

TEST_F(CliSessionTest, ReadIntoAFifoNeedsItsReaderFromTheStart) {
    sim.LoadParams(SampleRecord());
    const std::string fifo = dir.File("unit.cal");
    ASSERT_TRUE(MakeFifo(fifo));
    // Nothing has the FIFO open for reading yet, so the command has to refuse it rather than wait
    // for a reader.
    EXPECT_EQ(Run({"read", fifo}), EXIT_FILE);
    EXPECT_NE(err.str().find("it is a FIFO (named pipe) that no program is reading from"), std::string::npos)
        << err.str();
    EXPECT_EQ(opener.OpenCount(), 0) << "refused before the unit is asked";

    FifoReader reader(fifo);
    ASSERT_EQ(Run({"read", fifo}), EXIT_OK) << err.str();
    // Drained only after the command has returned, so the whole text has to fit in the FIFO's
    // buffer in the meantime.
    EXPECT_EQ(reader.Drain(), CalFileText(SampleRecord()));
    EXPECT_EQ(NodeAt(fifo), "fifo");
    EXPECT_NE(out.str().find("read: saved " + fifo + "\n"), std::string::npos) << out.str();

    // The reader goes away during the transfer: a file error, and the program lives on.
    reader.Close();
    // The first reader had to be closed before this: with two readers, closing one would leave the
    // FIFO readable and the write would not fail.
    FifoReader leaving(fifo);
    // The callback closes the reader at tick 100, well after the check at the start has passed, so
    // the loss is met later, when the output is written.
    EXPECT_EQ(Run({"read", fifo},
                  [&](CliSession&) {
                      if (ticks == 100) leaving.Close();
                  }),
              EXIT_FILE);
    EXPECT_NE(err.str().find("its reader went away"), std::string::npos) << err.str();
    EXPECT_EQ(NodeAt(fifo), "fifo");
}

TEST_F(CliSessionTest, ReadIntoADeviceWritesToItAndLeavesIt) {
    ASSERT_TRUE(MakeLink("/dev/null", dir.File("null.cal")));
    ASSERT_EQ(Run({"read", dir.File("null.cal")}), EXIT_OK) << err.str();
    // Saving through a temporary file and a rename would have put a plain file in place of the
    // link.
    EXPECT_EQ(NodeAt(dir.File("null.cal")), "link");
    EXPECT_EQ(NodeAt("/dev/null"), "char device");

    const std::string node = dir.File("dev-null");
    // Making device nodes needs privileges. The link checks above have already run by then, though
    // the test is reported as skipped.
    if (!MakeDevice(node, false, 1, 3)) GTEST_SKIP() << "device nodes cannot be made here (not root?)";
    ASSERT_EQ(Run({"read", node}), EXIT_OK) << err.str();
    EXPECT_EQ(NodeAt(node), "char device");
}

TEST_F(CliSessionTest, ReadIntoALinkToNothingMakesItsFile) {
    sim.LoadParams(SampleRecord());
    // The target is relative, so it resolves against the link's own folder and the file appears
    // beside the link, not in the working directory.
    ASSERT_TRUE(MakeLink("made.cal", dir.File("link.cal")));
    ASSERT_EQ(Run({"read", dir.File("link.cal")}), EXIT_OK) << err.str();
    EXPECT_EQ(NodeAt(dir.File("link.cal")), "link");
    EXPECT_EQ(Slurp(dir.File("made.cal")), CalFileText(SampleRecord()));
}

// A name of `length` bytes (the system allows 255) ending in `suffix`.
std::string LongName(std::size_t length, const std::string& suffix) {
    // For 255 and ".cal" this gives 251 times 'n' plus the 4 bytes of the suffix. `length` must
    // not be below the suffix's size, or the unsigned subtraction wraps round.
    return std::string(length - suffix.size(), 'n') + suffix;
}

TEST_F(CliSessionTest, ReadToTheLongestLegalNamesAndOverAnExistingOne) {
    sim.LoadParams(SampleRecord());
    // A temporary name made by appending to the final one has only 5 bytes to spare at 250 and
    // none at 255, so these lengths catch a save that builds it that way.
    for (std::size_t length : {std::size_t{250}, std::size_t{255}}) {
        const std::string path = dir.File(LongName(length, ".cal"));
        ASSERT_EQ(Run({"read", path}), EXIT_OK) << length << ": " << err.str();
        EXPECT_EQ(Slurp(path), CalFileText(SampleRecord())) << length;
    }
    // Over the existing 255-byte file, and nothing else left in the folder.
    CalParams other = SampleRecord();
    // A changed serial number makes the new text differ from the old, so a file left unreplaced
    // cannot pass.
    SetText(other.serial_no, "SN99");
    sim.LoadParams(other);
    const std::string longest = dir.File(LongName(255, ".cal"));
    ASSERT_EQ(Run({"read", longest}), EXIT_OK) << err.str();
    EXPECT_EQ(Slurp(longest), CalFileText(other));
    // The two files are the 250-byte and the 255-byte name; the third read replaced the latter.
    EXPECT_EQ(FolderEntries(dir.File("")), 2u) << "no temporary file left behind";
}

TEST_F(CliSessionTest, ReadOfAUnitWhoseTextsHoldLineEndsKeepsEveryOtherByte) {
    CalParams unit = SampleRecord();
    // Carriage returns and line feeds are dropped wherever they stand, at the start, in the middle
    // or at the end: this becomes ABCDEF, the next two G100 and bar.
    SetText(unit.serial_no, "AB\rCD\nEF");
    SetText(unit.type, "G1\r\n00");
    SetText(unit.units, "\nbar\r");
    sim.LoadParams(unit);
    ASSERT_EQ(Run({"read", dir.File("unit.cal")}), EXIT_OK) << err.str();
    const std::string text = Slurp(dir.File("unit.cal"));
    // Entries within the section are separated by a lone carriage return, so one kept inside a
    // text would split its entry in two.
    EXPECT_NE(text.find("[MISC]\r\nSERIAL_NO=ABCDEF\rTYPE=G100\rUNITS=bar\r\n"), std::string::npos) << text;
}

TEST_F(CliSessionTest, AStopWhileTheOutputTakesNothingEndsAsInterrupted) {
    const std::string fifo = dir.File("full.cal");
    ASSERT_TRUE(MakeFifo(fifo));
    FullFifo full(fifo);
    ASSERT_TRUE(full.Ready());
    // Built by hand instead of through Run, so that the stop check is in place before the session
    // starts.
    session = std::make_unique<CliSession>(Options({"read", fifo}), opener, CliConsole{out, err, false}, today);
    // Asked only while the write waits: a signal has come by then.
    session->SetStopCheck([] { return true; });
    // Starting succeeds because `full` holds a reader open; that the FIFO has no room shows only
    // when the session comes to write.
    ASSERT_EQ(session->Start(), EXIT_OK) << err.str();
    while (session->Tick()) sim.Advance(TICK_MS);
    // The stop check says yes whenever it is asked, so a full count of frames proves it was not
    // consulted during the transfer.
    EXPECT_EQ(CountFrames("S20CF"), 14) << "the whole record was read first";
    EXPECT_EQ(session->ExitStatus(), EXIT_INTERRUPTED) << err.str();
    EXPECT_NE(err.str().find("vornel-cli: interrupted while writing " + fifo), std::string::npos) << err.str();
    EXPECT_EQ(NodeAt(fifo), "fifo");
}

TEST(CliReportFiles, InputsThatAreNotFilesAreRefused) {
    CliTempDir dir;
    for (const BadInput& input : MakeBadInputs(dir)) {
        std::ostringstream out, err;
        CliOptions o;
        std::string error;
        // Parsing does not look at the files, so it succeeds for each bad input; the refusal comes
        // from running the command.
        ASSERT_EQ(ParseCliArgs({"report", input.path, dir.File("out.txt")}, &o, &error), ParseOutcome::Run);
        EXPECT_EQ(RunReportCommand(o, CliConsole{out, err, false}), EXIT_FILE) << input.what;
        EXPECT_EQ(err.str().rfind("vornel-cli: cannot read " + input.path + ": " + input.because, 0), 0u) << err.str();
        // Checked after each input, since a report created before the input was refused would be
        // left behind here.
        EXPECT_EQ(NodeAt(dir.File("out.txt")), "nothing");
    }
}

// A file of another kind (the settings file, a text, a check) is not taken for
// a damaged calibration file: it is refused as what it is, and nothing is sent.
TEST_F(CliSessionTest, AFileThatIsNotACalibrationFileIsRefusedAsSuch) {
    const std::string settings = dir.File("vornel.ini");
    {
        std::ofstream file(settings, std::ios::binary);
        // Has a section heading, but none of the five the message lists, and that is what decides
        // the refusal.
        file << "[COM SETTINGS]\r\nCOM PORT=3\r\n";
    }
    const std::string says = settings +
                             ": refused, it is not a calibration file (it has none of the sections "
                             "HEADER, CAL_TABLE, SWITCH, FILTER and MISC)";
    const std::vector<std::vector<std::string>> commands = {{"write", settings},
                                                            {"verify", settings},
                                                            {"zero", "--to", "0fs", "--file", settings},
                                                            {"record", "--as-found", settings}};
    for (const std::vector<std::string>& command : commands) {
        EXPECT_EQ(Run(command), EXIT_FILE_REFUSED) << command[0];
        // The whole text is compared, so no further complaint, such as one about damaged groups,
        // may follow.
        EXPECT_EQ(err.str(), "vornel-cli: " + says + "\n") << command[0];
    }
    EXPECT_EQ(opener.OpenCount(), 0);

    std::ostringstream reportOut, reportErr;
    CliOptions o;
    std::string error;
    ASSERT_EQ(ParseCliArgs({"report", settings, dir.File("out.txt")}, &o, &error), ParseOutcome::Run);
    EXPECT_EQ(RunReportCommand(o, CliConsole{reportOut, reportErr, false}), EXIT_FILE_REFUSED);
    // The report command gives the same reason and adds that nothing was written.
    EXPECT_EQ(reportErr.str(), "vornel-cli: " + says + "; no report was written\n");
    EXPECT_EQ(NodeAt(dir.File("out.txt")), "nothing");

    // A calibration file with a damaged group is still one: the load check names the group.
    CalParams damaged = SampleRecord();
    // Saving does not apply the load check, so the bad count reaches the file and is found only
    // when `write` reads it back.
    damaged.no_of_points = 30;
    const std::string file = dir.File("damaged.cal");
    ASSERT_EQ(SaveCalFile(file, damaged, nullptr), CalFileResult::Ok);
    EXPECT_EQ(Run({"write", file}), EXIT_FILE_REFUSED);
    EXPECT_NE(err.str().find("refused, the load check would reset: table points"), std::string::npos) << err.str();
}

// Runs the report command on a good calibration file saved afresh for each test. No session or
// unit takes part: Report parses the arguments, calls the command directly and leaves its output
// in `out` and `err`.
class CliReportOutput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok); }

    int Report(const std::string& output, std::vector<std::string> extra = {},
               const volatile std::sig_atomic_t* stop = nullptr) {
        // Emptied for each call, so a test that reports several times sees only the latest
        // messages.
        out.str("");
        err.str("");
        std::vector<std::string> args = {"report", file, output};
        args.insert(args.end(), extra.begin(), extra.end());
        CliOptions o;
        std::string error;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_EQ(ParseCliArgs(args, &o, &error), ParseOutcome::Run) << error;
        return RunReportCommand(o, CliConsole{out, err, false}, stop);
    }

    // Must stay above `file`: members are initialised in order of declaration, and `file` takes
    // its path from this folder.
    CliTempDir dir;
    std::string file = dir.File("g100.cal");
    std::string expected = ReportText(WithoutDate(SampleRecord()));
    std::ostringstream out, err;
};

TEST_F(CliReportOutput, TheLongestLegalNamesAreWrittenAndReplaced) {
    for (std::size_t length : {std::size_t{250}, std::size_t{255}}) {
        const std::string path = dir.File(LongName(length, ".txt"));
        for (int time = 0; time < 2; ++time) {  // made, then replaced
            ASSERT_EQ(Report(path), EXIT_OK) << length << ": " << err.str();
            EXPECT_EQ(Slurp(path), expected) << length;
        }
    }
    EXPECT_EQ(FolderEntries(dir.File("")), 3u) << "the .cal file and two reports, no temporary file";
}

TEST_F(CliReportOutput, DashIsStandardOutput) {
    ASSERT_EQ(Report("-"), EXIT_OK) << err.str();
    EXPECT_EQ(out.str(), expected);
    // The confirmation goes to standard error, as standard output carries the report itself.
    EXPECT_EQ(err.str(), "report: written to standard output\n");
    EXPECT_EQ(NodeAt(dir.File("-")), "nothing");
}

TEST_F(CliReportOutput, AFifoWithAReaderGetsTheReportOneWithoutIsRefused) {
    const std::string fifo = dir.File("report.txt");
    ASSERT_TRUE(MakeFifo(fifo));
    // Run before any reader exists; the same command succeeds below once one is open.
    EXPECT_EQ(Report(fifo), EXIT_FILE);
    EXPECT_NE(err.str().find("no program is reading from"), std::string::npos) << err.str();
    FifoReader reader(fifo);
    ASSERT_EQ(Report(fifo), EXIT_OK) << err.str();
    EXPECT_EQ(reader.Drain(), expected);
    EXPECT_EQ(NodeAt(fifo), "fifo");
}

TEST_F(CliReportOutput, DevicesAreWrittenToAndDisksNever) {
    ASSERT_TRUE(MakeLink("/dev/null", dir.File("null.txt")));
    ASSERT_EQ(Report(dir.File("null.txt")), EXIT_OK) << err.str();
    EXPECT_EQ(NodeAt(dir.File("null.txt")), "link");
    const std::string node = dir.File("null");
    if (!MakeDevice(node, false, 1, 3)) GTEST_SKIP() << "device nodes cannot be made here (not root?)";
    ASSERT_EQ(Report(node), EXIT_OK) << err.str();
    EXPECT_EQ(NodeAt(node), "char device");
    const std::string disk = dir.File("disk");
    // Asserted, not skipped: the node made above has shown that device nodes can be made here.
    ASSERT_TRUE(MakeDevice(disk, true, 240, 0));  // names no real disk
    // Unlike the character device, a block device is refused outright, and its node stays in
    // place.
    EXPECT_EQ(Report(disk), EXIT_FILE);
    EXPECT_NE(err.str().find("block device"), std::string::npos) << err.str();
    EXPECT_EQ(NodeAt(disk), "block device");
}

TEST_F(CliReportOutput, AFifoThatTakesNothingEndsAtTheTimeOutOrASignal) {
    const std::string fifo = dir.File("full.txt");
    ASSERT_TRUE(MakeFifo(fifo));
    FullFifo full(fifo);
    ASSERT_TRUE(full.Ready());
    // `full` keeps its reader open, so the FIFO is accepted as an output and the command ends only
    // when 0.2 seconds pass without progress.
    EXPECT_EQ(Report(fifo, {"--timeout", "0.2"}), EXIT_FILE);
    EXPECT_NE(err.str().find("it took no data for"), std::string::npos) << err.str();

    // Set beforehand to stand for a signal that has already come, so the test need not raise one.
    volatile std::sig_atomic_t stop = 1;
    // The timed-out report could put nothing into the FIFO, so it is still full and this write has
    // to wait too, until it sees the flag.
    EXPECT_EQ(Report(fifo, {}, &stop), EXIT_INTERRUPTED);
    EXPECT_NE(err.str().find("interrupted"), std::string::npos) << err.str();
    EXPECT_EQ(NodeAt(fifo), "fifo");
}
