#include "link/ports/StandardStreams.h"

#include <windows.h>

namespace {

bool IsMissing(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

}  // namespace

// A port opened with CreateFileW is a handle of its own; the C runtime's
// descriptors 0 to 2 stay without one and writes to them fail.
StandardStreamsAtStart GuardStandardStreams() {
    StandardStreamsAtStart at;
    at.inputClosed = IsMissing(STD_INPUT_HANDLE);
    at.outputClosed = IsMissing(STD_OUTPUT_HANDLE);
    at.errorClosed = IsMissing(STD_ERROR_HANDLE);
    return at;
}
