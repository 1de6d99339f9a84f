#pragma once
// The command types the link sends. Their numbers are the ones the trace and
// a step's outcome name a frame by.

enum class FrameType : int {
    Status = 0,
    Ident = 2,
    Debug1 = 16,
    Debug2 = 18,
    WriteZero = 20,
    ReadZero = 22,
    ReadTrim = 24,
    WriteTrim = 32,
    WriteOverride = 34,
    WritePage = 64,
    ReadPage = 128,
    None = 255,  // decodes nothing; DecodeReply with it only empties the receive buffer
};

// The number the trace and a step's outcome give `type`.
constexpr int CommandNumber(FrameType type) { return static_cast<int>(type); }
