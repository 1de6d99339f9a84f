#pragma once
// The About box: the program's icon, title and version, and an OK button.

#include <QDialog>
#include <QString>

#include "ui/DialogIds.h"

inline constexpr char ABOUT_CAPTION[] = "About Vornel Calibration SW";

// "Version " and the program's version.
QString AboutVersionText();

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
