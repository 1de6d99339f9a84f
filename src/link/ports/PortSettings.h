#pragma once
// The unit's line, the same on every system: 57600 baud, 8N1, no flow control,
// reads that never wait and writes bounded by 1000 ms + 10 ms a character.

constexpr int PORT_BAUD = 57600;
constexpr int WRITE_TIMEOUT_BASE_MS = 1000;
constexpr int WRITE_TIMEOUT_PER_CHAR_MS = 10;
