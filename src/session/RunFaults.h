#pragma once
// What spoiled a transfer run: the faults of its replies and its restarts, and
// the words the window and vornel-cli give them when the run is given up.

#include <string>

#include "session/RunKind.h"

// The faults a run met, counted over its restarts until it completes or ends.
struct RunFaults {
    int garbled = 0;
    int badStatus = 0;
    int timedOut = 0;
    int cutShort = 0;
    int restarts = 0;  // how often the run started again from its first frame
};

// How many restarts of one run in a row the sequencer allows before it gives
// the run up: a line spoiling 5 % of its replies at random reaches it about
// once in a thousand transfers.
constexpr int DEFAULT_MAX_RESTARTS = 10;

// "11 spoiled replies: 3 garbled, 2 bad status, 5 time-outs, 1 cut short".
std::string RunFaultsText(const RunFaults& faults);
// What the user should look at when a line spoils replies again and again.
inline constexpr char TEXT_CHECK_THE_LINE[] =
    "check the cable and the adapter, and that no other program uses the port";
// The run given up: what it was, how often it started again and what it met.
std::string GivenUpText(RunKind run, const RunFaults& faults);
// What a write or factory reset given up may have left in the unit.
inline constexpr char TEXT_WRITE_NOT_COMPLETED[] = "the write did not complete";
inline constexpr char TEXT_PARTIAL_SET[] = "the unit may hold a partial parameter set";
// `text` as a sentence of a message box: its first letter upper case, a full stop after it.
std::string Sentence(std::string text);
