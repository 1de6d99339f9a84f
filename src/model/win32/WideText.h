#pragma once
// UTF-8 texts to and from the wide texts of the Win32 functions (file and
// port back-ends alike: our texts are UTF-8, Win32 wants UTF-16).

#include <string>

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);
// The system's message for a Win32 error code, without its line end.
std::string SystemMessage(unsigned long error);
