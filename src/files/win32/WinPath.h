#pragma once
// Paths and errors of the Win32 file functions. Our paths are UTF-8 (as the
// command line and the window hand them over); Win32 wants UTF-16.

#include <string>

std::wstring WidePath(const std::string& path);
std::string Utf8Text(const std::wstring& text);
// The system's message for a Win32 error code, without its line end.
std::string SystemErrorText(unsigned long error);
// The folder part of `path` ("." when it names none); takes / and \ alike.
std::string FolderOfPath(const std::string& path);
