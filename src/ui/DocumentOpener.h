#pragma once
// Opens a written document (the report) in the program the desktop associates
// with it. Behind an interface so that tests never launch a viewer.

#include <QString>

class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    // The result is not reported to the user: the file is written either way.
    virtual bool Open(const QString& path) = 0;
};

// The desktop's own opener. The path is handed over as a file URL, never as
// part of a command line.
class DesktopOpener : public DocumentOpener {
public:
    bool Open(const QString& path) override;
};
