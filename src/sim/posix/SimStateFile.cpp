/*
 * Turns a unit's memory, zero offset and loop trims into lines of text and back, and moves that
 * text to and from disk. SaveSimState formats the unit, writes a temporary file and renames it
 * into place. LoadSimState reads a bounded amount and hands it to ParseSimState, which gathers
 * everything in locals and changes the unit only after the last check. Failures come back as the
 * return value, with the reason in an error string the caller may omit.
 */
#include "sim/posix/SimStateFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* HEADER = "vornel-sim state 1";
constexpr size_t MAX_FILE_SIZE = 64 * 1024;  // a real state file is under 1 KiB

// Accepts exactly `digits` hex digits of either case, with no sign, prefix or space, and leaves
// `value` alone on failure. Each digit shifts the sum by 16: "0A1f" goes 0, 10, 161, 2591.
bool ParseHexWord(const std::string& text, size_t digits, unsigned long* value) {
    if (text.size() != digits) return false;
    unsigned long v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        v = v * 16 + static_cast<unsigned long>(d);
    }
    *value = v;
    return true;
}

// A null `error` means the caller does not want the reason.
void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

std::string FormatSimState(const SimUnit& unit) {
    std::string out = std::string(HEADER) + "\n";
    char line[64];
    for (int page = 0; page < IMAGE_SIZE / PAGE_SIZE; ++page) {
        // `n` is where the next byte's two digits go. The longest line, "page 15 " and 32 digits,
        // takes 40 characters and a terminator, within the 64 of `line`.
        int n = snprintf(line, sizeof line, "page %d ", page);
        for (int k = 0; k < PAGE_SIZE; ++k)
            n += snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02X",
                          unit.Memory()[static_cast<std::size_t>(page * PAGE_SIZE + k)]);
        out += line;
        out += "\n";
    }
    snprintf(line, sizeof line, "zero %04X\n", unit.ZeroOffset());
    out += line;
    const auto trim = unit.LoopTrim();
    snprintf(line, sizeof line, "trim %04X %04X %04X %04X %04X\n", trim[0], trim[1], trim[2], trim[3], trim[4]);
    out += line;
    return out;
}

bool ParseSimState(const std::string& text, SimUnit& unit, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    DeviceImage memory{};
    bool seenPage[IMAGE_SIZE / PAGE_SIZE] = {};
    bool seenZero = false, seenTrim = false;
    uint16_t zero = 0;
    std::array<uint16_t, 5> trim{};
    auto fail = [&](const std::string& why) {
        SetError(error, "line " + std::to_string(lineNo) + ": " + why);
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // The file is read in binary mode, so lines ending in CR LF still carry the CR here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNo == 1) {
            if (line != HEADER) return fail("not a vornel-sim state file");
            continue;
        }
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string key, a, b, extra;
        words >> key;
        if (key == "page") {
            words >> a >> b;
            if (words >> extra) return fail("trailing text");
            unsigned long page;
            // Checking for one or two plain digits first keeps std::stoul from throwing. "16" gets
            // past this and is stopped by the range check, "007" is stopped here for its length.
            if (a.empty() || a.size() > 2 || a.find_first_not_of("0123456789") != std::string::npos)
                return fail("bad page number");
            page = std::stoul(a);
            if (page >= IMAGE_SIZE / PAGE_SIZE) return fail("bad page number");
            if (seenPage[page]) return fail("page given twice");
            if (b.size() != 2 * PAGE_SIZE) return fail("a page needs 32 hex digits");
            for (int k = 0; k < PAGE_SIZE; ++k) {
                unsigned long v;
                if (!ParseHexWord(b.substr(2 * static_cast<size_t>(k), 2), 2, &v)) return fail("bad hex digit");
                memory[page * PAGE_SIZE + static_cast<unsigned long>(k)] = static_cast<uint8_t>(v);
            }
            seenPage[page] = true;
        } else if (key == "zero") {
            words >> a;
            unsigned long v;
            if ((words >> extra) || !ParseHexWord(a, 4, &v)) return fail("bad zero offset");
            zero = static_cast<uint16_t>(v);
            seenZero = true;
        } else if (key == "trim") {
            for (auto& t : trim) {
                words >> a;
                unsigned long v;
                if (!ParseHexWord(a, 4, &v)) return fail("bad trim value");
                t = static_cast<uint16_t>(v);
                // Reading past the end of the line leaves the string as it was, so without this a
                // missing value would pass as a copy of the one before it.
                a.clear();
            }
            if (words >> extra) return fail("trailing text");
            seenTrim = true;
        } else {
            return fail("unknown entry '" + key + "'");
        }
    }
    if (lineNo == 0) {
        SetError(error, "empty file");
        return false;
    }
    for (bool seen : seenPage)
        if (!seen) {
            SetError(error, "a page is missing");
            return false;
        }
    if (!seenZero || !seenTrim) {
        SetError(error, "zero offset or trim missing");
        return false;
    }
    // The unit is first touched here, after every return that reports a failure.
    unit.Memory() = memory;
    unit.SetZeroOffset(zero);
    unit.SetLoopTrim(trim);
    return true;
}

StateLoad LoadSimState(SimUnit& unit, const std::string& path, std::string* error) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        // A file that does not exist is an outcome of its own, and `error` is not set for it.
        if (errno == ENOENT) return StateLoad::Missing;
        SetError(error, path + ": " + strerror(errno));
        return StateLoad::Invalid;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        // Stops at most one buffer past the limit, so a huge file is never read whole; the size
        // test below then rejects it.
        if (text.size() > MAX_FILE_SIZE) break;
    }
    // Asked before fclose, after which the stream may no longer be used.
    const bool readError = ferror(f) != 0;
    fclose(f);
    if (readError) {
        SetError(error, path + ": read error");
        return StateLoad::Invalid;
    }
    if (text.size() > MAX_FILE_SIZE) {
        SetError(error, path + ": file too large");
        return StateLoad::Invalid;
    }
    std::string why;
    if (!ParseSimState(text, unit, &why)) {
        SetError(error, path + ": " + why);
        return StateLoad::Invalid;
    }
    return StateLoad::Loaded;
}

bool SaveSimState(const SimUnit& unit, const std::string& path, std::string* error) {
    const std::string text = FormatSimState(unit);
    // Beside the target, so the rename stays within one file system. mkstemp replaces the X's in
    // place, which leaves the real name in `tmp`.
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        SetError(error, path + ": " + strerror(errno));
        return false;
    }
    // mkstemp creates the file readable by its owner only.
    fchmod(fd, 0644);
    size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t w = write(fd, text.data() + done, text.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        // write may take only part of the text; the next round goes on from there.
        done += static_cast<size_t>(w);
    }
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (ok && fsync(fd) != 0) ok = false;
    const int savedErrno = errno;
    if (close(fd) != 0) ok = false;
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        SetError(error, path + ": " + strerror(errno ? errno : savedErrno));
        unlink(tmp.c_str());
        return false;
    }
    return true;
}
