#include "ui/QtPrompter.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

// Qt separates the patterns of a filter by spaces, so "*.cal;*.*" becomes "*.cal *". The bare "*"
// also matches names without a dot, which "*.*" need not do.
QString QtPattern(QString pattern) {
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    QStringList parts = pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& part : parts) {
        if (part == QLatin1String("*.*")) part = QStringLiteral("*");
    }
    return parts.join(QLatin1Char(' '));
}

QMessageBox::StandardButton ButtonOf(PromptAnswer answer) {
    switch (answer) {
        case PromptAnswer::Yes:
            return QMessageBox::Yes;
        case PromptAnswer::No:
            return QMessageBox::No;
        case PromptAnswer::Cancel:
            return QMessageBox::Cancel;
        case PromptAnswer::Ok:
            break;
    }
    return QMessageBox::Ok;
}

std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.caption, request.initialDir);
    dialog.setAcceptMode(mode);
    // Saving must accept a name that does not exist yet, while opening takes one existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The callers ask their own overwrite question, as the original tool did.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(QtFilterList(request.filter));
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.initialName.isEmpty()) dialog.selectFile(request.initialName);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

}  // namespace

// Texts and patterns alternate between the pipes. "PDF documents (*.pdf)|*.pdf|All files
// (*.*)|*.*||" splits into six parts, the last two empty from the closing pipes; that empty pair
// is skipped, leaving "PDF documents (*.pdf)" and "All files (*)".
QStringList QtFilterList(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString pattern = QtPattern(parts[i + 1]);
        if (description.isEmpty() || pattern.isEmpty()) continue;
        // Drops a bracketed pattern at the end of the description, since the converted one is
        // appended below and would otherwise show twice.
        static const QRegularExpression shownPattern(QStringLiteral("\\s*\\([^)]*\\)\\s*$"));
        description.remove(shownPattern);
        // Both values go into one arg call, so a "%2" inside the description is not taken for a
        // place marker.
        filters << QStringLiteral("%1 (%2)").arg(description, pattern);
    }
    return filters;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& caption, const QString& text,
                                            PromptIcon icon, PromptButtons buttons, PromptAnswer defaultButton) {
    QMessageBox::Icon boxIcon = QMessageBox::Critical;
    switch (icon) {
        case PromptIcon::Error:
            boxIcon = QMessageBox::Critical;
            break;
        case PromptIcon::Warning:
        case PromptIcon::Exclamation:
            boxIcon = QMessageBox::Warning;
            break;
        case PromptIcon::Information:
            boxIcon = QMessageBox::Information;
            break;
        case PromptIcon::Question:
            boxIcon = QMessageBox::Question;
            break;
    }
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
        case PromptButtons::Ok:
            set = QMessageBox::Ok;
            break;
        case PromptButtons::YesNo:
            set = QMessageBox::Yes | QMessageBox::No;
            break;
        case PromptButtons::YesNoCancel:
            set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    auto box = std::make_unique<QMessageBox>(boxIcon, caption, text, set, parent);
    if (set.testFlag(ButtonOf(defaultButton))) {
        box->setDefaultButton(ButtonOf(defaultButton));
        if (icon == PromptIcon::Question) box->setInformativeText(DefaultAnswerNote(defaultButton));
    }
    return box;
}

PromptAnswer QtPrompter::Message(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon,
                                 PromptButtons buttons, PromptAnswer defaultButton) {
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, caption, text, icon, buttons, defaultButton);
    switch (box->exec()) {
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        case QMessageBox::Cancel:
            return PromptAnswer::Cancel;
        default:
            break;
    }
    // A Yes/No box closed by its title bar counts as No; an OK box as OK.
    if (buttons == PromptButtons::Ok) return PromptAnswer::Ok;
    return buttons == PromptButtons::YesNoCancel ? PromptAnswer::Cancel : PromptAnswer::No;
}

std::optional<QString> QtPrompter::SaveFile(QWidget* parent, const FileDialogRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

std::optional<QString> QtPrompter::OpenFile(QWidget* parent, const FileDialogRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}
