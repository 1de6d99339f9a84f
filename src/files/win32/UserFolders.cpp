#include "files/UserFolders.h"

#include <cstdlib>

#include "files/win32/WinPath.h"

std::string UserSettingsFolder() {
    // Roaming application data, as Windows programs keep per-user settings.
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || *appData == L'\0') return "";
    return Narrow(appData) + "\\Vornel";
}

std::string UserStateFolder() {
    // Local, not roaming: a log of what was done on this machine.
    const wchar_t* localAppData = _wgetenv(L"LOCALAPPDATA");
    if (localAppData == nullptr || *localAppData == L'\0') return "";
    return Narrow(localAppData) + "\\Vornel";
}
