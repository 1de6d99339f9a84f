/*
 * Builds the About box from the shared dialog layout, then fills in what the layout cannot hold:
 * the icon, the version text and the OK button's action.
 */
#include "ui/AboutDialog.h"

#include <QLabel>
#include <QPushButton>

#include "ui/AppIcon.h"
#include "ui/DialogLayouts.h"
#include "ui/DialogUnits.h"
#include "ui/FormBuilder.h"
#include "version/Version.h"

QString AboutVersionText() { return QStringLiteral("Version ") + QString::fromLatin1(VORNEL_VERSION); }

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(ABOUT_CAPTION));
    setWindowIcon(AppIcon());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const DialogUnits du(font());

    const BuiltForm form = BuildForm(AboutDialogLayout(), this, du);
    QLabel* icon = form.As<QLabel>(ID_ABOUT_ICON);
    // The area's width and height in pixels may differ, so the smaller one sets the square icon's
    // size.
    icon->setPixmap(AppIconPixmap(qMin(icon->width(), icon->height())));
    form.As<QLabel>(ID_ABOUT_VERSION)->setText(AboutVersionText());
    auto* ok = form.As<QPushButton>(ID_ABOUT_OK);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(du.X(ABOUT_DLG_SIZE.width), du.Y(ABOUT_DLG_SIZE.height));
    ok->setFocus();
}
