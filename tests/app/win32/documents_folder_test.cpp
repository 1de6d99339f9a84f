// A start from the Start-menu shortcut (--menu) works in "Vornel" in the
// user's Documents folder as Windows names it (it may be moved or redirected).

#include <gtest/gtest.h>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/WorkFolder.h"

namespace {

QString KnownDocumentsFolder() {
    PWSTR path = nullptr;
    QString folder;
    if (SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path) == S_OK)
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    // The caller has to free the path even when the call failed; a null pointer is allowed here.
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

TEST(DocumentsFolder, IsVornelInTheDocumentsFolderWindowsNames) {
    const QString documents = KnownDocumentsFolder();
    ASSERT_FALSE(documents.isEmpty());
    EXPECT_EQ(MenuWorkFolder(), documents + QStringLiteral("/Vornel"));
}

TEST(DocumentsFolder, IsCreatedAndEnteredAndTheSettingsFileLandsThere) {
    const QString start = QDir::currentPath();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // Neither folder level exists yet, so EnterWorkFolder has to create both, and the name holds a
    // space.
    const QString folder = scratch.filePath(QStringLiteral("My Documents/Vornel"));
    QString error;
    ASSERT_TRUE(EnterWorkFolder(folder, &error)) << error.toStdString();
    EXPECT_EQ(QDir::currentPath(), folder);
    QFile settings(QStringLiteral("vornel.ini"));
    EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.close();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/vornel.ini")));
    // Goes back before scratch is destroyed, because Windows does not remove a folder that is a
    // process's current one.
    ASSERT_TRUE(QDir::setCurrent(start));
}
