#pragma once
// The line the main window's bar shows when a command has ended, so that the
// bar never keeps the word of an earlier one ("Written and verified" after a Load).

#include <QString>
#include <cstdint>

// Which document a command wrote and handed to the desktop's viewer.
enum class WrittenDocument { Report, Record };

// How the viewer took a written document.
enum class ViewerOutcome {
    Opened,
    NotFound,  // the desktop found no program to open it
    Stream,    // written to a device or FIFO: there is no file to show
};

QString ReadDoneText(int pages);
// The zero offset before and after the shift, in tenths of a degree.
QString ZeroDoneText(uint16_t oldOffset, uint16_t newOffset);
QString LoadedText(const QString& path);
QString SavedText(const QString& path);
QString DocumentWrittenText(WrittenDocument document, const QString& path, ViewerOutcome viewer);
