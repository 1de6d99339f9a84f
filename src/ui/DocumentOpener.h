#pragma once
// Opens a written document (the report) in the program the desktop associates
// with it. Behind an interface so that tests never launch a viewer.

#include <QString>

class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    // False when the desktop found no program to open it (the file is written
    // either way; the window says so in its bar).
    virtual bool Open(const QString& path) = 0;
};

// The desktop's own opener. The path is handed over as a file URL, never as
// part of a command line.
class DesktopOpener : public DocumentOpener {
public:
    bool Open(const QString& path) override;
};
