#include "files/LogFile.h"

#include <windows.h>

#include "files/win32/WinPath.h"

namespace {

// A disk file at `path`, or INVALID_HANDLE_VALUE with `error` set.
HANDLE OpenDiskFile(const std::string& path, DWORD access, DWORD creation, std::string* error, DWORD* code) {
    // With all three kinds of sharing, an open log does not keep other programs from reading,
    // appending to or renaming it.
    const HANDLE file = CreateFileW(Widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *code = GetLastError();
        if (error != nullptr) *error = path + ": " + SystemErrorText(*code);
        return INVALID_HANDLE_VALUE;
    }
    // A device can be opened by name like a file, so the handle is asked. The error code set here
    // is neither of the "not found" ones, so ReadLogFile answers Failed and not Missing.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        *code = ERROR_INVALID_PARAMETER;
        if (error != nullptr) *error = path + ": not a regular file";
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// Cuts the file at `path` back to `size` bytes.
bool CutLogFile(const std::string& path, LARGE_INTEGER size) {
    DWORD code = 0;
    const HANDLE file = OpenDiskFile(path, GENERIC_WRITE, OPEN_EXISTING, nullptr, &code);
    if (file == INVALID_HANDLE_VALUE) return false;
    // SetEndOfFile cuts at the file pointer, so the pointer has to be moved first: with `size`
    // 100, a file of 130 bytes loses its last 30.
    const bool cut = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return cut;
}

}  // namespace

bool MakeLogFolder(const std::string& folder, std::string* error) {
    std::size_t start = 0;
    while (start <= folder.size()) {
        // Either slash ends a part: "C:\logs/app" gives "C:" (skipped), "C:\logs" and
        // "C:\logs/app", parents first.
        std::size_t slash = folder.find_first_of("/\\", start);
        if (slash == std::string::npos) slash = folder.size();
        const std::string path = folder.substr(0, slash);
        start = slash + 1;
        // "C:" and "\\server\share" parts are not folders to make.
        if (path.empty() || path.back() == ':' || path.find_first_not_of("/\\") == std::string::npos) continue;
        // The "already exists" error also comes when a file has the name; the attributes read
        // after the loop settle that.
        if (!CreateDirectoryW(Widen(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            const DWORD code = GetLastError();
            // A share's root cannot be made but exists.
            if (code == ERROR_ACCESS_DENIED || code == ERROR_BAD_NETPATH || code == ERROR_INVALID_NAME) continue;
            *error = path + ": " + SystemErrorText(code);
            return false;
        }
    }
    // Some errors are passed over in the loop for any part of the path, so this look at the whole
    // folder decides whether it is really there.
    const DWORD attributes = GetFileAttributesW(Widen(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        *error = folder + ": " + SystemErrorText(GetLastError());
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        *error = folder + ": not a folder";
        return false;
    }
    return true;
}

LogFileState LogFileAt(const std::string& path, std::uint64_t* size) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD code = GetLastError();
        // A missing parent folder counts as a missing log as well. `size` is written only when the
        // answer is Regular.
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? LogFileState::Missing
                                                                            : LogFileState::Other;
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return LogFileState::Other;
    *size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return LogFileState::Regular;
}

bool AppendLogLine(const std::string& path, const std::string& line, std::string* error) {
    // The open below makes the log if there is none, and asks for read access because the last
    // byte is looked at before the line is written.
    DWORD code = 0;
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end.
    const HANDLE file = OpenDiskFile(path, GENERIC_READ | FILE_APPEND_DATA, OPEN_ALWAYS, error, &code);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string bytes = line;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        *error = path + ": " + SystemErrorText(GetLastError());
        CloseHandle(file);
        return false;
    }
    if (size.QuadPart > 0) {
        // The offset in OVERLAPPED says where to read, here the last byte: offset 9 in a file of
        // 10 bytes. It is split into two 32-bit halves for logs past 4 GB.
        OVERLAPPED at{};
        const unsigned long long last = static_cast<unsigned long long>(size.QuadPart - 1);
        at.Offset = static_cast<DWORD>(last & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(last >> 32);
        char c = '\n';
        DWORD got = 0;
        // A line left without its end gets one first, so the new line starts on its own. If the
        // byte cannot be read, the line goes out as it is.
        if (ReadFile(file, &c, 1, &got, &at) && got == 1 && c != '\n') bytes.insert(bytes.begin(), '\n');
    }
    DWORD written = 0;
    // Success needs the whole count, since a write cut short would leave a torn line.
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    if (!ok) *error = path + ": " + SystemErrorText(GetLastError());
    CloseHandle(file);
    // A line written in part is taken back (the append handle cannot cut the file).
    if (!ok && written > 0 && !CutLogFile(path, size)) *error += " (part of the line stays)";
    return ok;
}

bool MoveLogFile(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING an existing `to` is never replaced.
    return MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

LogReadResult ReadLogFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes, std::string* error) {
    bytes.clear();
    DWORD code = 0;
    const HANDLE file = OpenDiskFile(path, GENERIC_READ, OPEN_EXISTING, error, &code);
    // OpenDiskFile sets `code` whenever it returns no handle, so the value tested here belongs to
    // this open.
    if (file == INVALID_HANDLE_VALUE)
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? LogReadResult::Missing
                                                                            : LogReadResult::Failed;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            *error = path + ": " + SystemErrorText(GetLastError());
            CloseHandle(file);
            return LogReadResult::Failed;
        }
        if (got == 0) break;
        bytes.append(buffer, got);
        // The limit is tested after each block, and a file of exactly `maxBytes` passes. On
        // failure `bytes` still holds what was read; only the result tells whether it is complete.
        if (bytes.size() > maxBytes) {
            *error = path + ": too large for a session log";
            CloseHandle(file);
            return LogReadResult::Failed;
        }
    }
    CloseHandle(file);
    return LogReadResult::Ok;
}

LogReadResult ReadLogTail(const std::string& path, std::uint64_t maxBytes, std::string& bytes, bool* whole,
                          std::string* error) {
    bytes.clear();
    DWORD code = 0;
    const HANDLE file = OpenDiskFile(path, GENERIC_READ, OPEN_EXISTING, error, &code);
    if (file == INVALID_HANDLE_VALUE)
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? LogReadResult::Missing
                                                                            : LogReadResult::Failed;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        *error = path + ": " + SystemErrorText(GetLastError());
        CloseHandle(file);
        return LogReadResult::Failed;
    }
    const std::uint64_t total = static_cast<std::uint64_t>(size.QuadPart);
    const std::uint64_t start = total > maxBytes ? total - maxBytes : 0;
    *whole = start == 0;
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(start);
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) {
        *error = path + ": " + SystemErrorText(GetLastError());
        CloseHandle(file);
        return LogReadResult::Failed;
    }
    bytes.resize(static_cast<std::size_t>(total - start));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr)) {
            *error = path + ": " + SystemErrorText(GetLastError());
            CloseHandle(file);
            return LogReadResult::Failed;
        }
        if (got == 0) break;  // cut meanwhile
        done += got;
    }
    bytes.resize(done);
    CloseHandle(file);
    return LogReadResult::Ok;
}

LogLock::~LogLock() {
    // Closing the handle lets the lock go.
    if (m_handle != NONE) CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

bool LogLock::Take(const std::string& path, int waitMs, std::string* error) {
    if (m_handle != NONE) return true;
    DWORD code = 0;
    const HANDLE file = OpenDiskFile(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, error, &code);
    if (file == INVALID_HANDLE_VALUE) return false;
    constexpr int STEP_MS = 5;
    for (int waited = 0;; waited += STEP_MS) {
        OVERLAPPED whole{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
            m_handle = reinterpret_cast<std::intptr_t>(file);
            return true;
        }
        const DWORD failure = GetLastError();
        if (failure != ERROR_LOCK_VIOLATION && failure != ERROR_IO_PENDING) {
            *error = path + ": " + SystemErrorText(failure);
            break;
        }
        if (waited >= waitMs) {
            *error = path + ": held by another program for more than " + std::to_string(waitMs) + " ms";
            break;
        }
        Sleep(STEP_MS);
    }
    CloseHandle(file);
    return false;
}
