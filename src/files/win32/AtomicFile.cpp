#include "files/AtomicFile.h"

#include <windows.h>

#include "files/win32/WinPath.h"

namespace {

bool Fail(std::string* why, const char* what, DWORD err) {
    if (why) *why = std::string(what) + ": " + SystemErrorText(err);
    return false;
}

// Creates an empty temporary file next to `target`; returns its name or "" with
// the error in `err`.
std::wstring CreateTemporary(const std::string& target, DWORD& err) {
    wchar_t name[MAX_PATH + 1];
    if (GetTempFileNameW(Widen(FolderOfPath(target)).c_str(), L"vnl", 0, name) == 0) {
        err = GetLastError();
        return std::wstring();
    }
    return name;
}

bool WriteAllBytes(HANDLE file, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace

bool CanCreateFileBeside(const std::string& target, std::string* why) {
    DWORD err = 0;
    const std::wstring temp = CreateTemporary(target, err);
    if (temp.empty()) return Fail(why, "cannot create a file in its folder", err);
    DeleteFileW(temp.c_str());
    return true;
}

bool ReplaceWholeFile(const std::string& target, const std::string& bytes, std::string* why) {
    DWORD err = 0;
    const std::wstring temp = CreateTemporary(target, err);
    if (temp.empty()) return Fail(why, "cannot create a file in its folder", err);
    auto fail = [&](const char* what, DWORD code) {
        DeleteFileW(temp.c_str());
        return Fail(why, what, code);
    };

    const std::wstring wideTarget = Widen(target);
    const DWORD attributes = GetFileAttributesW(wideTarget.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
        // Something else took the name since it was checked: never move over it.
        return fail("it is no longer a regular file", ERROR_ALREADY_EXISTS);
    }

    // Win32 handles have no text mode: the bytes go to disk as given (CR LF and
    // Ctrl-Z included).
    const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail("cannot open the temporary file", GetLastError());
    if (!WriteAllBytes(file, bytes)) {
        const DWORD code = GetLastError();
        CloseHandle(file);
        return fail("write failed", code);
    }
    if (!FlushFileBuffers(file)) {
        const DWORD code = GetLastError();
        CloseHandle(file);
        return fail("flush to disk failed", code);
    }
    if (!CloseHandle(file)) return fail("close failed", GetLastError());
    // The C library's rename refuses an existing target; this replaces it in one step.
    if (!MoveFileExW(temp.c_str(), wideTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail("cannot replace the file", GetLastError());
    return true;
}
