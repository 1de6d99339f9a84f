#pragma once
// The About box: the program's icon, title and version, and an OK button.

#include <QDialog>
#include <QString>

inline constexpr char ABOUT_CAPTION[] = "About Vornel Calibration SW";
inline constexpr char ABOUT_TITLE[] = "Vornel Calibration Software";

// Control ids (the objectName of each control).
constexpr int ID_ABOUT_OK = 1;
constexpr int ID_ABOUT_ICON = 128;
constexpr int ID_ABOUT_VERSION = 129;

// "Version " and the program's version.
QString AboutVersionText();

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
