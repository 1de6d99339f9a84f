#pragma once
// The main window's settings file ("vornel.ini" in the working folder): the COM
// port it was on, and the reference standards the last check was taken with
// (a section of their own, written only once standards were chosen), read at
// start and written whole at exit. What stands under that
// name and cannot be read as a settings file (a device, a FIFO, a folder, a file
// far too large) is not ours to replace: it is left alone.

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "model/unit/ComNumber.h"

inline constexpr char SETTINGS_FILE[] = "vornel.ini";
inline constexpr char SETTINGS_SECTION[] = "COM SETTINGS";
inline constexpr char SETTINGS_KEY[] = "COM PORT";
inline constexpr char SETTINGS_CHECK_SECTION[] = "CHECK";
inline constexpr char SETTINGS_REFERENCES_KEY[] = "REFERENCES";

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
    // The IDs of the reference standards the check dialog opens with (as Load
    // read them), kept by Save.
    const std::vector<std::string>& CheckReferences() const { return m_checkReferences; }
    void SetCheckReferences(std::vector<std::string> ids) { m_checkReferences = std::move(ids); }

private:
    std::string m_path;
    bool m_keepFile = false;
    bool m_saved = false;
    std::vector<std::string> m_checkReferences;
};
