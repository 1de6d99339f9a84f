#pragma once
// The simulated unit's end of the wire: the host's bytes assembled into frames,
// each checked as it grows; a frame taken apart; replies as hex text. The unit
// keeps this code of its own on purpose, as an independent peer of the link.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class SimFrameEvent {
    None,   // the byte was taken (or dropped); no frame yet
    Init,   // "J0280" came in
    Frame,  // an S-frame is complete: TakeFrame()
};

class SimFrameAssembler {
public:
    // One byte from the host. A byte that cannot continue the frame drops it
    // (a new 'S' or 'J' starts the next one).
    SimFrameEvent Take(char c);
    // The frame Take() reported complete.
    std::string TakeFrame();
    // Drops a half-received frame.
    void Clear() { m_inFrame.clear(); }

private:
    std::string m_inFrame;  // frame being received
    std::string m_complete;
};

// A complete S-frame taken apart.
struct SimRequest {
    int address = 0;
    std::string reg;  // four hex digits, upper case
    bool isRead = false;
    int count = 0;                 // bytes asked for (read) or carried (write)
    std::vector<uint8_t> payload;  // what a write carries
    bool wellFormed = true;        // false: a write with an odd number of digits
};
SimRequest ParseFrame(const std::string& frame);

// Two hex digits at `at` as a byte (the text is known to be hex there).
int HexByte(const std::string& text, size_t at);
// Bytes as upper-case hex text.
std::string HexOf(const std::vector<uint8_t>& bytes);
