#pragma once
// Paths and errors of the Win32 file functions (UTF-8 to and from the wide
// texts: model/win32/WideText.h).

#include <string>

#include "model/win32/WideText.h"

// The system's message for a Win32 error code, without its line end or closing
// full stop (our messages go on after it).
std::string SystemErrorText(unsigned long error);
// The folder part of `path` ("." when it names none); takes / and \ alike.
std::string FolderOfPath(const std::string& path);
