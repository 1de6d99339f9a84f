#pragma once
// Exit statuses of vornel-cli. Scripts on the production line test them, so
// the numbers never change meaning.

constexpr int EXIT_OK = 0;
constexpr int EXIT_USAGE = 1;          // bad arguments; factory-reset without --yes
constexpr int EXIT_PORT = 2;           // the port cannot be opened
constexpr int EXIT_NOT_READY = 3;      // the unit answers, but its status is not 82 or 150
constexpr int EXIT_NO_ANSWER = 4;      // no good reply for longer than --timeout
constexpr int EXIT_LINE_LOST = 5;      // the port went away (line pulled, adapter gone)
constexpr int EXIT_FILE = 6;           // a file cannot be read or written
constexpr int EXIT_FILE_REFUSED = 7;   // the calibration file fails the load check
constexpr int EXIT_DIFFERENT = 8;      // verify: the unit differs from the file; write: the read-back differs
constexpr int EXIT_ZERO_REFUSED = 9;   // zero: no valid pointer position or no 0 % FS position
constexpr int EXIT_INTERRUPTED = 10;   // SIGINT/SIGTERM before the command finished
constexpr int EXIT_GAVE_UP = 11;       // a transfer restarted --max-restarts times in a row and was given up
constexpr int EXIT_CHECK_FAILED = 12;  // check: a test point outside its tolerance, or without a verdict
constexpr int EXIT_NOT_REACHED = 13;   // check, unattended: a point's reading not within its window in time
constexpr int EXIT_LOG_BROKEN = 14;    // log --verify: a line of the session log does not follow the one before
constexpr int EXIT_REFERENCE = 15;     // check: a reference standard unknown, retired or past its due date
constexpr int EXIT_SERVER = 16;        // history push, --plant: the history server cannot be used (events wait)
constexpr int EXIT_PUSH_REFUSED = 17;  // history push: the server (or the log's own chain) refuses the events
