#pragma once
// Where the plant's history server is: the connection string (libpq's, URI or
// key=value) in VORNEL_HISTORY_SERVER, else under `history-server` in the
// settings file <state folder>/settings.ini ("history-server = host=... dbname=...").
// A password belongs in libpq's password file (~/.pgpass, or PGPASSFILE): one
// in the environment is refused, and one in the settings file only when no one
// but its owner can read the file. Messages name the server without it.

#include <string>

inline constexpr char HISTORY_SERVER_VARIABLE[] = "VORNEL_HISTORY_SERVER";
inline constexpr char HISTORY_SERVER_KEY[] = "history-server";

// <folder>/settings.ini
std::string PlantSettingsPath(const std::string& stateFolder);

struct HistoryServerSetting {
    bool set = false;      // a server is named
    std::string conninfo;  // as given: may hold a password, never shown
    std::string name;      // as messages show it (host, port, dbname, user)
    std::string from;      // "VORNEL_HISTORY_SERVER" or the settings file's path
};

enum class SettingOutcome { Ok, Refused };

// The setting in force. Refused with `error` when it holds a password where
// one may not stand, or libpq cannot read it; Ok with `set` false when none is given.
SettingOutcome ReadHistoryServerSetting(const std::string& stateFolder, HistoryServerSetting& setting,
                                        std::string* error);

// Whether anyone but the file's owner may read `path` (always false on Windows,
// whose files are the user's by their folder's permissions).
bool OthersMayRead(const std::string& path);
