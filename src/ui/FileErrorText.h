#pragma once
// The message of a file the window could not read or write.

#include <QString>
#include <string>

// Says what failed, on which file and why: "<what>\n<path>\n<reason>" (no reason line without one).
inline QString FileErrorText(const char* what, const QString& path, const std::string& reason) {
    QString text = QString::fromLatin1(what) + QLatin1Char('\n') + path;
    if (!reason.empty()) text += QLatin1Char('\n') + QString::fromStdString(reason);
    return text;
}
