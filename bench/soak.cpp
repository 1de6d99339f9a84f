// vornel-soak: the link against vornel-sim over a real pseudo-terminal at real
// 10 ms ticks, while the unit spoils a share of its replies and now and then
// hangs up. After every completed write the unit's memory must equal the
// packed record; after every completed read the record must equal the unit's
// memory; after every zero run the unit's offset must be the one computed.
// Exit 0 only with no mismatch and no run past its deadline.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "LinkRig.h"
#include "SimProcess.h"
#include "link/DeviceImage.h"
#include "session/LinkRequests.h"
#include "session/LinkTexts.h"
#include "model/unit/Angles.h"

namespace {

// Goes to stderr with exit code 2 for --help as well as for a wrong option. The defaults quoted
// here repeat those in Options, so change both together.
const char* USAGE =
    "usage: vornel-soak [options]\n"
    "  --reads N          read runs (default 3)\n"
    "  --writes N         write runs (default 3)\n"
    "  --zeros N          zero-offset runs (default 2)\n"
    "  --share S          share of replies the unit spoils, 0..1 (default 0.05)\n"
    "  --hangups P        chance per run that the unit hangs up during it (default 0.3)\n"
    "  --seed N           seed of the run order, records and faults (default 1)\n"
    "  --run-deadline S   seconds one run may take before it counts as a hang (default 300)\n"
    "  --sim PATH         the vornel-sim program\n"
    "  --quiet            only the summary\n";

struct Options {
    int reads = 3;
    int writes = 3;
    int zeros = 2;
    double share = 0.05;
    double hangups = 0.3;
    unsigned seed = 1;
    double runDeadlineS = 300;
    std::string sim = VORNEL_SIM_PATH;
    bool quiet = false;
};

// Returns false for --help, an unknown name, a missing value, trailing characters ("5x" stops at
// the x) or a value out of range. A share or chance of NaN fails too, because its comparisons are
// false.
bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quiet") {
            o->quiet = true;
            continue;
        }
        if (a == "--help") return false;
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        char* end = nullptr;
        if (a == "--reads")
            o->reads = static_cast<int>(std::strtol(v, &end, 10));
        else if (a == "--writes")
            o->writes = static_cast<int>(std::strtol(v, &end, 10));
        else if (a == "--zeros")
            o->zeros = static_cast<int>(std::strtol(v, &end, 10));
        else if (a == "--share")
            o->share = std::strtod(v, &end);
        else if (a == "--hangups")
            o->hangups = std::strtod(v, &end);
        else if (a == "--seed")
            o->seed = static_cast<unsigned>(std::strtoul(v, &end, 10));
        else if (a == "--run-deadline")
            o->runDeadlineS = std::strtod(v, &end);
        else if (a == "--sim") {
            // A path has no number to check. It must skip the test of end below, which would still
            // be null here.
            o->sim = v;
            continue;
        } else
            return false;
        if (end == v || *end != '\0') return false;
    }
    return o->reads >= 0 && o->writes >= 0 && o->zeros >= 0 && o->share >= 0 && o->share <= 1 && o->hangups >= 0 &&
           o->hangups <= 1 && o->runDeadlineS > 0;
}

// The values index m_runsDone, and the summary prints them in this order. Tick writes ::RunKind to
// reach the global enum of the same name instead of this one.
enum class RunKind { Read, Write, Zero };

const char* KindName(RunKind k) { return k == RunKind::Read ? "read" : k == RunKind::Write ? "write" : "zero"; }

// A record as a technician might write it: any table length, any values in range.
CalParams RandomRecord(std::mt19937& rng) {
    // Both bounds are included. Every call draws from the shared generator, so adding or
    // reordering draws changes what a given seed produces.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    CalParams p{};
    // Gives a defined value to the fields that are not drawn below.
    SetFactoryDefaults(p);
    p.no_of_points = static_cast<uint8_t>(pick(2, MAX_POINTS));
    ClearPointsFrom(p, p.no_of_points);
    for (int k = 0; k < p.no_of_points; ++k) {
        p.point_pos[k] = static_cast<uint16_t>(pick(0, 3599));
        p.point_reading[k] = static_cast<int16_t>(pick(-9999, 9999));
        p.point_current[k] = static_cast<uint16_t>(pick(512, 2560));
    }
    p.output_error_value = static_cast<uint16_t>(pick(256, 2816));
    p.time_1 = static_cast<uint16_t>(pick(0, 6000));
    p.time_2 = static_cast<uint16_t>(pick(0, 6000));
    p.sw_pos = static_cast<uint16_t>(pick(0, 3599));
    p.sw_hys = static_cast<uint16_t>(pick(0, 900));
    p.switch_0_type = static_cast<uint8_t>(pick(0, 2));
    p.switch_0_pos = static_cast<uint16_t>(pick(0, 3599));
    p.switch_0_hys = static_cast<uint16_t>(pick(0, 900));
    p.switch_1_type = static_cast<uint8_t>(pick(0, 2));
    p.switch_1_pos = static_cast<uint16_t>(pick(0, 3599));
    p.switch_1_hys = static_cast<uint16_t>(pick(0, 900));
    // The letters I, O and Q are left out. The blank is included, so a text can begin or end with
    // one, and a length of 0 gives an empty text.
    const char* alphabet = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789-/ ";
    auto text = [&](int maxLen) {
        std::string s;
        for (int i = pick(0, maxLen); i > 0; --i) s += alphabet[pick(0, static_cast<int>(std::strlen(alphabet)) - 1)];
        return s;
    };
    SetText(p.serial_no, text(SERIAL_NO_LEN));
    SetText(p.type, text(TYPE_LEN));
    SetText(p.units, text(UNITS_LEN));
    // Stopping at 28 keeps the date valid in every month.
    p.cal_day = static_cast<uint8_t>(pick(1, 28));
    p.cal_month = static_cast<uint8_t>(pick(1, 12));
    p.cal_year = static_cast<uint16_t>(pick(2000, 2099));
    return p;
}

// Differences in the transferred pages (bytes 32..255), for the report.
std::string PageDiff(const uint8_t* want, const uint8_t* got) {
    std::string out;
    int shown = 0;
    // Each differing byte is counted but only the first eight are written out: 11 differences give
    // eight entries and then "(11 bytes)". The wanted value stands on the left.
    for (int i = FIRST_PAGE * PAGE_SIZE; i < IMAGE_SIZE; ++i) {
        if (want[i] == got[i]) continue;
        if (shown++ < 8) {
            char b[48];
            std::snprintf(b, sizeof b, " [%d] %02X!=%02X", i, want[i], got[i]);
            out += b;
        }
    }
    if (shown > 8) out += " ... (" + std::to_string(shown) + " bytes)";
    return out;
}

// Drives a simulated unit in its own process through a shuffled list of runs. Run starts the unit
// and hands each run to DoRun, which waits for an idle link, places the request, ticks until it is
// finished and compares the result with a dump of the unit. WaitReady and DoRun both advance the
// link only through Tick, which keeps the tick and offline counts right. Restart replaces a unit
// that hung up, on the same memory file.
class Soak {
public:
    explicit Soak(const Options& o) : m_o(o), m_rng(o.seed), m_sim(o.sim) {}
    int Run();

private:
    bool StartUnit(bool first);
    bool Restart();
    void Tick();
    bool WaitReady(double deadline);
    // One run to completion (restarting it after a hang-up); false on a hang.
    bool DoRun(RunKind kind, double deadline);
    // The format is argument 2 and the values start at 3, because the implicit this counts as
    // argument 1.
    void Note(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void AccountFaults();
    // Polling, with no reply awaited.
    bool AtPoll() const {
        return m_rig.seq.State() == SequencerState::Poll && !m_rig.shared.Exchange().AwaitingReply();
    }

    // Held by reference, so the options must outlive the Soak.
    const Options& m_o;
    std::mt19937 m_rng;
    SimProcess m_sim;
    LinkRig m_rig;
    TickClock m_clock;
    std::string m_memoryFile;

    long m_ticks = 0;
    long m_runsDone[3] = {0, 0, 0};
    long m_mismatches = 0;
    // Counts every run for which DoRun returned false; besides a missed deadline that can be a
    // failed restart or dump.
    long m_hangs = 0;
    long m_restarts = 0;
    long m_retries = 0;
    long m_unconfirmedZeros = 0;
    long m_faultsBefore = 0;   // faults of unit processes that have ended
    long m_faultsCurrent = 0;  // of the running one, as last dumped
    long m_offlines = 0;
    long m_hangupsInjected = 0;
    long m_givenUp = 0;          // runs the sequencer gave up after too many restarts (asked again)
    bool m_lastGivenUp = false;  // the last step gave its run up
};

void Soak::Note(const char* fmt, ...) {
    if (m_o.quiet) return;
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

// The unit counts its own faults, so this has to run before the process ends, or those since the
// last dump are lost. If the dump fails, the previous figure stays.
void Soak::AccountFaults() {
    SimDump d;
    if (m_sim.Running() && m_sim.Dump(&d, 1000)) m_faultsCurrent = d.faults;
}

// Only the first start asks for factory contents. Later ones pass just the memory file, so that a
// restart does not reset the unit.
bool Soak::StartUnit(bool first) {
    std::vector<std::string> args = {"--memory", m_memoryFile};
    if (first) args.push_back("--factory");
    if (!m_sim.Start(args)) return false;
    // The ended process's faults move into the total before the new one counts from zero: 12
    // before a restart and 5 after it add up to 17 in the summary.
    m_faultsBefore += m_faultsCurrent;
    m_faultsCurrent = 0;
    // Each restart gets another fault sequence that can still be repeated: seed 1 gives 7919 for
    // the first process and 7920 after one restart. Unsigned arithmetic lets a large seed wrap
    // harmlessly.
    const unsigned faultSeed = m_o.seed * 7919u + static_cast<unsigned>(m_restarts);
    char cmd[64];
    std::snprintf(cmd, sizeof cmd, "random %.4f %u", m_o.share, faultSeed);
    if (!m_sim.Command(cmd, "ok random")) return false;
    m_rig.opener.SetPath(m_sim.DevicePath());
    // Twenty tries with 50 ms after each failure allow about one second for the connection.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (m_rig.seq.Connect(ComNumber(1))) return true;
        usleep(50'000);
    }
    std::fprintf(stderr, "cannot connect to %s: %s\n", m_sim.DevicePath().c_str(), m_rig.link.LastError().c_str());
    return false;
}

// The order matters: the faults are read while the old process may still answer, and m_restarts
// goes up before StartUnit, which derives the fault seed from it. The clock restarts last, so the
// time spent here is not taken for ticks.
bool Soak::Restart() {
    AccountFaults();
    m_sim.Stop();
    ++m_restarts;
    m_rig.host.reconnectWanted = false;
    if (!StartUnit(false)) return false;
    m_clock.Restart();
    return true;
}

void Soak::Tick() {
    m_clock.Wait();
    // A copy is needed because the step can change the status. Comparing the two counts only the
    // change to offline, so a link that stays offline for 300 ticks counts once.
    const std::string before = m_rig.state.status;
    // Overwritten on every tick, so a caller has to look at it before the next one.
    m_lastGivenUp = m_rig.Step().runGivenUp != ::RunKind::None;
    if (m_rig.state.status == TEXT_OFFLINE && before != TEXT_OFFLINE) ++m_offlines;
    m_sim.Pump();
    ++m_ticks;
}

// Ready means open, idle at polling, no request pending, unit data present and status online. A
// wanted reconnect is served here too. False means the deadline passed or the restart failed.
bool Soak::WaitReady(double deadline) {
    while (NowMs() < deadline) {
        if (m_rig.host.reconnectWanted && !Restart()) return false;
        if (m_rig.link.IsOpen() && AtPoll() && m_rig.schedule.request == LinkRequest::None &&
            UnitReady(m_rig.unitCopy) && m_rig.state.status == TEXT_ONLINE)
            return true;
        Tick();
    }
    return false;
}

// The record is drawn once, before the attempts, so a repeated write sends the same data and is
// checked against the same image. The deadline covers all attempts together, not each one.
bool Soak::DoRun(RunKind kind, double deadline) {
    CalParams record = RandomRecord(m_rng);
    DeviceImage expected{};
    PackImage(record, expected);
    const double start = NowMs();
    for (int attempt = 1;; ++attempt) {
        if (!WaitReady(deadline)) return false;
        uint16_t expectedZero = 0;
        if (kind == RunKind::Read) {
            if (RequestRead(m_rig.schedule, m_rig.unitCopy) != RequestResult::Requested) continue;
        } else if (kind == RunKind::Write) {
            if (RequestWrite(m_rig.schedule, m_rig.unitCopy, record) != RequestResult::Requested) continue;
        } else {
            // The expected offset builds on what the unit holds now. It is read again on each
            // attempt, because an interrupted one may already have changed it.
            SimDump before;
            if (!m_sim.Dump(&before)) return false;
            // A stored 0xFFFF counts as offset 0, so the sum does not start from 65535.
            const uint16_t old = before.zeroOffset == 0xFFFF ? 0 : before.zeroOffset;
            const uint16_t shift = static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 3599)(m_rng));
            m_rig.zero.shift = shift;
            expectedZero = AngleSum(shift, old);
            // Set after the shift, so that both are in place when the next step sees the request.
            m_rig.schedule.request = LinkRequest::ReadZero;
        }
        // Perhaps the unit hangs up somewhere in this attempt.
        const int span = kind == RunKind::Write ? 760 : kind == RunKind::Read ? 220 : 90;
        // The tick count never goes negative, so -1 means no hang-up. Only the first attempt can
        // draw one: at tick 5000 a draw of 300 hangs the unit up once the count reaches 5300,
        // unless the run finishes sooner.
        long hangAt = -1;
        if (attempt == 1 && std::uniform_real_distribution<double>(0, 1)(m_rng) < m_o.hangups)
            hangAt = m_ticks + std::uniform_int_distribution<int>(1, span)(m_rng);

        const long loadsBefore = m_rig.host.formLoads;
        bool sawZeroWrite = false;
        bool interrupted = false;
        bool done = false;
        bool confirmed = true;
        while (!done && !interrupted) {
            if (NowMs() > deadline) return false;
            // Equality is enough because each pass of this loop adds exactly one tick. The faults
            // are read first, while the unit is still connected.
            if (m_ticks == hangAt) {
                AccountFaults();
                m_sim.HangUpAndWait();
                ++m_hangupsInjected;
                Note("   unit hung up at state %d\n", static_cast<int>(m_rig.seq.State()));
            }
            Tick();
            if (m_rig.host.reconnectWanted) {
                if (!Restart()) return false;
                interrupted = true;
                break;
            }
            if (m_lastGivenUp) {
                // Its request is cleared: ask again, as a technician would.
                ++m_givenUp;
                Note("   %s given up after %d restarts\n", KindName(kind), m_rig.seq.Options().maxRestarts);
                interrupted = true;
                break;
            }
            const SequencerState s = m_rig.seq.State();
            if (kind == RunKind::Zero) {
                // The link is also at polling before the request is taken up, so returning to
                // polling counts as the end only once the write state has been seen.
                if (s == SequencerState::WriteZero) sawZeroWrite = true;
                if (sawZeroWrite && AtPoll()) {
                    done = true;
                    confirmed = m_rig.state.status != TEXT_OFFLINE;
                }
            } else if (m_rig.host.formLoads != loadsBefore && AtPoll() && m_rig.schedule.request == LinkRequest::None) {
                // A form load alone is not enough: the link must also be back at polling with no
                // reply awaited and the request cleared, so that the dump is taken between
                // transfers.
                done = true;
            }
        }
        if (interrupted) {
            // Runs given up are already counted in m_givenUp, so this counter is left for those
            // broken off by a reconnect.
            if (!m_lastGivenUp) ++m_retries;
            continue;  // the reconnect or the give-up dropped the request: ask again
        }

        SimDump now;
        if (!m_sim.Dump(&now)) {
            std::fprintf(stderr, "no dump from the unit\n");
            return false;
        }
        m_faultsCurrent = now.faults;
        bool ok = true;
        std::string why;
        if (kind == RunKind::Write) {
            // The first 32 bytes lie before the transferred pages and are not compared. The 32
            // equals FIRST_PAGE * PAGE_SIZE in PageDiff and must follow it if that changes.
            ok = std::memcmp(expected.data() + 32, now.memory.data() + 32, IMAGE_SIZE - 32) == 0;
            if (!ok) why = "unit memory != packed record:" + PageDiff(expected.data(), now.memory.data());
        } else if (kind == RunKind::Read) {
            CalParams unitRecord{};
            DeviceImage unitImage{};
            std::copy(now.memory.begin(), now.memory.end(), unitImage.begin());
            UnpackImage(unitImage, unitRecord);
            // Checks three things against the unit: the raw bytes, the working record and the
            // record in the unit copy. If only a decoded record differs, the message shows no byte
            // differences after the colon.
            ok = std::memcmp(m_rig.unitCopy.image.data() + 32, now.memory.data() + 32, IMAGE_SIZE - 32) == 0 &&
                 SameParams(m_rig.working, unitRecord) && SameParams(m_rig.unitCopy.params, unitRecord);
            if (!ok) why = "record read != unit memory:" + PageDiff(now.memory.data(), m_rig.unitCopy.image.data());
        } else {
            // An unconfirmed write is counted but still judged by the offset in the unit: if the
            // value arrived and only the confirmation was lost, the run passes.
            if (!confirmed) ++m_unconfirmedZeros;
            ok = now.zeroOffset == expectedZero;
            if (!ok) {
                why = "zero offset " + std::to_string(now.zeroOffset) + " != expected " + std::to_string(expectedZero) +
                      (confirmed ? "" : " (write not confirmed)");
            }
        }
        // Runs with a mismatch count as done as well; those that return false do not.
        ++m_runsDone[static_cast<int>(kind)];
        if (!ok) {
            ++m_mismatches;
            std::printf("MISMATCH in %s run: %s\n", KindName(kind), why.c_str());
        }
        Note("%-5s ok=%s  %.1f s, %d attempt(s)%s\n", KindName(kind), ok ? "yes" : "NO", (NowMs() - start) / 1000.0,
             attempt, kind == RunKind::Zero && !confirmed ? ", write not confirmed" : "");
        return true;
    }
}

int Soak::Run() {
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char dir[] = "/tmp/vornel-soak-XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("mkdtemp");
        return 2;
    }
    m_memoryFile = std::string(dir) + "/unit.mem";
    const double begin = NowMs();
    int rc = 0;
    // A failed start does not return at once: the loop below is skipped through rc, while the
    // clean-up and the summary still run.
    if (!StartUnit(true)) {
        std::fprintf(stderr, "vornel-sim (%s) did not start\n", m_o.sim.c_str());
        rc = 2;
    }
    std::vector<RunKind> runs;
    runs.insert(runs.end(), static_cast<size_t>(m_o.reads), RunKind::Read);
    runs.insert(runs.end(), static_cast<size_t>(m_o.writes), RunKind::Write);
    runs.insert(runs.end(), static_cast<size_t>(m_o.zeros), RunKind::Zero);
    // Uses the same generator as the records, so the seed fixes the order as well, given the same
    // standard library.
    std::shuffle(runs.begin(), runs.end(), m_rng);
    m_clock.Restart();
    for (size_t i = 0; rc == 0 && i < runs.size(); ++i) {
        // Each run gets its own deadline, counted from its start: 300 s become 300000 ms. The
        // first run that fails to finish ends the soak, and the rest are not tried.
        if (!DoRun(runs[i], NowMs() + m_o.runDeadlineS * 1000.0)) {
            ++m_hangs;
            std::printf("HANG: %s run %zu did not finish within %.0f s (state %d, status \"%s\")\n", KindName(runs[i]),
                        i + 1, m_o.runDeadlineS, static_cast<int>(m_rig.seq.State()), m_rig.state.status.c_str());
            break;
        }
    }
    // Fetches the last fault count for the summary, which is only possible before the unit is
    // stopped.
    AccountFaults();
    m_sim.Stop();
    unlink(m_memoryFile.c_str());
    // The .tmp file may not exist, and a failed unlink is ignored. Both files have to go first
    // because rmdir removes only an empty folder.
    unlink((m_memoryFile + ".tmp").c_str());
    rmdir(dir);

    std::printf("soak: share %.3f, hang-up chance %.2f, seed %u, %.1f s, %ld ticks\n", m_o.share, m_o.hangups, m_o.seed,
                (NowMs() - begin) / 1000.0, m_ticks);
    std::printf("  runs done        %ld read, %ld write, %ld zero (of %d, %d, %d)\n", m_runsDone[0], m_runsDone[1],
                m_runsDone[2], m_o.reads, m_o.writes, m_o.zeros);
    std::printf("  faults injected  %ld spoiled replies, %ld hang-ups\n", m_faultsBefore + m_faultsCurrent,
                m_hangupsInjected);
    std::printf("  link went offline %ld times; %ld runs asked again after a reconnect\n", m_offlines, m_retries);
    std::printf("  restarts         %ld\n", m_restarts);
    std::printf("  given up         %ld runs restarted too often in a row, asked again\n", m_givenUp);
    std::printf("  zero writes      %ld not confirmed by the unit (not repeated by design)\n", m_unconfirmedZeros);
    std::printf("  mismatches       %ld\n", m_mismatches);
    std::printf("  hangs            %ld\n", m_hangs);
    if (rc != 0) return rc;
    // Only mismatches and hangs fail the soak, with 1. Offline spells, repeated runs, give-ups and
    // unconfirmed zero writes are reported without changing the result; a set-up failure gives 2.
    return m_mismatches == 0 && m_hangs == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, &o)) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // Line buffering makes each finished line appear at once even when the output goes to a file
    // or pipe. It has to be set before anything is written to stdout.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    Soak soak(o);
    return soak.Run();
}
