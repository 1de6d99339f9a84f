/*
 * Finds the history server's connection string in the environment or, when the variable is unset
 * or empty, in the settings file under the state folder. ReadHistoryServerSetting picks the
 * source, has ValueIn cut the value out of the file's text, and passes it to DescribeConnection
 * for a name fit for messages and word of a password. That word and the source then decide whether
 * the setting is refused. The `set` flag is raised last, once every check has passed.
 */
#include "files/PlantSettings.h"

#include <cstdlib>
#include <sstream>

#include "files/FileAccess.h"
#include "files/PlantDatabase.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Carriage returns go too, so a file with Windows line ends gives the same values. Text of blanks
// alone becomes "".
std::string Trim(const std::string& text) {
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos) return {};
    const std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

// The value of `history-server` in the file's text; "" when it has none.
std::string ValueIn(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    std::string value;
    while (std::getline(lines, line)) {
        const std::string t = Trim(line);
        // Section headings are skipped like comments, so the key counts under whatever section it
        // stands.
        if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[') continue;
        // Only the first '=' divides key from value, since a connection string has its own:
        // "history-server = host=db dbname=plant" gives "host=db dbname=plant".
        const std::size_t eq = t.find('=');
        if (eq == std::string::npos || Trim(t.substr(0, eq)) != HISTORY_SERVER_KEY) continue;
        // The search goes on to the end of the text, so the last of several such lines wins, even
        // when its value is empty.
        value = Trim(t.substr(eq + 1));
    }
    return value;
}

}  // namespace

std::string PlantSettingsPath(const std::string& stateFolder) { return stateFolder + "/settings.ini"; }

bool OthersMayRead(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    struct stat s {};
    // Any permission bit of group or others counts, not reading alone: mode 0640 leaves 040 and
    // gives true, 0600 leaves 0 and gives false. A file that stat cannot reach gives false.
    return ::stat(path.c_str(), &s) == 0 && (s.st_mode & (S_IRWXG | S_IRWXO)) != 0;
#endif
}

SettingOutcome ReadHistoryServerSetting(const std::string& stateFolder, HistoryServerSetting& setting,
                                        std::string* error) {
    setting = {};
    const char* variable = std::getenv(HISTORY_SERVER_VARIABLE);
    if (variable != nullptr && *variable != '\0') {
        setting.conninfo = variable;
        setting.from = HISTORY_SERVER_VARIABLE;
    } else if (!stateFolder.empty()) {
        const std::string path = PlantSettingsPath(stateFolder);
        std::string text;
        std::string readError;
        switch (ReadInputFile(path, text, &readError, "settings file")) {
            case ReadOutcome::Missing:
                return SettingOutcome::Ok;
            case ReadOutcome::Failed:
                *error = readError;
                return SettingOutcome::Refused;
            case ReadOutcome::Ok:
                break;
        }
        setting.conninfo = ValueIn(text);
        setting.from = path;
    }
    if (setting.conninfo.empty()) return SettingOutcome::Ok;
    bool hasPassword = false;
    std::string parseError;
    if (!DescribeConnection(setting.conninfo, &setting.name, &hasPassword, &parseError)) {
        // libpq's reason may quote the string, password and all: it is not repeated.
        *error = "the history server setting in " + setting.from + " is no connection string libpq can read";
        return SettingOutcome::Refused;
    }
    if (hasPassword && setting.from == HISTORY_SERVER_VARIABLE) {
        *error = std::string("the history server setting in ") + HISTORY_SERVER_VARIABLE +
                 " holds a password, which the environment would show to every program: keep it in the password "
                 "file (~/.pgpass, or the file PGPASSFILE names), readable only by you";
        return SettingOutcome::Refused;
    }
    if (hasPassword && OthersMayRead(setting.from)) {
        *error = "the settings file " + setting.from +
                 " holds the history server's password and others may read it: make it readable only by you "
                 "(chmod 600), or keep the password in ~/.pgpass";
        return SettingOutcome::Refused;
    }
    setting.set = true;
    return SettingOutcome::Ok;
}
