#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "cli/LineSource.h"

namespace {

// Reads only what poll() says is there, so a tick never waits on the keyboard,
// and at most READS_PER_POLL blocks a tick, so that endless input (a file of
// zeros) cannot hold the ticks and the signals up.
class PolledInput : public LineSource {
public:
    LineRead Poll(std::string* line) override {
        for (int reads = 0; !m_ended && reads < READS_PER_POLL; ++reads) {
            pollfd fd{STDIN_FILENO, POLLIN, 0};
            const int ready = ::poll(&fd, 1, 0);
            if (ready < 0 && errno == EINTR) break;
            if (ready <= 0) break;
            char bytes[256];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (n < 0 && errno == EINTR) break;
            if (n <= 0) {
                m_ended = true;
                break;
            }
            Append(bytes, static_cast<std::size_t>(n));
            if (m_buffer.find('\n') != std::string::npos) break;
        }
        if (m_tooLong) {
            m_tooLong = false;
            return LineRead::TooLong;
        }
        const std::size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            *line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            if (!line->empty() && line->back() == '\r') line->pop_back();
            return LineRead::Line;
        }
        if (!m_ended) return LineRead::Nothing;
        if (m_buffer.empty()) return LineRead::Ended;
        *line = std::move(m_buffer);
        m_buffer.clear();
        return LineRead::Line;
    }

private:
    static constexpr int READS_PER_POLL = 16;

    // Keeps what belongs to lines of at most MAX_TYPED_LINE characters; the
    // rest of a longer one is dropped up to its line end.
    void Append(const char* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const char c = bytes[i];
            if (m_dropping) {
                m_dropping = c != '\n';
                continue;
            }
            m_buffer.push_back(c);
            m_lineLength = c == '\n' ? 0 : m_lineLength + 1;
            if (m_lineLength > MAX_TYPED_LINE) {
                m_buffer.erase(m_buffer.size() - m_lineLength);
                m_lineLength = 0;
                m_dropping = true;
                m_tooLong = true;
            }
        }
    }

    std::string m_buffer;
    bool m_ended = false;
    std::size_t m_lineLength = 0;  // of the last line in m_buffer, still without its end
    bool m_dropping = false;       // within a line that grew too long
    bool m_tooLong = false;        // one did since the last Poll
};

}  // namespace

std::unique_ptr<LineSource> StandardInputLines() { return std::make_unique<PolledInput>(); }
