#pragma once
// The transfer runs that the window's unit commands request.

enum class RunKind { None, Read, Write, FactoryReset, Zero };

// "read", "write", "factory reset", "zero"; "" for None.
const char* RunKindName(RunKind kind);
