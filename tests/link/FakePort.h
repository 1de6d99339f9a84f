#pragma once
// A scripted line for channel tests: bytes the far end "sent" wait in a queue,
// bytes the link writes are recorded, and the line can be pulled.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "link/SerialPort.h"

struct FakeLine {
    std::deque<uint8_t> incoming;
    std::string written;
    std::vector<int> writeSizes;  // length of each Write call
    std::vector<int> readSizes;   // `max` of each Read call
    bool usable = true;
    bool readFails = false;
    bool writeFails = false;

    void Send(const std::string& text) { incoming.insert(incoming.end(), text.begin(), text.end()); }
};

class FakePort : public SerialPort {
public:
    explicit FakePort(FakeLine& line) : m_line(line) {}
    int Read(uint8_t* buffer, int max) override {
        m_line.readSizes.push_back(max);
        if (m_line.readFails) return -1;
        int n = std::min<int>(max, static_cast<int>(m_line.incoming.size()));
        for (int i = 0; i < n; ++i) {
            buffer[i] = m_line.incoming.front();
            m_line.incoming.pop_front();
        }
        return n;
    }
    int Write(const uint8_t* data, int length) override {
        if (m_line.writeFails) return -1;
        m_line.written.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        m_line.writeSizes.push_back(length);
        return length;
    }
    bool IsUsable() const override { return m_line.usable; }

private:
    FakeLine& m_line;
};

class FakeOpener : public PortOpener {
public:
    FakeLine line;
    bool available = true;
    std::optional<ComNumber> lastNumber;
    int opens = 0;
    std::unique_ptr<SerialPort> Open(ComNumber number, std::string* error) override {
        lastNumber = number;
        if (!available) {
            if (error) *error = number.Name() + " is busy";
            return nullptr;
        }
        ++opens;
        return std::make_unique<FakePort>(line);
    }
};
