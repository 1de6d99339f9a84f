/*
 * Delivers standard input line by line without waiting. Poll collects whatever bytes are there in
 * a buffer that lasts between calls, and hands out one line at a time.
 */
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "cli/LineSource.h"

namespace {

// Reads only what poll() says is there, so a tick never waits on the keyboard.
class PolledInput : public LineSource {
public:
    LineRead Poll(std::string* line) override {
        while (!m_ended) {
            pollfd fd{STDIN_FILENO, POLLIN, 0};
            // A timeout of 0 makes this return at once, with or without input.
            const int ready = ::poll(&fd, 1, 0);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            char bytes[256];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (n < 0 && errno == EINTR) continue;
            // Both the end of the input and a read error close the source for good.
            if (n <= 0) {
                m_ended = true;
                break;
            }
            m_buffer.append(bytes, static_cast<std::size_t>(n));
            // One read can bring several lines: "50.2\n75.1\n" gives 50.2 now and leaves 75.1 for
            // the next Poll.
            if (m_buffer.find('\n') != std::string::npos) break;
        }
        const std::size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            *line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            if (!line->empty() && line->back() == '\r') line->pop_back();
            return LineRead::Line;
        }
        // Once the input has ended, text without a newline is still given as a line; the Poll
        // after that returns Ended.
        if (!m_ended) return LineRead::Nothing;
        if (m_buffer.empty()) return LineRead::Ended;
        *line = std::move(m_buffer);
        m_buffer.clear();
        return LineRead::Line;
    }

private:
    std::string m_buffer;
    bool m_ended = false;
};

}  // namespace

std::unique_ptr<LineSource> StandardInputLines() { return std::make_unique<PolledInput>(); }
