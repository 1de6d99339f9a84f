#pragma once
// The line end of the files that are ours alone to write (ports.ini, the
// session log): what the system's own editors and tools expect, CR LF on
// Windows and LF elsewhere. Files with a layout of their own (the .cal file,
// vornel.ini) keep theirs and do not use it.

// "\n" or "\r\n" (one source file for each system).
const char* SystemLineEnd();
