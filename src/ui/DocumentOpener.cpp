/*
 * Hands a local file to the desktop through Qt's URL opener.
 */
#include "ui/DocumentOpener.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopOpener::Open(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
