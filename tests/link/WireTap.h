#pragma once
// A tap on the line: every byte the link writes is kept in the order it went
// out, on top of the port another opener gives (the simulated unit's).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/SerialPort.h"

class WireTapPort : public SerialPort {
public:
    WireTapPort(std::unique_ptr<SerialPort> inner, std::string& written)
        : m_inner(std::move(inner)), m_written(written) {}
    int Read(uint8_t* buffer, int max) override { return m_inner->Read(buffer, max); }
    int Write(const uint8_t* data, int length) override {
        const int n = m_inner->Write(data, length);
        if (n > 0) m_written.append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
        return n;
    }
    bool IsUsable() const override { return m_inner->IsUsable(); }

private:
    std::unique_ptr<SerialPort> m_inner;
    std::string& m_written;
};

class WireTapOpener : public PortOpener {
public:
    explicit WireTapOpener(PortOpener& inner) : m_inner(inner) {}
    std::unique_ptr<SerialPort> Open(ComNumber number, std::string* error) override {
        std::unique_ptr<SerialPort> port = m_inner.Open(number, error);
        if (!port) return nullptr;
        return std::make_unique<WireTapPort>(std::move(port), m_written);
    }
    const std::string& Written() const { return m_written; }

private:
    PortOpener& m_inner;
    std::string m_written;
};

// The bytes on the wire, without the line initialisations, are exactly the
// frames the unit took, one after the other: nothing left half sent between them.
inline bool OnlyWholeFrames(const std::string& wire, const std::vector<std::string>& frames) {
    std::string sent = wire;
    for (size_t at = sent.find("J0280"); at != std::string::npos; at = sent.find("J0280"))
        sent.erase(at, 5);
    std::string whole;
    for (const std::string& frame : frames) whole += frame;
    return sent == whole;
}
