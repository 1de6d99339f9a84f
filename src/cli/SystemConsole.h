#pragma once
// What vornel-cli's main() asks of the system it runs on (one source file for
// each system, in posix/ and win32/).

#include <csignal>
#include <string>
#include <vector>

// Counts in *stop (up to 2) the user's requests to end: SIGINT or SIGTERM on
// Linux; Ctrl+C, Ctrl+Break or closing the console window on Windows. After the
// first the frame in flight is finished and its reply awaited, after a second
// the command ends at once; either way as interrupted (exit status 10).
void CatchStopRequests(volatile std::sig_atomic_t* stop);

// Standard output and error take the bytes as given (on Windows no CR LF is
// added and Ctrl-Z means nothing), and a reader that goes away is a write
// error rather than the end of the program.
void PrepareStandardStreams();

bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

// The program's arguments without its name, as UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);
