#pragma once
// Replacing a file as a whole: the new content goes to a temporary file in the
// same folder, is flushed to disk and then renamed over the target, so a failed
// write never leaves a half-written or emptied file behind.

#include <string>

// Writes `bytes` as the complete new content of `path`. On failure the file that
// was there before is untouched, false is returned and `error` (if given) names
// the path and the cause. A replaced file keeps its permission bits; a new one
// gets 0644. A symbolic link is followed: the file it points to is replaced.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error);

// Checks that `path` could be replaced by WriteFileAtomically: its folder exists
// and takes a new file, and no folder stands in the file's place. Writes nothing.
bool CanReplaceFile(const std::string& path, std::string* error);
