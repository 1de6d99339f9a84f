// The file-access contract, run against each system's back-end (the
// instantiations beside this file): bytes come back as given, a file is
// replaced whole and only when written, a missing file, a folder, no name and
// a file above the 1 MB limit are each refused in the same words.

#include <filesystem>
#include <string>

#include "contract/FileAccessContract.h"
#include "files/FileAccess.h"
#include "support/ScratchFolder.h"

namespace {

// Every line end, a Ctrl-Z, a NUL and bytes above 127: none of them is rewritten.
const std::string ODD_BYTES = std::string("[A]\r\nkey=1\rnext=2\n\x1a tail\0\r\n\xe4\xf6\xfc", 31);

// Counts only the folder's direct entries; the iterator leaves out "." and "..". The tests use it
// to notice temporary files left beside the target.
std::size_t EntriesIn(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

// Puts a path in the form the error messages use, with nothing in it escaped, so a Windows
// backslash stays single.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

// Writes one path three times, each content shorter than the last, so leftovers of an earlier,
// longer file would show up in the comparison.
TEST_P(FileAccessContract, BytesComeBackAsGivenAndAFileIsReplacedWhole) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = GetParam().below(folder.Path(), "unit.cal");
    std::string error;
    EXPECT_FALSE(IsExistingFile(path));
    ASSERT_TRUE(WriteOutputFile(path, ODD_BYTES, OutputUse::FileOnly, &error)) << error;
    EXPECT_TRUE(IsExistingFile(path));
    std::string bytes;
    ASSERT_EQ(ReadInputFile(path, bytes, &error, "calibration file"), ReadOutcome::Ok) << error;
    EXPECT_EQ(bytes, ODD_BYTES);

    // With FileOrStream a plain file is replaced just as with FileOnly.
    ASSERT_TRUE(WriteOutputFile(path, "x", OutputUse::FileOrStream, &error)) << error;
    ASSERT_EQ(ReadInputFile(path, bytes, &error, "calibration file"), ReadOutcome::Ok) << error;
    EXPECT_EQ(bytes, "x");
    // Empty content is valid: the file is kept at zero length and reads back as Ok, not as Missing
    // or Failed.
    ASSERT_TRUE(WriteOutputFile(path, "", OutputUse::FileOnly, &error)) << error;
    ASSERT_EQ(ReadInputFile(path, bytes, &error, "calibration file"), ReadOutcome::Ok) << error;
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(EntriesIn(folder.Path()), 1u);  // no temporary file left beside it
}

// Opening must not truncate or replace the target; only a write may. Both ways of giving up are
// tried, an explicit Close and plain destruction.
TEST_P(FileAccessContract, AnOutputOpenedButNotWrittenLeavesTheFileAsItWas) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    folder.Write("unit.cal", "old");
    const std::string path = GetParam().below(folder.Path(), "unit.cal");
    std::string error;
    {
        OutputFile output;
        ASSERT_TRUE(output.Open(path, OutputUse::FileOnly, &error)) << error;
        EXPECT_EQ(output.Kind(), OutputKind::File);
        EXPECT_EQ(output.Path(), path);
        output.Close();
        EXPECT_EQ(output.Kind(), OutputKind::None);
        // Write takes no path, so the name in this message shows that the object still knows it
        // after Close.
        EXPECT_FALSE(output.Write("new", &error));
        EXPECT_EQ(error, "Cannot write " + Quoted(path) + ": it is not open");
    }
    {
        // Here the destructor alone has to clean up, and the entry count below covers both blocks.
        OutputFile dropped;  // opened, then let go of unwritten
        ASSERT_TRUE(dropped.Open(path, OutputUse::FileOnly, &error)) << error;
    }
    EXPECT_EQ(folder.Read("unit.cal"), "old");
    EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

TEST_P(FileAccessContract, AMissingFileIsMissingAndNoNameIsNoFile) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string missing = GetParam().below(folder.Path(), "none.cal");
    const std::string inMissingFolder = GetParam().below(GetParam().below(folder.Path(), "no-folder"), "none.cal");
    // A missing folder on the way counts as Missing too, with the same words as a missing file.
    for (const std::string& path : {missing, inMissingFolder}) {
        // Filled beforehand to show that a failed read empties the caller's buffer, so old content
        // cannot be taken for the file's.
        std::string bytes = "left from before";
        std::string error;
        EXPECT_EQ(ReadInputFile(path, bytes, &error, "calibration file"), ReadOutcome::Missing) << path;
        EXPECT_EQ(bytes, "");
        EXPECT_EQ(error, "Cannot read " + Quoted(path) + ": no such file");
        EXPECT_FALSE(IsExistingFile(path));
    }
    std::string error;
    // Writing does not create the missing folder. The message is searched and not compared whole,
    // so what follows these words may differ between systems.
    EXPECT_FALSE(WriteOutputFile(inMissingFolder, "x", OutputUse::FileOnly, &error));
    EXPECT_NE(error.find("Cannot write " + Quoted(inMissingFolder) + ": cannot create a file in its folder"),
              std::string::npos)
        << error;

    std::string bytes = "left from before";
    // An empty name is Failed, not Missing: a caller that accepts a missing file still gets an
    // error here.
    EXPECT_EQ(ReadInputFile("", bytes, &error, "calibration file"), ReadOutcome::Failed);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(error, "Cannot read \"\": no file name");
    EXPECT_FALSE(WriteOutputFile("", "x", OutputUse::FileOnly, &error));
    EXPECT_EQ(error, "Cannot write \"\": no file name");
    EXPECT_FALSE(IsExistingFile(""));
}

// A folder is refused by both read and write, and by both output uses, though the ending of the
// write message depends on the use.
TEST_P(FileAccessContract, AFolderIsNeitherReadNorReplacedInTheSameWords) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    folder.Write("sub/inside.txt", "kept");
    const std::string sub = GetParam().below(folder.Path(), "sub");
    std::string bytes = "left from before";
    std::string error;
    EXPECT_FALSE(IsExistingFile(sub));
    EXPECT_EQ(ReadInputFile(sub, bytes, &error, "calibration file"), ReadOutcome::Failed);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(error, "Cannot read " + Quoted(sub) + ": it is a folder, not a file");

    EXPECT_FALSE(WriteOutputFile(sub, "x", OutputUse::FileOnly, &error));
    EXPECT_EQ(error, "Cannot write " + Quoted(sub) + ": it is a folder, not a file; it is left as it is");
    EXPECT_FALSE(WriteOutputFile(sub, "x", OutputUse::FileOrStream, &error));
    EXPECT_EQ(error, "Cannot write " + Quoted(sub) + ": it is a folder, not a file, which is not written to");
    // The folder holds a file, so this and the next check show that neither refused write removed
    // or emptied it.
    EXPECT_TRUE(std::filesystem::is_directory(sub));
    EXPECT_EQ(folder.Read("sub/inside.txt"), "kept");
}

// The limit is inclusive: MAX_INPUT_BYTES is read whole, one byte more is refused.
TEST_P(FileAccessContract, AFileOfMoreThanOneMegabyteIsRefusedAndOneOfExactlyThatIsRead) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    folder.Write("full.cal", std::string(MAX_INPUT_BYTES, 'x'));
    folder.Write("big.cal", std::string(MAX_INPUT_BYTES + 1, 'x'));
    std::string bytes;
    std::string error;
    // The last argument is the caller's name for the kind of file; it ends the refusal's message
    // below as "too large for a points file".
    EXPECT_EQ(ReadInputFile(GetParam().below(folder.Path(), "full.cal"), bytes, &error, "points file"),
              ReadOutcome::Ok)
        << error;
    EXPECT_EQ(bytes.size(), MAX_INPUT_BYTES);

    const std::string big = GetParam().below(folder.Path(), "big.cal");
    EXPECT_EQ(ReadInputFile(big, bytes, &error, "points file"), ReadOutcome::Failed);
    // The buffer still held the full.cal content from the read above, so being empty now means the
    // refusal cleared it and kept no truncated part.
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(error, "Cannot read " + Quoted(big) + ": it is larger than 1 MB (" +
                         std::to_string(MAX_INPUT_BYTES + 1) + " bytes), too large for a points file");
    EXPECT_TRUE(IsExistingFile(big));  // refused for reading, still a file that writing would replace
}
