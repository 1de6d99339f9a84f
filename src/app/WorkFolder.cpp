/*
 * Finds the folder for a menu start and moves the process into it; main makes a relative picture
 * name absolute before the move, because afterwards it would mean another place.
 */
#include "app/WorkFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString MenuWorkFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).absoluteFilePath(QString::fromLatin1(MENU_WORK_FOLDER_NAME));
}

bool EnterWorkFolder(const QString& folder, QString* error) {
    const QFileInfo info(folder);
    // Caught before mkpath, so that the message names the real cause.
    if (info.exists() && !info.isDir()) {
        *error = folder + QStringLiteral(" exists and is not a folder");
        return false;
    }
    if (!info.exists() && !QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create ") + folder;
        return false;
    }
    if (!QDir::setCurrent(folder)) {
        *error = QStringLiteral("cannot enter ") + folder;
        return false;
    }
    return true;
}
