#pragma once
// The About box: the program's icon, title and version, and an OK button.

#include <QDialog>

inline constexpr char ABOUT_CAPTION[] = "About Vornel Calibration SW";
inline constexpr char ABOUT_TITLE[] = "Vornel Calibration Software";
inline constexpr char ABOUT_VERSION[] = "Version 0.2.0";

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
