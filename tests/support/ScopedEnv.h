#pragma once
// An environment variable set (or, with nullptr, removed) for one scope, and
// put back as it was when the scope ends, also when a check in it failed.
// On Windows an empty value removes the variable (_putenv_s).

#include <stdlib.h>

#include <cstdlib>
#include <string>

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had) m_old = old;
        Set(value);
    }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv() { Set(m_had ? m_old.c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Another value within the same scope; nullptr removes the variable.
    void Set(const char* value) {
#ifdef _WIN32
        _putenv_s(m_name, value != nullptr ? value : "");
#else
        if (value != nullptr) {
            setenv(m_name, value, 1);
        } else {
            unsetenv(m_name);
        }
#endif
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};
