// The reply path: whatever the line brings, in whatever pieces, is collected
// by ReceiveStep and decoded by the decoder of one command type.
//
// Input: [type selector] [page] [time-out] then a tick stream (FuzzSupport.h).

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "link/DevLink.h"
#include "link/LineTrace.h"
#include "link/Replies.h"

namespace {

// Three head bytes choose a decoder, a page and a time-out, and the rest of the input plays the
// serial line to one open DevLink. In each pass the port ticks, ReceiveStep gives its verdict, and
// the buffer is checked before anything is taken from it. A verdict other than Wait or Closed
// sends the reply through CheckDecode, good or not, so the decoders get broken text too. One
// Decoded lives for the whole run, so a later reply lands on values left by earlier ones.
constexpr FrameType TYPES[] = {FrameType::Status,   FrameType::Ident,    FrameType::Debug1,   FrameType::Debug2,
                               FrameType::ReadZero, FrameType::ReadTrim, FrameType::ReadPage, FrameType::None};
constexpr int MAX_TICKS = 4096;

// A trace line shows every byte of the line as printable text, whatever came.
void CheckTraceLines(const LineTrace& trace, uint64_t& next) {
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

// What the decoders have handed over so far, as a session keeps it.
struct Decoded {
    LiveData live{};
    DeviceImage image{};
    uint16_t zeroOffset = 0;
    LoopTrims trims{};
};

// Zero offset and trims are replaced by what their decoder returns, while live values and image
// are updated in place. None has no case of its own, so its reply is dropped.
void Decode(FrameType type, int page, std::string_view reply, Decoded& decoded) {
    switch (type) {
        case FrameType::Status:
            DecodeStatus(reply, decoded.live);
            break;
        case FrameType::Ident:
            DecodeIdent(reply, decoded.live);
            break;
        case FrameType::Debug1:
            DecodeDebug1(reply, decoded.live);
            break;
        case FrameType::Debug2:
            DecodeDebug2(reply, decoded.live);
            break;
        case FrameType::ReadZero:
            decoded.zeroOffset = DecodeZeroOffset(reply);
            break;
        case FrameType::ReadTrim:
            decoded.trims = DecodeLoopTrims(reply);
            break;
        case FrameType::ReadPage:
            DecodePage(reply, page, decoded.image);
            break;
        default:
            break;
    }
}

void CheckDecode(DevLink& link, Decoded& decoded, FrameType type, int page) {
    const Decoded before = decoded;
    Decode(type, page, link.TakeReply(), decoded);
    FUZZ_CHECK(link.Rx()[0] == '\0', "TakeReply empties the receive buffer");

    // A reply lands only in the fields of its own type.
    const int first = (page & 0x0F) * PAGE_SIZE;
    for (int i = 0; i < IMAGE_SIZE; ++i) {
        if (type == FrameType::ReadPage && i >= first && i < first + PAGE_SIZE) continue;
        FUZZ_CHECK(decoded.image[i] == before.image[i], "image outside the page untouched");
    }
    if (type != FrameType::ReadZero) FUZZ_CHECK(decoded.zeroOffset == before.zeroOffset, "zero offset untouched");
    if (type != FrameType::ReadTrim) FUZZ_CHECK(decoded.trims == before.trims, "loop trims untouched");
    // Status, Ident, Debug1 and Debug2 are left out because they decode into the live values.
    if (type == FrameType::ReadPage || type == FrameType::ReadZero || type == FrameType::ReadTrim ||
        type == FrameType::None) {
        FUZZ_CHECK(std::memcmp(&before.live, &decoded.live, sizeof before.live) == 0, "live values untouched");
    }
    FUZZ_CHECK(decoded.live.override_word == before.live.override_word, "override word is never decoded");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // The modulo makes any byte a valid choice: 6 and 14 both pick ReadPage. make_seeds.cpp writes
    // its selectors by this order, so reordering TYPES changes what saved seeds mean.
    const FrameType type = TYPES[data[0] % (sizeof TYPES / sizeof TYPES[0])];
    const int page = data[1] % 16;
    // One is added so the time-out is never zero; the seeds' byte 249 gives 250.
    const int timeout = 1 + data[2] % 600;
    TickStream stream(data + 3, size - 3);
    StreamOpener opener(stream);
    DevLink link(opener);
    // The clock handed in is constant, so the trace does not depend on when the input is run.
    LineTrace trace(16, [] { return uint64_t{0}; });
    uint64_t nextLine = 1;
    Decoded decoded;
    link.SetObserver(&trace);
    if (!link.Open(ComNumber(1))) return 0;
    link.SetRxTimeout(timeout);
    FUZZ_CHECK(opener.Current()->Written() == LINK_INIT_STRING, "exactly the initialisation goes out");

    for (int tick = 0; tick < MAX_TICKS; ++tick) {
        // Read before the port ticks, so the piece that uses up the input still gets its receive
        // step and verdict before the loop ends.
        const bool last = stream.AtEnd();
        if (opener.Current() && link.Port()) opener.Current()->Tick();
        const ReceiveResult result = link.ReceiveStep();
        FUZZ_CHECK(Terminated(link.Rx(), LINK_BUFFER_SIZE), "m_rx terminated within 256");
        FUZZ_CHECK(link.RxTicks() >= 0, "receive step count never negative");
        // Counted now because CheckDecode empties the buffer, and after the termination check
        // because the count runs to the NUL.
        const int feeds = LineFeeds(link.Rx());
        CheckTraceLines(trace, nextLine);
        switch (result) {
            case ReceiveResult::Closed:
                FUZZ_CHECK(!link.IsOpen() && !link.Port(), "a closed line drops the port");
                return 0;
            case ReceiveResult::Good:
            case ReceiveResult::Bad:
                FUZZ_CHECK(feeds == 2, "a judged reply has two line feeds");
                CheckDecode(link, decoded, type, page);
                break;
            case ReceiveResult::Garbled:
                FUZZ_CHECK(feeds > 2 || std::strlen(link.Rx()) == LINK_BUFFER_SIZE - 1,
                           "garbled means a third line feed or a full buffer");
                CheckDecode(link, decoded, type, page);
                break;
            case ReceiveResult::Timeout:
                CheckDecode(link, decoded, type, page);
                break;
            case ReceiveResult::Wait:
                break;
            default:
                FUZZ_CHECK(false, "ReceiveStep result is one of the receive codes");
        }
        if (last) break;
    }
    return 0;
}
