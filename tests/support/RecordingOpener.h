#pragma once
// A DocumentOpener for tests: remembers what it was asked to open, opens nothing.

#include <QStringList>

#include "ui/DocumentOpener.h"

class RecordingOpener : public DocumentOpener {
public:
    QStringList opened;
    bool Open(const QString& path) override {
        opened << path;
        return true;
    }
};
