#pragma once
// The About box: the program's icon, title and version, and an OK button.

#include <QDialog>
#include <QString>

#include "ui/DialogIds.h"

inline constexpr char ABOUT_CAPTION[] = "About Vornel Calibration SW";

// "Version " and the program's version.
QString AboutVersionText();

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};
