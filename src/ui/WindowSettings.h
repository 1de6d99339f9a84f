#pragma once
// The main window's settings file ("vornel.ini" in the working folder): the COM
// port it was on, read at start and written whole at exit. What stands under that
// name and cannot be read as a settings file (a device, a FIFO, a folder, a file
// far too large) is not ours to replace: it is left alone.

#include <QString>
#include <string>

#include "model/ComNumber.h"

inline constexpr char SETTINGS_FILE[] = "vornel.ini";
inline constexpr char SETTINGS_SECTION[] = "COM SETTINGS";
inline constexpr char SETTINGS_KEY[] = "COM PORT";

class WindowSettings {
public:
    explicit WindowSettings(std::string path) : m_path(std::move(path)) {}

    // The COM port the file keeps; COM1 without one. A name that holds something
    // unreadable gives COM1, the message in `error`, and is not written by Save.
    ComNumber Load(QString* error);
    // Replaces the file with one that keeps `port`. False with the message in
    // `error` on failure, and silently when the file is left alone.
    bool Save(ComNumber port, QString* error);
    // The last Save wrote the file.
    bool Saved() const { return m_saved; }

private:
    std::string m_path;
    bool m_keepFile = false;
    bool m_saved = false;
};
