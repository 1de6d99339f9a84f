/*
 * Opens a COM port by device name, sets its line and time-outs, and wraps the handle in an object
 * that closes it. Until the set-up is complete the raw handle belongs to OpenPath, which closes it
 * on a failed step; after that the destructor does. Read, Write and IsUsable share the flag
 * m_gone: the first failing call sets it, nothing here clears it, and from then on the port must
 * be opened anew.
 */
#include "link/ports/win32/Win32SerialPort.h"

#include <windows.h>

#include "model/win32/WideText.h"

namespace {

constexpr DWORD QUEUE_SIZE = 65535;
// As the read interval, with both read totals zero, this makes ReadFile return at once with the
// bytes already received, even none.
constexpr DWORD READ_NEVER_WAITS = MAXDWORD;

HANDLE AsHandle(void* handle) { return static_cast<HANDLE>(handle); }

}  // namespace

Win32SerialPort::Win32SerialPort(void* handle) : m_handle(handle) {}

// Copying is deleted in the header, so one object closes the handle, once.
Win32SerialPort::~Win32SerialPort() {
    if (AsHandle(m_handle) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(m_handle));
}

std::unique_ptr<Win32SerialPort> Win32SerialPort::OpenPath(const std::string& device, std::string* error,
                                                           PortFailure* failure) {
    // Closes the handle before reporting; otherwise the unshared port would stay held and the next
    // open would be refused. Both out-pointers may be null.
    auto fail = [&](PortFailure kind, const std::string& what, HANDLE handle) -> std::unique_ptr<Win32SerialPort> {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        if (error) *error = device + ": " + what;
        if (failure) *failure = kind;
        return nullptr;
    };

    // No overlapped flag: ReadFile and WriteFile work synchronously, which is why they get no
    // OVERLAPPED below.
    const HANDLE handle = CreateFileW(Widen(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0 /* no sharing */, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Saved at once, since later calls may overwrite the thread's last error.
        const DWORD err = GetLastError();
        switch (err) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
                return fail(PortFailure::Missing, "no such device", handle);
            case ERROR_ACCESS_DENIED:
            case ERROR_SHARING_VIOLATION:
                // Windows answers "access denied" for a COM port another program holds.
                return fail(PortFailure::Busy,
                            "in use by another program (Windows does not tell which); close it there first", handle);
            default:
                return fail(PortFailure::Other, "cannot open the device (" + SystemMessage(err) + ")", handle);
        }
    }
    SetupComm(handle, QUEUE_SIZE, QUEUE_SIZE);

    COMMPROP properties{};
    // Rejects only a driver that names another subtype; if the query itself fails, GetCommState
    // below decides.
    if (GetCommProperties(handle, &properties) && properties.dwProvSubType != PST_RS232)
        return fail(PortFailure::NotSerial, "not an RS-232 port", handle);

    DCB line{};
    line.DCBlength = sizeof line;
    // Fills the whole DCB first, so that members not assigned below keep the driver's values.
    if (!GetCommState(handle, &line)) return fail(PortFailure::NotSerial, "not a serial port", handle);
    line.BaudRate = PORT_BAUD;
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fBinary = 1;
    line.fParity = 0;
    line.fOutxCtsFlow = 0;
    line.fOutxDsrFlow = 0;
    line.fDtrControl = DTR_CONTROL_ENABLE;
    line.fDsrSensitivity = 0;
    line.fTXContinueOnXoff = 1;
    line.fOutX = 0;
    line.fInX = 0;
    line.fErrorChar = 0;
    // Zero bytes are data: with fNull set the driver would discard them on reception.
    line.fNull = 0;
    line.fRtsControl = RTS_CONTROL_ENABLE;
    // If this were on, one line error would stop reads and writes until ClearCommError is called.
    line.fAbortOnError = 0;
    if (!SetCommState(handle, &line)) return fail(PortFailure::Settings, "cannot apply 57600 8N1", handle);

    COMMTIMEOUTS timeouts{};
    GetCommTimeouts(handle, &timeouts);
    timeouts.ReadIntervalTimeout = READ_NEVER_WAITS;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    // The limit is length times this plus the constant: 50 bytes get 50 * 10 + 1000 = 1500 ms.
    timeouts.WriteTotalTimeoutMultiplier = WRITE_TIMEOUT_PER_CHAR_MS;
    timeouts.WriteTotalTimeoutConstant = WRITE_TIMEOUT_BASE_MS;
    if (!SetCommTimeouts(handle, &timeouts)) return fail(PortFailure::Settings, "cannot set the time-outs", handle);

    SetCommMask(handle, EV_RXCHAR);
    // A virtual port has no modem lines and answers ERROR_NOT_SUPPORTED: not a failure.
    EscapeCommFunction(handle, SETDTR);
    EscapeCommFunction(handle, SETRTS);
    return std::unique_ptr<Win32SerialPort>(new Win32SerialPort(handle));
}

// Returns the number of bytes taken, 0 when nothing has arrived and -1 once the port is gone. As
// it does not wait, the caller has to poll.
int Win32SerialPort::Read(uint8_t* buffer, int max) {
    if (m_gone) return -1;
    if (max <= 0) return 0;
    DWORD got = 0;
    if (!ReadFile(AsHandle(m_handle), buffer, static_cast<DWORD>(max), &got, nullptr)) {
        m_gone = true;
        return -1;
    }
    return static_cast<int>(got);
}

int Win32SerialPort::Write(const uint8_t* data, int length) {
    if (m_gone) return -1;
    if (length <= 0) return 0;
    DWORD written = 0;
    if (!WriteFile(AsHandle(m_handle), data, static_cast<DWORD>(length), &written, nullptr)) {
        m_gone = true;
        return -1;
    }
    return static_cast<int>(written);  // fewer after the write time-out: the rest is lost, as on the line
}

// Also changes state despite being const: a failure sets m_gone, so later Read and Write calls
// return -1. Line errors reported in `errors` do not make the port unusable.
bool Win32SerialPort::IsUsable() const {
    if (m_gone) return false;
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(AsHandle(m_handle), &errors, &status)) m_gone = true;
    return !m_gone;
}
