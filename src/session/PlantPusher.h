#pragma once
// The window's background push to the plant's history server: a push runs on
// a thread of its own, so the window never waits for the server (connecting
// and each statement are bounded anyway, files/PlantDatabase.h). Tick(), from
// the window's timer, takes a finished push's result and starts the next one
// when the log has new events, or, after a failure, once the retry time has
// passed. StatusLine() says what waits and why, for the status area.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "files/PlantDatabase.h"
#include "files/PlantStore.h"

struct PlantPusherOptions {
    std::string logFolder;
    std::string conninfo;
    std::string localStation;
    PlantTimeouts timeouts;
    std::chrono::milliseconds retry{30000};  // after a failure, before the next try
};

class PlantPusher {
public:
    using Clock = std::chrono::steady_clock;

    explicit PlantPusher(PlantPusherOptions options);
    // A push still running is left to end on its own (its batches are transactions).
    ~PlantPusher();
    PlantPusher(const PlantPusher&) = delete;
    PlantPusher& operator=(const PlantPusher&) = delete;

    // `lastSeq`: the log's last sequence number now. True when the status line changed.
    bool Tick(std::int64_t lastSeq, Clock::time_point now = Clock::now());

    bool Running() const;
    // "" while nothing waits; else "History server: 12 event(s) wait to be pushed (...)".
    const std::string& StatusLine() const { return m_status; }
    // The last finished push and whether it succeeded; its message when not.
    const PlantPush& LastPush() const { return m_last; }
    bool LastOk() const { return m_lastOk; }
    const std::string& LastMessage() const { return m_lastMessage; }
    int Pushes() const { return m_pushes; }

private:
    struct Run;
    void Start(std::int64_t lastSeq, Clock::time_point now);

    PlantPusherOptions m_options;
    std::shared_ptr<Run> m_run;  // shared with its thread
    std::int64_t m_pushedThrough = -1;
    Clock::time_point m_failedAt{};
    bool m_failed = false;
    PlantPush m_last;
    bool m_lastOk = false;
    std::string m_lastMessage;
    std::string m_status;
    int m_pushes = 0;
};
