#pragma once
// The one wording of a file access failure, for both systems' FileAccess.

#include <string>

// "Cannot <verb> "<path>": <why>" into `error`, when the caller wants it.
inline void SetError(std::string* error, const char* verb, const std::string& path, const std::string& why) {
    if (error) *error = std::string("Cannot ") + verb + " \"" + path + "\": " + why;
}

// Why nothing was read where no file is: the same words on both systems.
inline constexpr char MISSING_FILE_REASON[] = "no such file";
