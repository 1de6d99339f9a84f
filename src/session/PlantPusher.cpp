/*
 * Pushes the log's events to the history server on a detached thread and collects the outcome from
 * the window's timer. Start() hands a shared Run to the thread, which fills it and sets `done`
 * last; Tick() reads the other fields after seeing `done`, so the atomic flag is the only
 * synchronisation. Since Tick() starts a push when m_run is null, one pusher has at most one
 * running.
 */
#include "session/PlantPusher.h"

#include <atomic>
#include <thread>

struct PlantPusher::Run {
    std::atomic<bool> done{false};
    std::int64_t startedAt = 0;  // the log's last number when it started
    PlantPush push;
    bool ok = false;
    std::string message;
};

PlantPusher::PlantPusher(PlantPusherOptions options) : m_options(std::move(options)) {}

PlantPusher::~PlantPusher() = default;

bool PlantPusher::Running() const { return m_run != nullptr && !m_run->done; }

void PlantPusher::Start(std::int64_t lastSeq, Clock::time_point now) {
    (void)now;
    auto run = std::make_shared<Run>();
    run->startedAt = lastSeq;
    m_run = run;
    // The thread owns what it needs: a window closed meanwhile does not wait for it.
    std::thread([run, options = m_options] {
        auto database = MakePlantDatabase(options.conninfo, options.timeouts);
        PlantStore store(*database);
        run->ok = store.Push(options.logFolder, options.localStation, run->push);
        run->message = store.Message();
        run->done = true;
    }).detach();
}

bool PlantPusher::Tick(std::int64_t lastSeq, Clock::time_point now) {
    const std::string before = m_status;
    if (m_run != nullptr && m_run->done) {
        m_last = m_run->push;
        m_lastOk = m_run->ok;
        m_lastMessage = m_run->message;
        ++m_pushes;
        m_failed = !m_lastOk;
        if (m_failed) m_failedAt = now;
        // The number from the push's start, not the current one: with 40 at the start and 43 now,
        // 43 > 40 starts another push for events logged meanwhile.
        if (m_lastOk) m_pushedThrough = m_run->startedAt;
        m_run.reset();
        m_status.clear();
        if (!m_lastOk)
            m_status = "History server: " + std::to_string(m_last.waiting) + " event(s) wait to be pushed (" +
                       m_lastMessage + ")";
    }
    // A push just taken above can be followed by the next in the same tick.
    if (m_run == nullptr) {
        const bool retry = m_failed && now - m_failedAt >= m_options.retry;
        const bool fresh = !m_failed && lastSeq > m_pushedThrough;
        if (retry || fresh) Start(lastSeq, now);
    }
    return m_status != before;
}
