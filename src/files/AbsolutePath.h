#pragma once
// A file name as the session log keeps it: absolute, so that the file can be
// found again whatever folder the tool was started from.

#include <string>

// `path` joined to the working folder when it is relative; unchanged when it is
// absolute, empty, or the working folder cannot be had. Nothing is resolved or
// checked on disk (a link stays a link, a missing file is named all the same).
std::string AbsolutePath(const std::string& path);
