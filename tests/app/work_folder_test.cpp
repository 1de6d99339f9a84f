// Where a start from the desktop menu works: the documents folder the desktop
// names for this user, created when missing; and what happens when it cannot be.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "app/WorkFolder.h"

namespace {

// A user of our own: HOME and XDG_CONFIG_HOME point into a scratch folder; the
// environment and the working folder are put back afterwards.
class WorkFolder : public ::testing::Test {
protected:
    QTemporaryDir home;
    QString startFolder = QDir::currentPath();
    std::optional<QByteArray> savedHome = Saved("HOME");
    std::optional<QByteArray> savedConfig = Saved("XDG_CONFIG_HOME");

    WorkFolder() {
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
    }
    ~WorkFolder() override {
        QDir::setCurrent(startFolder);
        Restore("HOME", savedHome);
        Restore("XDG_CONFIG_HOME", savedConfig);
    }

    static std::optional<QByteArray> Saved(const char* name) {
        if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
        return qgetenv(name);
    }
    static void Restore(const char* name, const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    QString InHome(const QString& relative) const { return QDir(home.path()).filePath(relative); }
    static void WriteFile(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(text);
    }
};

TEST_F(WorkFolder, IsVornelInTheDocumentsFolder) { EXPECT_EQ(MenuWorkFolder(), InHome("Documents/Vornel")); }

TEST_F(WorkFolder, FollowsTheDesktopsNameForTheDocumentsFolder) {
    ASSERT_TRUE(QDir().mkpath(InHome("settings")));
    WriteFile(InHome("settings/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    qputenv("XDG_CONFIG_HOME", InHome("settings").toUtf8());
    EXPECT_EQ(MenuWorkFolder(), InHome("Dokumente/Vornel"));
}

TEST_F(WorkFolder, IsCreatedAndEntered) {
    const QString folder = MenuWorkFolder();
    ASSERT_FALSE(QDir(folder).exists());
    QString error;
    ASSERT_TRUE(EnterWorkFolder(folder, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(QDir::currentPath(), folder);
    // The settings file's relative name now lands in that folder.
    WriteFile(QStringLiteral("vornel.ini"), "[COM SETTINGS]\r\nCOM PORT=3\r\n");
    EXPECT_TRUE(QFile::exists(InHome("Documents/Vornel/vornel.ini")));

    // A second start finds it, and what is in it stays.
    ASSERT_TRUE(QDir::setCurrent(startFolder));
    ASSERT_TRUE(EnterWorkFolder(folder, &error)) << error.toStdString();
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_TRUE(QFile::exists(QStringLiteral("vornel.ini")));
}

TEST_F(WorkFolder, ThatCannotBeMadeLeavesTheWorkingFolderAsItWas) {
    WriteFile(InHome("Documents"), "a file, not a folder");
    WriteFile(InHome("plain"), "a file, not a folder");
    const struct {
        QString folder;
        const char* says;
    } cases[] = {
        {InHome("Documents/Vornel"), "cannot create"},
        {InHome("plain"), "is not a folder"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(EnterWorkFolder(c.folder, &error)) << c.folder.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.folder)) << error.toStdString();
        EXPECT_EQ(QDir::currentPath(), startFolder);
    }
}

}  // namespace
