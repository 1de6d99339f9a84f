#pragma once
// A DocumentOpener for tests: remembers what it was asked to open, opens nothing,
// and answers as a desktop with a viewer (or, with `viewerFound` false, without one).

#include <QStringList>

#include "ui/DocumentOpener.h"

class RecordingOpener : public DocumentOpener {
public:
    QStringList opened;
    bool viewerFound = true;
    bool Open(const QString& path) override {
        opened << path;
        return viewerFound;
    }
};
