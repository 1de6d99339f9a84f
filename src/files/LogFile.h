#pragma once
// The file operations of an append-only log, on each system. Only regular
// files are opened (a device or FIFO at the name is refused without waiting on
// it); errors come back as text naming the cause.

#include <cstdint>
#include <string>

// Makes `folder` and any missing parents (private to the user where the system
// has such rights). False with `error` set when it cannot, or when something
// other than a folder stands there.
bool MakeLogFolder(const std::string& folder, std::string* error);

enum class LogFileState { Missing, Regular, Other };

// What stands at `path`; `size` for a regular file.
LogFileState LogFileAt(const std::string& path, std::uint64_t* size);

// Appends `line` to the regular file at `path` (created when missing) in one
// write. A file that does not end in a newline (a line cut short) gets one
// first, in the same write, so that `line` stands alone. A write that fails
// part way (a full disk) is taken back: the file is cut to its length before.
bool AppendLogLine(const std::string& path, const std::string& line, std::string* error);

// Renames `from` to `to`; never replaces: false when `to` exists already, when
// `from` is missing or when the rename fails.
bool MoveLogFile(const std::string& from, const std::string& to);

// The whole regular file at `path`, up to `maxBytes` (more is an error).
enum class LogReadResult { Ok, Missing, Failed };
LogReadResult ReadLogFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes, std::string* error);

// The last `maxBytes` bytes of the regular file at `path` (all of a smaller
// one); `whole` tells whether they are the whole file.
LogReadResult ReadLogTail(const std::string& path, std::uint64_t maxBytes, std::string& bytes, bool* whole,
                          std::string* error);

// An exclusive lock on the file at `path` (created when missing), held while
// the object lives: the programs that append to one log (the window and
// vornel-cli) take turns through it. It binds only those that take it.
class LogLock {
public:
    LogLock() = default;
    ~LogLock();
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

    // Waits up to `waitMs` for the lock. False with `error` when another holds
    // it longer or the file cannot be opened.
    bool Take(const std::string& path, int waitMs, std::string* error);
    bool Held() const { return m_handle != NONE; }

private:
    static constexpr std::intptr_t NONE = -1;
    std::intptr_t m_handle = NONE;
};
