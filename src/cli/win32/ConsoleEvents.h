#pragma once
// The console control handler behind CatchStopRequests on Windows, open to tests.

#include <csignal>

// Where the handler reports a stop request; nullptr: nowhere.
void SetStopRequestFlag(volatile std::sig_atomic_t* stop);

// Handles one console event: Ctrl+C, Ctrl+Break and closing the console count
// one more stop request in the flag (up to 2) and return true (the program ends
// by itself, as interrupted); other events return false and are left to the system.
bool HandleConsoleEvent(unsigned long event);
