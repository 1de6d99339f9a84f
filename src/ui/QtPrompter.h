#pragma once
// The Prompter of the running program: QMessageBox and QFileDialog.

#include <QStringList>
#include <memory>

#include "ui/Prompter.h"

class QMessageBox;

// "Calibration files (*.cal)|*.cal|All files (*.*)|*.*||" becomes the Qt filter list
// "Calibration files (*.cal)", "All files (*)": each description keeps its text and
// shows the pattern of its pair; "*.*" means every file.
QStringList QtFilterList(const QString& pipeFilter);

// The box Message runs: icon, buttons, the default button and, for a question,
// the line naming what Enter answers.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& caption, const QString& text,
                                            PromptIcon icon, PromptButtons buttons, PromptAnswer defaultButton);

class QtPrompter : public Prompter {
public:
    PromptAnswer Message(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon,
                         PromptButtons buttons, PromptAnswer defaultButton) override;
    std::optional<QString> SaveFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> OpenFile(QWidget* parent, const FileDialogRequest& request) override;
};
