/*
 * Builds frames from single bytes and takes finished ones apart. Take judges each byte by its
 * place in the frame, and on a Frame event the caller fetches the text with TakeFrame and gives it
 * to ParseFrame. ParseFrame relies on those checks and does not repeat them.
 */
#include "sim/SimFrames.h"

namespace {

constexpr size_t MAX_WRITE_BYTES = 32;  // longest write a frame may carry

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsHex(char c) { return HexDigit(c) >= 0; }

}  // namespace

int HexByte(const std::string& text, size_t at) { return HexDigit(text[at]) * 16 + HexDigit(text[at + 1]); }

std::string HexOf(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

SimFrameEvent SimFrameAssembler::Take(char c) {
    // Between frames, bytes other than a start letter are skipped, which lets the assembler find
    // its place after noise.
    if (m_inFrame.empty()) {
        if (c == 'S' || c == 'J') m_inFrame.push_back(c);
        return SimFrameEvent::None;
    }
    const size_t i = m_inFrame.size();
    bool fits = false;
    if (m_inFrame[0] == 'J') {
        static const char init[] = "J0280";
        fits = c == init[i];
        if (fits && i == 4) {
            m_inFrame.clear();
            return SimFrameEvent::Init;
        }
    } else if (i <= 6) {
        fits = IsHex(c);
    } else if (i == 7) {
        fits = c == 'R' || c == 'P' || IsHex(c);
    } else if (m_inFrame[7] == 'R') {
        if (i == 8 || i == 9)
            fits = IsHex(c);
        else if (i == 10)
            fits = c == 'P';
        else
            fits = c == '?';
    } else {
        // The search starts behind the address and register. Until the P comes, up to 64 digits
        // fit; an odd number is let through here and marked by ParseFrame.
        const size_t p = m_inFrame.find('P', 7);
        if (p == std::string::npos)
            fits = (c == 'P') || (IsHex(c) && i - 7 < 2 * MAX_WRITE_BYTES);
        else
            fits = c == '?';
    }
    if (!fits) {
        m_inFrame.clear();
        // The byte that broke the frame may itself begin the next one, so it must not be lost.
        if (c == 'S' || c == 'J') m_inFrame.push_back(c);
        return SimFrameEvent::None;
    }
    m_inFrame.push_back(c);
    const bool complete = (m_inFrame[7] == 'R')
                              ? m_inFrame.size() == 12
                              : m_inFrame.size() >= 10 && m_inFrame.compare(m_inFrame.size() - 3, 3, "P??") == 0;
    if (!complete) return SimFrameEvent::None;
    // A finished frame replaces one not yet fetched, so TakeFrame has to follow before the next is
    // complete.
    m_complete.swap(m_inFrame);
    m_inFrame.clear();
    return SimFrameEvent::Frame;
}

std::string SimFrameAssembler::TakeFrame() {
    std::string frame;
    frame.swap(m_complete);
    return frame;
}

SimRequest ParseFrame(const std::string& frame) {
    SimRequest request;
    request.address = HexByte(frame, 1);
    request.reg = frame.substr(3, 4);
    for (char& ch : request.reg)
        if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 'a' + 'A');
    request.isRead = frame[7] == 'R';
    if (request.isRead) {
        request.count = HexByte(frame, 8);
    } else {
        const size_t digits = frame.size() - 3 - 7;  // between the register and "P??"
        if (digits % 2 != 0) request.wellFormed = false;
        for (size_t k = 0; request.wellFormed && k + 1 < digits; k += 2)
            request.payload.push_back(static_cast<uint8_t>(HexByte(frame, 7 + k)));
        request.count = static_cast<int>(request.payload.size());
    }
    return request;
}
