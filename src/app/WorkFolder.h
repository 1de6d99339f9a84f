#pragma once
// The working folder of a start from the desktop menu. The window keeps its
// settings file ("vornel.ini") in its working folder and opens its file dialogs
// there; a launcher would otherwise leave it in the root of the home folder
// (or wherever the desktop happens to run), so a menu start moves into a folder
// of the user's own documents. A start from a terminal stays where it is.

#include <QString>

inline constexpr char MENU_WORK_FOLDER_NAME[] = "Vornel";

// The folder "Vornel" in the user's documents folder (the desktop's own name for
// it, e.g. ~/Documents or ~/Dokumente), as an absolute path.
QString MenuWorkFolder();

// Creates `folder` (and its parents) when missing and makes it the process's
// working folder. On failure the working folder is left as it was and `error`
// says why.
bool EnterWorkFolder(const QString& folder, QString* error);
