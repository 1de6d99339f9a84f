/*
 * Asks Windows for the user and the computer name and converts both from wide text. A failed call
 * gives an empty name, so the caller gets a Workstation either way.
 */
#include "session/Workstation.h"

#include <windows.h>

#include <vector>

#include "model/win32/WideText.h"

namespace {

std::string UserName() {
    std::vector<wchar_t> name(257);
    DWORD size = static_cast<DWORD>(name.size());
    if (!GetUserNameW(name.data(), &size)) return "";
    return Narrow(name.data());
}

std::string ComputerName() {
    DWORD size = 0;
    // The first call says how long the name is.
    GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
    // The sizing call is expected to fail; only a size still at 0 means that no name can be had.
    if (size == 0) return "";
    std::vector<wchar_t> name(size + 1);
    size = static_cast<DWORD>(name.size());
    if (!GetComputerNameExW(ComputerNameDnsHostname, name.data(), &size)) return "";
    return Narrow(name.data());
}

}  // namespace

Workstation ThisWorkstation() { return {UserName(), ComputerName()}; }
