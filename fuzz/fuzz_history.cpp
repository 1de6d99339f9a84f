// The session log's lines as the calibration history takes them in: any bytes
// as a log file, imported into a store, then imported again.

#include <cstdlib>
#include <set>
#include <utility>

#include "FuzzSupport.h"
#include "files/HistoryImport.h"
#include "files/HistoryStore.h"
#include "files/SessionLog.h"

namespace {

// A folder for the log, memory-backed when there is one.
std::string ScratchFolderPath() {
    std::string name = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    name += "/vornel-fuzz-history-XXXXXX";
    // mkdtemp writes the chosen letters over the X's in place, so it needs a writable copy that
    // ends in a zero byte.
    std::vector<char> templ(name.begin(), name.end());
    templ.push_back('\0');
    FUZZ_CHECK(mkdtemp(templ.data()) != nullptr, "scratch folder");
    return templ.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made once per process and shared by all inputs; opening the log with "wb" below cuts off
    // what the previous input left in it.
    static const std::string folder = ScratchFolderPath();
    const std::string logPath = folder + "/" + SessionLogFileName(0);
    FILE* f = std::fopen(logPath.c_str(), "wb");
    FUZZ_CHECK(f != nullptr, "log file open");
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    std::vector<SessionLogEntry> entries;
    std::string error;
    FUZZ_CHECK(ReadSessionLog(folder, entries, nullptr, &error) == SessionLogRead::Ok, "a regular file reads");
    // A set, because a log may repeat an event: two lines with the same station and number are two
    // entries but one key, and the store must then hold one event.
    std::set<std::pair<std::string, std::int64_t>> keys;
    for (const SessionLogEntry& e : entries) {
        FUZZ_CHECK(e.seq > 0, "every event has a number");
        // The station name given here has to match the one the store is built with below, or the
        // keys could not be compared with the stored stations.
        keys.insert({StationOfEntry(e, "here"), e.seq});
    }

    // A new store for each input starts empty, which is why the count added can be compared with
    // everything stored.
    HistoryStore store({1000, "here"});
    FUZZ_CHECK(store.Open(":memory:"), "a store in memory opens");
    HistoryImportCounts counts;
    FUZZ_CHECK(CatchUpFromLog(store, folder, &counts, &error), "the import takes any log");
    std::vector<StoredEvent> stored;
    FUZZ_CHECK(store.AllEvents(stored), "the store reads back");
    FUZZ_CHECK(stored.size() == keys.size(), "one stored event per station and number");
    FUZZ_CHECK(counts.added == static_cast<int>(stored.size()), "the count added is what was stored");
    for (const StoredEvent& s : stored) {
        SessionLogEntry again;
        FUZZ_CHECK(ParseSessionLogLine(s.json, again), "a stored line is an event of the log");
        FUZZ_CHECK(again.text == s.json && again.event == s.kind && again.time == s.time, "stored as read");
        FUZZ_CHECK(keys.count({s.station, s.seq}) == 1, "keyed as the log numbers it");
    }

    // counts still holds the first import's numbers, so this passes after a non-empty import only
    // if the call sets them afresh.
    FUZZ_CHECK(CatchUpFromLog(store, folder, &counts, &error) && counts.added == 0, "a second import adds nothing");
    // Starts at -1 so that a call that never writes the count fails the check.
    int added = -1;
    FUZZ_CHECK(store.Add(entries, 0, &added) && added == 0, "adding the same events again adds nothing");
    return 0;
}
