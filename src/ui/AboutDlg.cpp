/*
 * Builds the About box control by control, at positions given in dialog units. These are converted
 * to pixels through the dialog's own font, so the box scales with the text.
 */
#include "ui/AboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "ui/AppIcon.h"
#include "ui/DialogUnits.h"
#include "version/Version.h"

QString AboutVersionText() { return QStringLiteral("Version ") + QString::fromLatin1(VORNEL_VERSION); }

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(ABOUT_CAPTION));
    setWindowIcon(AppIcon());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const DialogUnits du(font());

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("128"));
    const QRect iconRect = du.Rect(11, 17, 20, 20);
    // Equal sides in dialog units need not be equal in pixels; the smaller side keeps the square
    // icon inside the rectangle.
    icon->setPixmap(AppIconPixmap(qMin(iconRect.width(), iconRect.height())));
    icon->setGeometry(iconRect);

    auto* title = new QLabel(QString::fromLatin1(ABOUT_TITLE), this);
    du.Place(title, 40, 10, 119, 8);
    auto* version = new QLabel(AboutVersionText(), this);
    du.Place(version, 40, 25, 119, 8);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    du.Place(ok, 178, 7, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(du.X(235), du.Y(55));
    ok->setFocus();
}
