// The reply path: whatever the line brings, in whatever pieces, is collected
// by ReceiveStep and decoded with DecodeReply for one command type.
//
// Input: [type selector] [page] [time-out] then a tick stream (FuzzSupport.h).

#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "link/DevLink.h"
#include "link/LineTrace.h"

namespace {

constexpr int TYPES[] = {CMD_STATUS, CMD_IDENT, CMD_DEBUG_1, CMD_DEBUG_2, CMD_READ_ZERO,
                         CMD_READ_TRIM, CMD_READ_PAGE, CMD_NONE};
constexpr int MAX_TICKS = 4096;

// A trace line shows every byte of the line as printable text, whatever came.
void CheckTraceLines(const CLineTrace& trace, uint64_t& next) {
    std::vector<std::string> lines;
    next = trace.LinesSince(next, lines);
    for (const std::string& line : lines)
        for (char c : line) FUZZ_CHECK(c >= 0x20 && c < 0x7F, "trace lines are printable");
}

int LineFeeds(const char* text) {
    int n = 0;
    for (const char* p = text; *p; ++p) n += *p == '\n';
    return n;
}

void CheckDecode(CDevLink& link, int type, int page) {
    const DeviceImage imageBefore = link.m_image;
    const LiveData liveBefore = link.m_live;
    const uint16_t zeroBefore = link.m_wZeroOffset;
    uint16_t trimBefore[5];
    std::memcpy(trimBefore, link.m_awLoopTrim, sizeof trimBefore);

    link.DecodeReply(type, page);
    FUZZ_CHECK(link.m_rx[0] == '\0', "DecodeReply empties the receive buffer");

    // A reply lands only in the fields of its own type.
    const int first = (page & 0x0F) * PAGE_SIZE;
    for (int i = 0; i < IMAGE_SIZE; ++i) {
        if (type == CMD_READ_PAGE && i >= first && i < first + PAGE_SIZE) continue;
        FUZZ_CHECK(link.m_image[i] == imageBefore[i], "image outside the page untouched");
    }
    if (type != CMD_READ_ZERO) FUZZ_CHECK(link.m_wZeroOffset == zeroBefore, "zero offset untouched");
    if (type != CMD_READ_TRIM) {
        FUZZ_CHECK(std::memcmp(trimBefore, link.m_awLoopTrim, sizeof trimBefore) == 0, "loop trims untouched");
    }
    if (type == CMD_READ_PAGE || type == CMD_READ_ZERO || type == CMD_READ_TRIM || type == CMD_NONE) {
        FUZZ_CHECK(std::memcmp(&liveBefore, &link.m_live, sizeof liveBefore) == 0, "live values untouched");
    }
    FUZZ_CHECK(link.m_live.override_word == liveBefore.override_word, "override word is never decoded");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int type = TYPES[data[0] % (sizeof TYPES / sizeof TYPES[0])];
    const int page = data[1] % 16;
    const int timeout = 1 + data[2] % 600;
    TickStream stream(data + 3, size - 3);
    StreamOpener opener(stream);
    CDevLink link(opener);
    CLineTrace trace(16, [] { return uint64_t{0}; });
    uint64_t nextLine = 1;
    link.m_pObserver = &trace;
    if (!link.Open(ComNumber(1))) return 0;
    link.m_nRxTimeout = timeout;
    FUZZ_CHECK(opener.Current()->Written() == LINK_INIT_STRING, "exactly the initialisation goes out");

    for (int tick = 0; tick < MAX_TICKS; ++tick) {
        const bool last = stream.AtEnd();
        if (opener.Current() && link.m_port) opener.Current()->Tick();
        const int result = link.ReceiveStep();
        FUZZ_CHECK(Terminated(link.m_rx, sizeof link.m_rx), "m_rx terminated within 256");
        FUZZ_CHECK(link.m_nRxTicks >= 0, "receive step count never negative");
        const int feeds = LineFeeds(link.m_rx);
        CheckTraceLines(trace, nextLine);
        switch (result) {
            case RECV_CLOSED:
                FUZZ_CHECK(!link.m_bOpen && !link.m_port, "a closed line drops the port");
                return 0;
            case RECV_GOOD:
            case RECV_BAD:
                FUZZ_CHECK(feeds == 2, "a judged reply has two line feeds");
                CheckDecode(link, type, page);
                break;
            case RECV_GARBLED:
                FUZZ_CHECK(feeds > 2 || std::strlen(link.m_rx) == LINK_BUFFER_SIZE - 1,
                           "garbled means a third line feed or a full buffer");
                CheckDecode(link, type, page);
                break;
            case RECV_TIMEOUT:
                CheckDecode(link, type, page);
                break;
            case RECV_WAIT:
                break;
            default:
                FUZZ_CHECK(false, "ReceiveStep result is one of the receive codes");
        }
        if (last) break;
    }
    return 0;
}
