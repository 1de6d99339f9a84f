#pragma once
// The local time zone (TZ) set for one scope and put back as it was. The C
// library reads TZ in tzset(), not at each conversion, so both ends call it.
// POSIX only (through ScopedEnv).

#include <time.h>

#include "support/ScopedEnv.h"

class ScopedZone {
public:
    explicit ScopedZone(const char* zone) : m_env("TZ", zone) { tzset(); }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    // Destroyed after m_env, so the zone is read again once TZ is back.
    struct ReadZoneAtEnd {
        ~ReadZoneAtEnd() { tzset(); }
    } m_readAtEnd;
    ScopedEnv m_env;
};
