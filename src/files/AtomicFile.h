#pragma once
// Replacing one file as a whole: the new content goes to a temporary file in the
// same folder, is flushed to disk and then renamed over the target, so a failed
// write never leaves a half-written or emptied file behind.
//
// These work on the file itself: FileAccess decides which name that is (a link's
// target) and that a regular file may be replaced there. On failure `why` (if
// given) gets what failed and its cause, without the path.

#include <string>

// Writes `bytes` as the complete new content of `target`, which must be missing
// or a regular file; anything else found there at the last moment is left alone.
// A replaced file keeps its permission bits (and owner, where allowed); a new one
// gets 0644. On failure the file that was there before is untouched.
bool ReplaceWholeFile(const std::string& target, const std::string& bytes, std::string* why);

// Checks that the folder of `target` takes a new file. Writes nothing.
bool CanCreateFileBeside(const std::string& target, std::string* why);
