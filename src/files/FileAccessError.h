#pragma once
// The one wording of a file access failure, for both systems' FileAccess.

#include <string>

#include "files/FileAccess.h"

// "Cannot <verb> "<path>": <why>" into `error`, when the caller wants it.
inline void SetError(std::string* error, const char* verb, const std::string& path, const std::string& why) {
    if (error) *error = std::string("Cannot ") + verb + " \"" + path + "\": " + why;
}

// Why nothing was read where no file is: the same words on both systems.
inline constexpr char MISSING_FILE_REASON[] = "no such file";

// The refusal of a file above MAX_INPUT_BYTES, in the same words on both systems:
// by the size the system gives before reading (false with `why` beyond it), or,
// for one that grew or gave no size, by the bytes read so far.
inline bool WithinInputLimit(long long size, const std::string& kind, std::string& why) {
    if (size >= 0 && static_cast<unsigned long long>(size) <= MAX_INPUT_BYTES) return true;
    why = "it is larger than 1 MB (" + std::to_string(size) + " bytes), too large for a " + kind;
    return false;
}
inline bool ReadWithinInputLimit(std::size_t read, const std::string& kind, std::string& why) {
    if (read <= MAX_INPUT_BYTES) return true;
    why = "it is larger than 1 MB, too large for a " + kind;
    return false;
}
