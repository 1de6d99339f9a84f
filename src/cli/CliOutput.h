#pragma once
// Where vornel-cli puts a file it writes (read's .cal, report's .txt): "-" is
// standard output; any other name goes through files/FileAccess.h, where an
// existing device or FIFO takes the bytes as a stream and may make the write wait.

#include <functional>
#include <ostream>
#include <string>

#include "files/FileAccess.h"

// Said when a file is meant for standard output but the program was started
// with it closed.
inline constexpr char MSG_STANDARD_OUTPUT_CLOSED[] =
    "cannot write to standard output: it was closed when the program started";

// "-": the output is standard output.
bool IsStandardOutputName(const std::string& name);

// Writes the whole of `bytes` to `out` and flushes it; false with `error` set
// when the stream fails (a closed pipe, a full disk, a signal while it waited).
bool WriteToStream(std::ostream& out, const std::string& bytes, std::string& error);

// How long a device or FIFO may take no data: until `stop` says so or
// `timeoutSeconds` have passed. After a second a note on `err` names what the
// command waits for, so that a technician knows why it has not ended.
StreamWait CliStreamWait(std::ostream& err, const std::string& path, double timeoutSeconds, std::function<bool()> stop);

// "cannot read PATH: why" from the files layer's error ("Cannot read "PATH": why"),
// so that the name and the verb are said once.
std::string CannotReadText(const std::string& path, const std::string& error);
// "PATH: refused, it is not a calibration file (...)", for a file without a calibration file's sections.
std::string NotACalFileText(const std::string& path);
// ", use a point as the decimal mark" after a refused number written with a
// decimal comma ("12,001"); "" for anything else.
std::string DecimalMarkHint(const std::string& text);
