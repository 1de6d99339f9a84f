#pragma once
// The Prompter of the running program: QMessageBox and QFileDialog.

#include <QStringList>

#include "ui/Prompter.h"

// "Calibration files (*.cal)|*.cal|All files (*.*)|*.*||" becomes the Qt filter list
// "Calibration files (*.cal)", "All files (*)": each description keeps its text and
// shows the pattern of its pair; "*.*" means every file.
QStringList QtFilterList(const QString& pipeFilter);

class QtPrompter : public Prompter {
public:
    PromptAnswer Message(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon,
                         PromptButtons buttons, PromptAnswer defaultButton) override;
    std::optional<QString> SaveFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> OpenFile(QWidget* parent, const FileDialogRequest& request) override;
};
