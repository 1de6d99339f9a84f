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

// Renames `from` to `to`, replacing `to`. False when `from` is missing or the
// rename fails.
bool MoveLogFile(const std::string& from, const std::string& to);

// The whole regular file at `path`, up to `maxBytes` (more is an error).
enum class LogReadResult { Ok, Missing, Failed };
LogReadResult ReadLogFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes, std::string* error);
