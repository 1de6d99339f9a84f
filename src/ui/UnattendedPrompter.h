#pragma once
// The Prompter for a run with no one at the screen (the screenshot mode): a
// message box would wait for ever, so each message goes to a stream instead and
// is answered with the box's default button; file dialogs are cancelled.

#include <ostream>

#include "ui/Prompter.h"

class UnattendedPrompter : public Prompter {
public:
    // `out` is usually standard error; `program` starts each message.
    UnattendedPrompter(std::ostream& out, const char* program);

    PromptAnswer Message(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon,
                         PromptButtons buttons, PromptAnswer defaultButton) override;
    std::optional<QString> SaveFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> OpenFile(QWidget* parent, const FileDialogRequest& request) override;

    // Messages with the error icon written so far.
    int ErrorCount() const { return m_errors; }

private:
    std::ostream& m_out;
    const char* m_program;
    int m_errors = 0;
};
