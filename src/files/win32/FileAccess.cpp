#include "files/FileAccess.h"

#include <windows.h>

#include "files/AtomicFile.h"
#include "files/FileAccessError.h"
#include "files/win32/DeviceNames.h"
#include "files/win32/WinPath.h"

// On Windows a name that is not a plain file is a folder or a device (CON, NUL,
// COM1, \\.\...). Both are refused for reading and writing alike: there are no
// FIFOs to write a report into, and "-" still gives standard output.

namespace {

// These errors become Missing instead of Failed. A missing parent folder counts too, as does a
// name the system cannot accept, since no file can have it.
bool IsMissingError(DWORD err) {
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME;
}

// A name with nothing behind it is said in the same words as on Linux.
std::string ReadErrorText(DWORD err) {
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? MISSING_FILE_REASON : SystemErrorText(err);
}

// Looks at `path` without opening it. Ok: a regular file of `size` bytes.
ReadOutcome LookAt(const std::string& path, unsigned long long& size, std::string& why) {
    if (IsWindowsDeviceName(path)) {
        why = "it is a device, not a file";
        return ReadOutcome::Failed;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD err = GetLastError();
        why = ReadErrorText(err);
        return IsMissingError(err) ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        why = "it is a folder, not a file";
        return ReadOutcome::Failed;
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        why = "it is a device, not a file";
        return ReadOutcome::Failed;
    }
    size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return ReadOutcome::Ok;
}

}  // namespace

ReadOutcome ReadInputFile(const std::string& path, std::string& bytes, std::string* error, const std::string& kind) {
    bytes.clear();
    if (path.empty()) {
        SetError(error, "read", path, "no file name");
        return ReadOutcome::Failed;
    }
    std::string why;
    unsigned long long size = 0;
    const ReadOutcome look = LookAt(path, size, why);
    if (look != ReadOutcome::Ok) {
        SetError(error, "read", path, why);
        return look;
    }
    if (!WithinInputLimit(static_cast<long long>(size), kind, why)) {
        SetError(error, "read", path, why);
        return ReadOutcome::Failed;
    }
    const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        SetError(error, "read", path, ReadErrorText(err));
        return IsMissingError(err) ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    // The name may have changed between the look and the open: judge what was opened.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        SetError(error, "read", path, "it is a device, not a file");
        return ReadOutcome::Failed;
    }
    char buffer[8192];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
            SetError(error, "read", path, SystemErrorText(GetLastError()));
            CloseHandle(file);
            bytes.clear();
            return ReadOutcome::Failed;
        }
        if (n == 0) break;
        bytes.append(buffer, n);
        if (!ReadWithinInputLimit(bytes.size(), kind, why)) {
            SetError(error, "read", path, why);
            CloseHandle(file);
            bytes.clear();
            return ReadOutcome::Failed;
        }
    }
    CloseHandle(file);
    return ReadOutcome::Ok;
}

bool IsExistingFile(const std::string& path) {
    if (path.empty() || IsWindowsDeviceName(path)) return false;
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

OutputFile::~OutputFile() { Close(); }

// No handle is held between Open and Write, so closing only resets the state. `m_path` and
// `m_target` stay, and Write still needs `m_path` afterwards for its error text.
void OutputFile::Close() {
    m_fd = -1;
    m_kind = OutputKind::None;
}

bool OutputFile::Open(const std::string& path, OutputUse use, std::string* error) {
    Close();
    m_path = path;
    m_target.clear();
    if (path.empty()) {
        SetError(error, "write", path, "no file name");
        return false;
    }
    std::string why;
    unsigned long long size = 0;
    // Missing is no obstacle to writing, as the file can be created. Only a folder, a device or a
    // failed look ends here.
    switch (LookAt(path, size, why)) {
        case ReadOutcome::Ok:
        case ReadOutcome::Missing:
            break;
        case ReadOutcome::Failed:
            SetError(error, "write", path,
                     use == OutputUse::FileOnly ? why + "; it is left as it is" : why + ", which is not written to");
            return false;
    }
    // Tried now with a temporary file, so that a folder which takes no new files is reported by
    // Open and not first by Write.
    if (!CanCreateFileBeside(path, &why)) {
        SetError(error, "write", path, why);
        return false;
    }
    // Set only after all checks have passed; after a failed Open the kind stays None and Write
    // refuses.
    m_target = path;
    m_kind = OutputKind::File;
    return true;
}

// Open in this file never chooses the Stream kind, so this refuses whatever it is given.
bool OutputFile::OpenStream(unsigned, std::string* why) {
    *why = "devices are not written to";
    return false;
}

// The wait callback has no name because replacing a file never asks it whether to go on.
bool OutputFile::Write(const std::string& bytes, std::string* error, const StreamWait&) {
    std::string why;
    bool written = false;
    if (m_kind == OutputKind::File)
        written = ReplaceWholeFile(m_target, bytes, &why);
    else
        why = "it is not open";
    // Closed after success and failure alike: a second Write without a new Open fails with "it is
    // not open".
    Close();
    if (!written) SetError(error, "write", m_path, why);
    return written;
}
