/*
 * Tests the IniFile store against real files in a temporary folder: bytes are loaded into ordered
 * sections and entries, looked up without regard to case, changed in memory and written back. A
 * path is set first, then Load reads the old content or EmptyFile discards it; a section has to
 * exist before a value can go into it, and Flush or the destructor writes the result. EmptyFile
 * leaves the disk content alone until that write. The later tests cover links, FIFOs, devices,
 * folders, permissions and a write cut short, where what was there before must survive.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "TempDir.h"
#include "files/IniFile.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Pairs key i with value i, so both vectors must have the same length. A vector of pairs keeps the
// order and repeated keys, which a map would lose.
Entries EntriesOf(const IniSection& s) {
    Entries e;
    for (std::size_t i = 0; i < s.m_keys.size(); ++i) e.emplace_back(s.m_keys[i], s.m_values[i]);
    return e;
}

class IniFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // Must stay below dir: members are initialised in the order of their declaration, and this one
    // calls dir.File.
    std::string path = dir.File("store.ini");

    // Loads `bytes` through a fresh store and returns its sections.
    std::vector<IniSection> LoadText(const std::string& bytes) {
        WriteBytes(path, bytes);
        IniFile ini;
        ini.SetPath(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_TRUE(ini.Load());
        return ini.Sections();
    }
};

TEST_F(IniFileTest, SplitsLinesAtTheFirstEqualsSignWithoutTrimming) {
    // The first '=' divides a line: "A=B=C" gives key A and value "B=C". A line without one, such
    // as TEXT, becomes a value with an empty key, and the blanks around K and V stay part of them.
    const auto sections = LoadText("[S]\r\nKEY=\r\n=VALUE\r\nTEXT\r\nA=B=C\r\n K = V \r\n");
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].m_name, "S");
    const Entries expected = {{"KEY", ""}, {"", "VALUE"}, {"", "TEXT"}, {"A", "B=C"}, {" K ", " V "}};
    EXPECT_EQ(EntriesOf(sections[0]), expected);
}

TEST_F(IniFileTest, AcceptsEveryLineEndAndSkipsEmptyLines) {
    const Entries expected = {{"X", "1"}, {"Y", "2"}};
    // The last text mixes all the line ends: "stray=0" comes before any section and is dropped,
    // and the empty lines that "\n\n" or "\r\r" produce add no entries.
    for (const std::string text : {"[A]\r\nX=1\r\nY=2\r\n[B]\r\nZ=3\r\n", "[A]\nX=1\nY=2\n[B]\nZ=3",
                                   "[A]\rX=1\rY=2\r[B]\rZ=3\r", "stray=0\n\n[A]\r\n\r\nX=1\rY=2\n\r\n[B]\r\rZ=3"}) {
        const auto sections = LoadText(text);
        ASSERT_EQ(sections.size(), 2u) << text;
        EXPECT_EQ(sections[0].m_name, "A");
        EXPECT_EQ(EntriesOf(sections[0]), expected) << text;
        EXPECT_EQ(sections[1].m_name, "B");
        EXPECT_EQ(EntriesOf(sections[1]), (Entries{{"Z", "3"}})) << text;
    }
}

TEST_F(IniFileTest, LooksUpIgnoringCaseAndTakesTheFirstMatch) {
    // A lookup settles on the first section with a matching name and then on the first matching
    // key in it. It does not go on to the second [MAIN], so Other is not found.
    WriteBytes(path, "[main]\r\nkey=first\r\nKEY=second\r\n[MAIN]\r\nkey=hidden\r\nOther=o\r\n");
    IniFile ini;
    ini.SetPath(path);
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.GetValue("MAIN", "Key"), "first");
    EXPECT_EQ(ini.GetValue("Main", "OTHER"), "");  // only in the second section of that name
    EXPECT_EQ(ini.GetValue("none", "key"), "");
    EXPECT_EQ(ini.GetValue("main", "none"), "");
    // Neither Load nor the lookups mark the store as changed; otherwise its destructor would
    // rewrite a file that was only read.
    EXPECT_FALSE(ini.IsModified());
}

TEST_F(IniFileTest, IntegerConversionLikePercentI) {
    // An empty result means that the conversion fails and leaves the caller's variable alone.
    struct Case { const char* text; std::optional<int32_t> result; };
    // The prefix chooses the base: "010" is octal 8 and "0x1F" is 31. Reading stops at the first
    // character that does not fit, so "12abc" gives 12, and "08" gives 0 because 8 is no octal
    // digit. 4294967298 is 2^32 + 2, of which the low 32 bits leave 2.
    const Case cases[] = {{"12abc", 12},   {"010", 8},      {"0x1F", 31},   {"0X10", 16}, {" -3", -3},
                          {"\t+7", 7},     {"65535", 65535}, {"-0x10", -16}, {"08", 0},    {"0x", 0},
                          {"-2147483648", INT32_MIN},        {"4294967298", 2},            {"", std::nullopt},
                          {"abc", std::nullopt},             {"-", std::nullopt},          {" x1", std::nullopt}};
    std::string file = "[N]\r\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) file += "K" + std::to_string(i) + "=" + cases[i].text + "\r\n";
    WriteBytes(path, file);
    IniFile ini;
    ini.SetPath(path);
    ASSERT_TRUE(ini.Load());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // 4711 is not the result of any case, so finding it afterwards proves that a failed
        // conversion did not write to out.
        int32_t out = 4711;
        const bool ok = ini.GetIntValue("N", "K" + std::to_string(i), out);
        EXPECT_EQ(ok, cases[i].result.has_value()) << '"' << cases[i].text << '"';
        EXPECT_EQ(out, cases[i].result.value_or(4711)) << '"' << cases[i].text << '"';
    }
    int32_t out = 4711;
    EXPECT_FALSE(ini.GetIntValue("N", "missing", out));
    EXPECT_FALSE(ini.GetIntValue("missing", "K0", out));
    EXPECT_EQ(out, 4711);
}

TEST_F(IniFileTest, WritesHeadersWithCrLfAndEntriesSeparatedByLoneCr) {
    {
        IniFile ini;
        ini.SetPath(path);
        ASSERT_TRUE(ini.EmptyFile());
        ini.AddSection("A");
        ini.AddSection("B");
        ini.AddSection("a");  // already there: no second section
        ini.SetValue("A", "X", "1");
        ini.SetIntValue("a", "Y", 2);
        ini.SetValue("B", "Z", "3");
        ASSERT_TRUE(ini.Flush());
        EXPECT_FALSE(ini.IsModified());
    }
    // Inside a section a lone CR separates the entries, and only the last one ends with CR LF. The
    // reader accepts a lone CR as a line end, so this layout loads again.
    EXPECT_EQ(ReadBytes(path), "[A]\r\nX=1\rY=2\r\n[B]\r\nZ=3\r\n");
}

TEST_F(IniFileTest, ThreeEntriesAndDuplicateKeysReadBackInOrder) {
    {
        IniFile ini;
        ini.SetPath(path);
        ASSERT_TRUE(ini.EmptyFile());
        ini.AddSection("S");
        ini.SetIntValue("S", "MAX", 65535);
        ini.SetIntValue("S", "MIN", -1);
        // Setting a key that was already set since EmptyFile adds a second entry instead of
        // changing the first, so the file holds MAX twice.
        ini.SetValue("S", "MAX", "again");
        ini.SetValue("Missing", "K", "V");  // no such section: dropped
        ASSERT_TRUE(ini.Flush());
    }
    EXPECT_EQ(ReadBytes(path), "[S]\r\nMAX=65535\rMIN=-1\rMAX=again\r\n");
    // LoadText writes the same bytes back to the same path and loads them with a fresh store, so
    // nothing can come from the memory of the first one.
    const auto sections = LoadText(ReadBytes(path));
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(EntriesOf(sections[0]), (Entries{{"MAX", "65535"}, {"MIN", "-1"}, {"MAX", "again"}}));
}

TEST_F(IniFileTest, SetValueOnAMissingSectionLeavesTheStoreClean) {
    IniFile ini;
    ini.SetPath(path);
    ini.AddSection("S");
    // A section alone is not a change worth writing; only a value stored in an existing section
    // sets the flag.
    EXPECT_FALSE(ini.IsModified());
    ini.SetValue("T", "K", "V");
    EXPECT_FALSE(ini.IsModified());
    ini.SetValue("s", "K", "V");
    EXPECT_TRUE(ini.IsModified());
    // Flushed here so that a failed write is seen; left to the destructor, it would pass without a
    // check.
    ASSERT_TRUE(ini.Flush());
}

TEST_F(IniFileTest, PathAndLoadWithoutAFile) {
    IniFile ini;
    EXPECT_FALSE(ini.Load());  // no path yet
    EXPECT_TRUE(ini.Sections().empty());
    ini.SetPath(path);
    // An empty path is ignored and the earlier one stays in force.
    ini.SetPath("");
    EXPECT_EQ(ini.Path(), path);
    EXPECT_FALSE(ini.Load());  // missing file
    EXPECT_TRUE(ini.Sections().empty());
    EXPECT_NE(ini.LastError().find(path), std::string::npos);

    IniFile onFolder;
    onFolder.SetPath(dir.Path());
    EXPECT_FALSE(onFolder.Load());
}

TEST_F(IniFileTest, LoadTellsAMissingFileFromOneItRefuses) {
    WriteBytes(path, "[S]\r\nK=V\r\n");
    ASSERT_EQ(symlink(dir.File("gone.ini").c_str(), dir.File("dangling.ini").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo.ini").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.File("zero.ini").c_str()), 0);
    // Both flags false means that something is there but is refused. A caller may start afresh
    // when a file is missing, but should not mistake a refused one for that.
    struct Case {
        std::string name;
        bool loads;
        bool missing;
    };
    const Case cases[] = {
        {path, true, false},
        {dir.File("none.ini"), false, true},
        {dir.File("dangling.ini"), false, true},
        {dir.File("fifo.ini"), false, false},
        {dir.File("zero.ini"), false, false},
        {dir.Path(), false, false},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.SetPath(c.name);
        EXPECT_EQ(ini.Load(), c.loads) << c.name;
        EXPECT_EQ(ini.FileMissing(), c.missing) << c.name;
        if (!c.loads) {
            EXPECT_NE(ini.LastError().find("\"" + c.name + "\""), std::string::npos) << ini.LastError();
        }
    }
}

TEST_F(IniFileTest, NeverWritesOverWhatIsNotARegularFile) {
    const std::string fifo = dir.File("fifo.ini");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // a reader would make a stream writable
    ASSERT_GE(reader, 0);
    const std::string nullLink = dir.File("null.ini");
    ASSERT_EQ(symlink("/dev/null", nullLink.c_str()), 0);
    for (const std::string& target : {fifo, nullLink}) {
        IniFile ini;
        ini.SetPath(target);
        // EmptyFile already reports the refusal, and Flush has to refuse again on its own after a
        // value was set.
        EXPECT_FALSE(ini.EmptyFile()) << target;
        EXPECT_NE(ini.LastError().find("not a file; it is left as it is"), std::string::npos) << ini.LastError();
        ini.AddSection("S");
        ini.SetValue("S", "K", "V");
        EXPECT_FALSE(ini.Flush()) << target;
    }
    char byte;
    // read gives 0 when no writer has the FIFO open and -1 when one does but has sent nothing.
    // Both mean that no byte arrived.
    EXPECT_LE(read(reader, &byte, 1), 0) << "nothing went into the FIFO";
    close(reader);
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // lstat looks at the link itself; stat would follow it and describe /dev/null instead.
    ASSERT_EQ(lstat(nullLink.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(IniFileTest, DestructorWritesAModifiedStore) {
    {
        IniFile ini;
        ini.SetPath(path);
        ini.AddSection("S");
        // No Flush follows: leaving the block destroys the store, and that must write the value.
        ini.SetValue("S", "K", "V");
    }
    EXPECT_EQ(ReadBytes(path), "[S]\r\nK=V\r\n");
}

TEST_F(IniFileTest, EmptyFileReplacesTheWholeOldContentOnlyWhenWritten) {
    WriteBytes(path, "[OLD]\r\nGONE=1\r\n[KEEP]\r\nX=old\r\n");
    IniFile ini;
    ini.SetPath(path);
    ASSERT_TRUE(ini.EmptyFile());
    EXPECT_EQ(ReadBytes(path), "[OLD]\r\nGONE=1\r\n[KEEP]\r\nX=old\r\n");  // not cut up front
    // KEEP also stands in the old file, but EmptyFile does not carry its entries over, so the
    // result has only X=new.
    ini.AddSection("KEEP");
    ini.AddSection("NEW");
    ini.SetValue("KEEP", "X", "new");
    ini.SetValue("NEW", "Y", "1");
    ASSERT_TRUE(ini.Flush());
    EXPECT_EQ(ReadBytes(path), "[KEEP]\r\nX=new\r\n[NEW]\r\nY=1\r\n");
    EXPECT_EQ(dir.EntryCount(), 1u);  // no temporary file left behind
}

TEST_F(IniFileTest, EmptyFileWithNothingSetLeavesAnEmptyFile) {
    WriteBytes(path, "[OLD]\r\nK=V\r\n");
    {
        IniFile ini;
        ini.SetPath(path);
        ASSERT_TRUE(ini.EmptyFile());
        // A section without entries writes no header. The emptying asked for by EmptyFile is still
        // carried out when the store is destroyed, which leaves zero bytes.
        ini.AddSection("ONLY_HEADER");
    }
    EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(IniFileTest, ReplacedFileKeepsItsPermissionsAndANewOneGets0644) {
    WriteBytes(path, "[S]\r\nK=old\r\n");
    // 0600 differs from the 0644 of a new file, so a replacement that did not take over the old
    // permissions would show up.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    const std::string fresh = dir.File("fresh.ini");
    for (const std::string& p : {path, fresh}) {
        IniFile ini;
        ini.SetPath(p);
        ASSERT_TRUE(ini.EmptyFile());
        ini.AddSection("S");
        ini.SetValue("S", "K", "new");
        ASSERT_TRUE(ini.Flush()) << ini.LastError();
    }
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask 07777 drops the file type from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(IniFileTest, WritingThroughASymbolicLinkReplacesItsTarget) {
    const std::string target = dir.File("real.ini");
    WriteBytes(target, "old");
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    IniFile ini;
    ini.SetPath(path);
    ASSERT_TRUE(ini.EmptyFile());
    ini.AddSection("S");
    ini.SetValue("S", "K", "V");
    ASSERT_TRUE(ini.Flush());
    // lstat shows whether the name is still a link; a replacement made at the link's own name
    // would have turned it into a regular file.
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(target), "[S]\r\nK=V\r\n");
}

TEST_F(IniFileTest, EmptyFileReportsAPathThatCannotBeCreated) {
    const std::string plainFile = dir.File("plain");
    WriteBytes(plainFile, "x");
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    // Four ways to fail: a parent folder that does not exist and is not made, a regular file used
    // as a folder, a folder in place of the file, and no path at all. The last must still name the
    // empty path between quotes.
    const std::string cases[] = {dir.File("no/such/folder/f.ini"), plainFile + "/f.ini", dir.File("folder"), ""};
    for (const std::string& target : cases) {
        IniFile ini;
        ini.SetPath(target);
        EXPECT_FALSE(ini.EmptyFile()) << target;
        EXPECT_NE(ini.LastError().find("\"" + target + "\""), std::string::npos) << ini.LastError();
        ini.AddSection("S");
        ini.SetValue("S", "K", "V");
        // A failed Flush also drops the changed flag, so the values set above are given up.
        EXPECT_FALSE(ini.Flush()) << target;
        EXPECT_FALSE(ini.IsModified());  // reported once; the destructor does not try again
    }
    EXPECT_EQ(ReadBytes(plainFile), "x");
    struct stat st;
    ASSERT_EQ(stat(dir.File("folder").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(IniFileTest, EmptyFileInAFolderWithoutWritePermission) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root; the other failure tests cover this path";
    const std::string locked = dir.File("locked");
    // 0555 lets the folder be listed and entered but no file be made in it, so EmptyFile has to
    // fail before any value is set.
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    IniFile ini;
    ini.SetPath(locked + "/f.ini");
    EXPECT_FALSE(ini.EmptyFile());
    EXPECT_NE(ini.LastError().find("Permission denied"), std::string::npos) << ini.LastError();
}

TEST_F(IniFileTest, AFailedWriteKeepsTheOldFile) {
    const std::string old = "[OLD]\r\nK=kept\r\n";
    WriteBytes(path, old);
    IniFile ini;
    ini.SetPath(path);
    ASSERT_TRUE(ini.EmptyFile());
    ini.AddSection("BIG");
    // 64 KB is far more than the 4096 bytes allowed below, so the write breaks off after it has
    // begun.
    ini.SetValue("BIG", "K", std::string(64 * 1024, 'x'));
    {
        // Kept in its own block so that the limit covers the Flush and not the checks after it.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(ini.Flush());
    }
    EXPECT_NE(ini.LastError().find(path), std::string::npos);
    // The old content can only be intact if the new text did not go straight into this file but
    // replaced it after a complete write.
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(dir.EntryCount(), 1u);  // the temporary file is gone
}

}  // namespace
