#include "cli/SystemConsole.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "cli/win32/ConsoleEvents.h"

namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) { return HandleConsoleEvent(event) ? TRUE : FALSE; }

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return std::string();
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    narrow.pop_back();  // the terminating zero
    return narrow;
}

}  // namespace

void CatchStopRequests(volatile std::sig_atomic_t* stop) {
    SetStopRequestFlag(stop);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void PrepareStandardStreams() {
    // A .cal file on standard output keeps its CR LF and lone CR line ends.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool StandardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::vector<std::string> ProgramArguments(int, char**) {
    // argv holds the arguments in the ANSI code page; the wide command line has them all.
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return args;
    for (int i = 1; i < count; ++i) args.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return args;
}
