/*
 * Converts between UTF-8 and UTF-16 by calling each Win32 conversion twice, first to size the
 * buffer and then to fill it; error texts are fetched wide and pass through the same conversion.
 */
#include "model/win32/WideText.h"

#include <windows.h>

std::wstring Widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    // The explicit length keeps a terminator out of the count.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    if (size <= 0) return std::string();
    // Bytes can outnumber wide units: one "é" needs two bytes.
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::string SystemMessage(unsigned long error) {
    wchar_t buffer[512];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        buffer, static_cast<DWORD>(sizeof buffer / sizeof buffer[0]), nullptr);
    // A failed lookup gives length 0, so the text is empty and error 5 becomes "error 5".
    std::string text = Narrow(std::wstring(buffer, length));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "error " + std::to_string(error) : text;
}
