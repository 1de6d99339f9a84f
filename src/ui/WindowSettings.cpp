/*
 * Moves the port number and the chosen reference IDs between the program and its settings file
 * through IniFile. Load has to run before Save: it decides whether the file may be replaced and
 * fills in the IDs that Save writes back. Save starts from an emptied file, so sections of other
 * origin are dropped.
 */
#include "ui/WindowSettings.h"

#include "files/IniFile.h"
#include "files/ReferenceRegister.h"
#include "ui/FileErrorText.h"

ComNumber WindowSettings::Load(QString* error) {
    IniFile settings;
    settings.SetPath(m_path);
    const bool loaded = settings.Load();
    int32_t number = 0;
    // A missing or unreadable number gives the default port; the range is not checked, so 20
    // passes unchanged.
    const ComNumber port = settings.GetIntValue(SETTINGS_SECTION, SETTINGS_KEY, number) ? ComNumber(number)
                                                                                        : ComNumber();
    m_checkReferences = SplitReferenceIds(settings.GetValue(SETTINGS_CHECK_SECTION, SETTINGS_REFERENCES_KEY));
    settings.Flush();
    // No file is the first run. Anything else that cannot be read is left as it is.
    m_keepFile = !loaded && !settings.FileMissing();
    if (m_keepFile)
        *error = FileErrorText("The COM port setting could not be read from", QString::fromStdString(m_path),
                               settings.LastError()) +
                 QStringLiteral("\nCOM1 is used, and the setting is not saved there.");
    return port;
}

bool WindowSettings::Save(ComNumber port, QString* error) {
    // Cleared first, so that each early return leaves Saved() false even after an earlier success.
    m_saved = false;
    if (m_keepFile) return false;  // the user was told at start
    const QString path = QString::fromStdString(m_path);
    IniFile settings;
    settings.SetPath(m_path);
    if (!settings.EmptyFile()) {
        *error = FileErrorText("The COM port setting could not be saved to", path, settings.LastError());
        return false;
    }
    // From here on the file is built anew, the port's section first.
    settings.AddSection(SETTINGS_SECTION);
    settings.SetIntValue(SETTINGS_SECTION, SETTINGS_KEY, port.Value());
    // Without standards chosen the file is the one it always was.
    if (!m_checkReferences.empty()) {
        settings.AddSection(SETTINGS_CHECK_SECTION);
        settings.SetValue(SETTINGS_CHECK_SECTION, SETTINGS_REFERENCES_KEY, JoinReferenceIds(m_checkReferences));
    }
    if (!settings.Flush()) {
        *error = FileErrorText("The COM port setting could not be saved to", path, settings.LastError());
        return false;
    }
    m_saved = true;
    return true;
}
