#pragma once
// Every file the program reads or writes is opened here, so that a name that
// is not a plain file (a device, a FIFO, a socket, a folder, or a link to one)
// is never read without end, never blocks the program, and is never replaced.
//
// Reading takes a regular file, or a link to one, of at most MAX_INPUT_BYTES.
// Writing replaces a regular file, a link's target or a new name whole
// (temporary file, then rename: a failed write leaves the old file as it was).
// Where the caller allows it, an existing character device, FIFO or socket is
// written to as a stream instead; a block device or a folder is refused.

#include <cstddef>
#include <functional>
#include <string>

// A calibration, check or points file or the settings hold a few KB; anything larger is not one.
constexpr std::size_t MAX_INPUT_BYTES = 1024 * 1024;

enum class ReadOutcome {
    Ok,
    Missing,  // nothing at the name (a link to nothing included)
    Failed,   // anything else: not a regular file, too large, unreadable
};

// Reads the whole file at `path` into `bytes` without ever waiting on it. On
// anything but Ok `bytes` is left empty and `error` names the path and the cause;
// `kind` names what the file was read as ("points file"), for a file too large.
ReadOutcome ReadInputFile(const std::string& path, std::string& bytes, std::string* error, const std::string& kind);

// True when `path` is a regular file or a link to one: writing would replace it.
// Opens nothing, so it never blocks.
bool IsExistingFile(const std::string& path);

enum class OutputUse {
    FileOnly,      // a file the program reads back: only a regular file may stand there
    FileOrStream,  // a document: an existing device, FIFO or socket takes it as a stream
};

enum class OutputKind { None, File, Stream };

// Asked while a stream takes no more bytes, with the milliseconds waited since it
// last took some; false gives the write up. Empty: give up after DEFAULT_STREAM_WAIT_MS.
using StreamWait = std::function<bool(int waitedMs)>;
constexpr int DEFAULT_STREAM_WAIT_MS = 10000;

// One output, chosen when opened and written once. A stream is opened at Open
// (a FIFO needs its reader then) and held until Write or destruction; a file is
// only checked at Open and replaced at Write.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Decides where the bytes will go and checks that they can: a file's folder
    // takes a new file, a stream is open. Writes nothing. False with `error` set.
    bool Open(const std::string& path, OutputUse use, std::string* error);
    // Writes `bytes` as the whole content and closes. False with `error` set; a
    // file then keeps its old content.
    bool Write(const std::string& bytes, std::string* error, const StreamWait& wait = {});
    // Lets go of an opened output without writing.
    void Close();

    OutputKind Kind() const { return m_kind; }
    const std::string& Path() const { return m_path; }

private:
    bool OpenStream(unsigned mode, std::string* error);

    OutputKind m_kind = OutputKind::None;
    std::string m_path;    // as the user named it (messages)
    std::string m_target;  // file: the name really replaced (a link's target)
    int m_fd = -1;         // stream
};

// Open and Write in one.
bool WriteOutputFile(const std::string& path, const std::string& bytes, OutputUse use, std::string* error,
                     const StreamWait& wait = {});
