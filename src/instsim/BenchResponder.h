#pragma once
// What the simulated instruments share: lines in, replies out (each due at a
// time, so that a reply can come late), an IEEE 488.2 error queue, *IDN? and
// *CLS, and the faults a test tells it to play: answer nothing, answer garbage,
// half a line, late, or an error in the queue.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

struct BenchFaults {
    bool mute = false;       // answers nothing
    int garbage = 0;         // the next n replies are noise
    int half = 0;            // the next n replies lose their second half and line end
    int lateMs = 0;          // every reply comes this much later
    std::deque<int> errors;  // codes the next commands put into the error queue
};

class BenchResponder {
public:
    explicit BenchResponder(std::string identity) : m_identity(std::move(identity)) {}
    virtual ~BenchResponder() = default;

    // Bytes from the tool; whole lines are answered (their replies queued).
    void Receive(const std::string& bytes, int64_t nowMs);
    // The reply bytes due by now, taken.
    std::string TakeDue(int64_t nowMs);
    // Moves the simulation on to `nowMs`.
    virtual void Advance(int64_t nowMs) = 0;

    BenchFaults& Faults() { return m_faults; }
    void SetIdentity(const std::string& identity) { m_identity = identity; }
    const std::string& Identity() const { return m_identity; }
    // Lines received, for tests and the console's "log".
    long Commands() const { return m_commands; }
    size_t QueuedErrors() const { return m_errorQueue.size(); }

    // An entry at the end of the error queue (what an earlier user left there).
    void PushError(int code, const std::string& text);

protected:
    // A command of the instrument's own (not a common one); its reply, if it
    // has one. Errors go through PushError.
    virtual std::optional<std::string> Handle(const std::string& header, const std::string& argument,
                                              int64_t nowMs) = 0;

private:
    void Answer(const std::string& line, int64_t nowMs);
    void Queue(std::string reply, int64_t nowMs);

    struct Due {
        int64_t atMs;
        std::string bytes;
    };
    std::string m_identity;
    BenchFaults m_faults;
    std::string m_partial;
    std::string m_lineEnd = "\n";
    std::deque<Due> m_out;
    std::deque<std::string> m_errorQueue;
    long m_commands = 0;
};

// "3.5" -> 3.5; nullopt for anything but a plain decimal number.
std::optional<double> BenchNumber(const std::string& text);
