#pragma once
// The one wording of a file access failure, for both systems' FileAccess.

#include <string>

// "Cannot <verb> "<path>": <why>" into `error`, when the caller wants it.
inline void SetError(std::string* error, const char* verb, const std::string& path, const std::string& why) {
    if (error) *error = std::string("Cannot ") + verb + " \"" + path + "\": " + why;
}
