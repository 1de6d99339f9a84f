#pragma once
// The unit's texts and the model's messages are Latin-1, byte for byte; the
// form's fields take them so and give them back so.

#include <QString>
#include <string>

inline QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromLatin1(const QString& text) { return text.toLatin1().toStdString(); }
