#pragma once
// The transfer runs that the window's unit commands request, and the read that
// checks a write.

enum class RunKind { None, Read, Write, FactoryReset, Zero, ReadBack };

// "read", "write", "factory reset", "zero", "read-back"; "" for None.
const char* RunKindName(RunKind kind);
