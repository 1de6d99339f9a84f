/*
 * Writes bytes to a stream, limits how long a blocked write may wait, and words the messages for
 * refused files and numbers. The functions share no state: failures come back as text for the
 * caller to report, and only the wait callback prints a note itself.
 */
#include "cli/CliOutput.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cli/SystemWords.h"
#include "files/CalFile.h"
#include "model/text/EscapedText.h"
#include "model/text/NumberText.h"

namespace {

constexpr int NOTE_AFTER_MS = 1000;

}  // namespace

bool IsStandardOutputName(const std::string& name) { return name == "-"; }

bool WriteToStream(std::ostream& out, const std::string& bytes, std::string& error) {
    // Cleared first, so that an error left by an earlier call is not given as the reason; if still
    // 0 after the failure, no reason is named.
    errno = 0;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (out) return true;
    const int err = errno;
    error = std::string("cannot write to standard output") + (err != 0 ? std::string(": ") + std::strerror(err) : "");
    return false;
}

StreamWait CliStreamWait(std::ostream& err, const std::string& path, double timeoutSeconds,
                         std::function<bool()> stop) {
    const double limitMs = std::ceil(timeoutSeconds * 1000.0);
    // `noted` lives in the callback between calls, so the note comes once; `err` is held by
    // reference and must outlive the callback.
    return [&err, path, limitMs, stop = std::move(stop), noted = false](int waitedMs) mutable {
        if (stop && stop()) return false;
        if (!noted && waitedMs >= NOTE_AFTER_MS) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", limitMs / 1000.0);
            err << "vornel-cli: waiting for " << EscapedText(path) << " to take the data (at most " << seconds << " s; "
                << StopRequestWords() << " stops)\n"
                << std::flush;
            noted = true;
        }
        return waitedMs < limitMs;
    };
}

std::string CannotReadText(const std::string& path, const std::string& error) {
    const std::string named = "\"" + path + "\": ";
    const std::size_t at = error.find(named);
    const bool sameVerb = error.compare(0, 12, "Cannot read ") == 0;
    // For a.cal, `Cannot read "a.cal": denied` leaves `denied`; an error without that verb or
    // quoted path is kept whole.
    const std::string why = sameVerb && at != std::string::npos ? error.substr(at + named.size()) : error;
    return "cannot read " + path + (why.empty() ? "" : ": " + why);
}

std::string NotACalFileText(const std::string& path) {
    return path + ": refused, it is not a calibration file (it has none of the sections " + CalFileSectionsText() + ")";
}

std::string DecimalMarkHint(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    // Outer blanks are cut before the test: " 12,001 " is judged as "12,001".
    const std::string trimmed = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    return HasDecimalComma(trimmed) ? ", use a point as the decimal mark" : "";
}
