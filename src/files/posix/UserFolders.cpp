#include "files/UserFolders.h"

#include <cstdlib>

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::string UserSettingsFolder() {
    // A relative XDG_CONFIG_HOME is ignored, as the XDG folder rules ask; HOME is the fallback.
    const std::string config = Variable("XDG_CONFIG_HOME");
    if (!config.empty() && config[0] == '/') return config + "/vornel";
    const std::string home = Variable("HOME");
    if (!home.empty() && home[0] == '/') return home + "/.config/vornel";
    return "";
}

std::string UserStateFolder() {
    // As for the settings: a relative XDG_STATE_HOME is ignored.
    const std::string state = Variable("XDG_STATE_HOME");
    if (!state.empty() && state[0] == '/') return state + "/vornel";
    const std::string home = Variable("HOME");
    if (!home.empty() && home[0] == '/') return home + "/.local/state/vornel";
    return "";
}
