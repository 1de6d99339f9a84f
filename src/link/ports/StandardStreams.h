#pragma once
// A program started with a standard stream closed (`2>&-`, `>&-`) would give
// that descriptor number to the next thing it opens: the serial port. Its
// messages, the trace or a file meant for standard output would then go to the
// unit. Every program of ours that opens a port calls this first thing in
// main(), before anything is opened.

// Which standard streams were closed when the program started; the program
// says so where it would have written a file to one of them.
struct StandardStreamsAtStart {
    bool inputClosed = false;
    bool outputClosed = false;
    bool errorClosed = false;
    // False when a closed one could not be given a harmless stand-in: the
    // program must not open a port then.
    bool guarded = true;
};

// Each closed standard descriptor (0, 1, 2) opened on the null device, so that
// no later open can take its number (POSIX). On Windows, where a port is a
// handle of its own and never a standard one, only tells which are missing.
StandardStreamsAtStart GuardStandardStreams();
