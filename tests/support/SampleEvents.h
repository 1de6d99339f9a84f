#pragma once
// A session-log event as the tests of the log and its history feed make it:
// a Read of unit `serial` (type G100) on COM1.

#include <string>

#include "model/record/SessionEvent.h"

inline SessionEvent ReadOf(const std::string& serial) {
    SessionEvent e;
    e.kind = SessionEventKind::Read;
    e.port = "COM1";
    e.unit = {"G100", "Vornel 1.0.7", serial};
    return e;
}
