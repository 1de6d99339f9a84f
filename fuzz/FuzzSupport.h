#pragma once
// Shared pieces of the fuzz targets: a serial port that hands out the input's
// bytes tick by tick, a scratch file for the file loaders, and the cheap checks.
//
// Tick stream (what the port delivers): one length byte per tick, then that
// many bytes, which arrive on that tick. Length 0xFF means the line hangs up.
// A stream that ends early simply stops delivering.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "link/SerialPort.h"

constexpr uint8_t TICK_HANGUP = 0xFF;

// Stops the fuzzer with a message libFuzzer keeps next to the crash input.
#define FUZZ_CHECK(cond, what)                                                 \
    do {                                                                       \
        if (!(cond)) {                                                         \
            std::fprintf(stderr, "invariant broken: %s (%s)\n", what, #cond); \
            std::abort();                                                      \
        }                                                                      \
    } while (0)

class TickStream {
public:
    TickStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_pos >= m_size; }
    // The bytes arriving on the next tick; sets hangUp when the line drops.
    std::string Next(bool* hangUp) {
        *hangUp = false;
        if (AtEnd()) return {};
        const uint8_t len = m_data[m_pos++];
        if (len == TICK_HANGUP) {
            *hangUp = true;
            return {};
        }
        const size_t take = std::min<size_t>(len, m_size - m_pos);
        std::string piece(reinterpret_cast<const char*>(m_data + m_pos), take);
        m_pos += take;
        return piece;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// The unit's side as the fuzz input plays it. Read gives what has arrived so
// far; Write keeps what the link sent (capped) for the frame check.
class StreamPort : public SerialPort {
public:
    explicit StreamPort(TickStream& stream) : m_stream(stream) {}
    // One tick passes: the next piece arrives (or the line drops).
    void Tick() {
        bool hangUp = false;
        m_arrived += m_stream.Next(&hangUp);
        if (hangUp) m_gone = true;
    }
    int Read(uint8_t* buffer, int max) override {
        if (m_gone) return -1;
        const int n = std::min<int>(max, static_cast<int>(m_arrived.size()));
        std::memcpy(buffer, m_arrived.data(), static_cast<size_t>(n));
        m_arrived.erase(0, static_cast<size_t>(n));
        return n;
    }
    int Write(const uint8_t* data, int length) override {
        if (m_gone) return -1;
        if (m_written.size() < 4096) m_written.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        return length;
    }
    bool IsUsable() const override { return !m_gone; }
    const std::string& Written() const { return m_written; }

private:
    TickStream& m_stream;
    std::string m_arrived;
    std::string m_written;
    bool m_gone = false;
};

// Every Open gives a new port on the same stream. The opener keeps the ports
// alive, so the fuzz loop can still look at one the link has let go of.
class StreamOpener : public PortOpener {
public:
    explicit StreamOpener(TickStream& stream) : m_stream(stream) {}
    std::unique_ptr<SerialPort> Open(ComNumber, std::string*) override {
        m_ports.push_back(std::make_shared<StreamPort>(m_stream));
        return std::make_unique<Handle>(m_ports.back());
    }
    StreamPort* Current() const { return m_ports.empty() ? nullptr : m_ports.back().get(); }
    int Opens() const { return static_cast<int>(m_ports.size()); }

private:
    class Handle : public SerialPort {
    public:
        explicit Handle(std::shared_ptr<StreamPort> port) : m_port(std::move(port)) {}
        int Read(uint8_t* buffer, int max) override { return m_port->Read(buffer, max); }
        int Write(const uint8_t* data, int length) override { return m_port->Write(data, length); }
        bool IsUsable() const override { return m_port->IsUsable(); }

    private:
        std::shared_ptr<StreamPort> m_port;
    };

    TickStream& m_stream;
    std::vector<std::shared_ptr<StreamPort>> m_ports;
};

// A scratch file that each input overwrites; removed when the process ends.
class ScratchFile {
public:
    explicit ScratchFile(const char* suffix) {
        // Memory-backed when there is one: each input is written and read again.
        std::string name = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        name += "/vornel-fuzz-XXXXXX";
        std::vector<char> templ(name.begin(), name.end());
        templ.push_back('\0');
        const int fd = mkstemp(templ.data());
        FUZZ_CHECK(fd >= 0, "scratch file");
        close(fd);
        unlink(templ.data());
        m_path = std::string(templ.data()) + suffix;
    }
    ~ScratchFile() { unlink(m_path.c_str()); }
    const std::string& Path() const { return m_path; }
    void Write(const uint8_t* data, size_t size) const {
        FILE* f = std::fopen(m_path.c_str(), "wb");
        FUZZ_CHECK(f != nullptr, "scratch file open");
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

private:
    std::string m_path;
};

// Numbers shown to the user must never come out as "inf" or "nan".
inline bool HasInfOrNan(const std::string& text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("inf") != std::string::npos || lower.find("nan") != std::string::npos;
}

// The receive buffer keeps its terminating zero within its 256 characters.
inline bool Terminated(const char* buffer, size_t size) { return std::memchr(buffer, 0, size) != nullptr; }
