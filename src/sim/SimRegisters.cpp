// The simulated unit's register map: what each request does to the unit and
// what a read returns.

#include "sim/SimFrames.h"
#include "sim/SimUnit.h"
#include "sim/SimWords.h"

// A rejected offset or a zero flip is kept as -1, which lies in no writable page, so the check in
// Execute never matches.
void SimUnit::SetMisstoredByte(int offset, uint8_t flip) {
    const bool written = offset >= FIRST_PAGE * PAGE_SIZE && offset < IMAGE_SIZE && flip != 0;
    m_misstoredOffset = written ? offset : -1;
    m_misstoredFlip = written ? flip : 0;
}

// Register and count must both match. A false return leaves the unit unchanged, and HandleFrame
// passes it on as a refusal.
bool SimUnit::Execute(const SimRequest& request, std::vector<uint8_t>& result) {
    const std::string& reg = request.reg;
    const int count = request.count;
    const std::vector<uint8_t>& payload = request.payload;
    auto page = [&](const std::string& r) { return HexByte(r, 2); };
    if (request.isRead) {
        if (reg == "8600" && count == 7) {
            result = StatusBlock();
        } else if (reg == "83F0" && count == 4) {
            result = {m_deviceType, m_firmware[0], m_firmware[1], m_firmware[2]};
        } else if (reg == "8F00" && count == 16) {
            // Counted before the block is built, so the first read already reports 1.
            ++m_debugCounter;
            result = DebugBlock1();
        } else if (reg == "8F10" && count == 16) {
            result = DebugBlock2();
        } else if (reg == "C10E" && count == 2) {
            Put16(result, m_zeroOffset);
        } else if (reg == "C900" && count == 10) {
            for (uint16_t t : m_loopTrim) Put16(result, t);
        } else if (reg.compare(0, 2, "CF") == 0 && count == PAGE_SIZE && page(reg) % PAGE_SIZE == 0) {
            // The last two digits are a byte address, not a page number: CF20 reads bytes 32 to
            // 47.
            const int start = page(reg);
            result.assign(m_memory.begin() + start, m_memory.begin() + start + PAGE_SIZE);
        } else {
            return false;
        }
        return true;
    }
    if (reg == "410E" && count == 2) {
        m_zeroOffset = Get16(payload, 0);
        ++m_revision;
    } else if (reg == "4900" && count == 10) {
        for (size_t k = 0; k < 5; ++k) m_loopTrim[k] = Get16(payload, 2 * k);
        ++m_revision;
    } else if (reg == "011D" && count == 2) {
        // No revision bump: the override is not part of the kept state, so it alone causes no
        // save.
        m_override = Get16(payload, 0);
    } else if (reg.compare(0, 2, "4F") == 0 && count == PAGE_SIZE && page(reg) % PAGE_SIZE == 0 &&
               page(reg) / PAGE_SIZE >= FIRST_PAGE) {
        const int start = page(reg);
        for (size_t k = 0; k < PAGE_SIZE; ++k) m_memory[static_cast<size_t>(start) + k] = payload[k];
        // The flip works on the byte just stored, so repeated writes do not toggle it: with flip
        // 01, writing 40 leaves 41 each time.
        if (m_misstoredOffset >= start && m_misstoredOffset < start + PAGE_SIZE) {
            uint8_t& cell = m_memory[static_cast<size_t>(m_misstoredOffset)];
            cell = static_cast<uint8_t>(cell ^ m_misstoredFlip);
        }
        ++m_revision;
    } else {
        return false;
    }
    return true;
}
