#pragma once
// Message boxes and file dialogs behind one small interface, so that the windows'
// questions and refusals can be answered by a script in tests.

#include <QString>
#include <optional>

class QWidget;

// Question is for a choice the technician makes; its box names the answer that
// Enter gives (the default button), so that the safe default is not a surprise.
enum class PromptIcon { Error, Warning, Exclamation, Information, Question };
enum class PromptButtons { Ok, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Yes, No, Cancel };

// The button's caption: "OK", "Yes", "No", "Cancel".
const char* AnswerName(PromptAnswer answer);
// The line a question's box shows under its text: "Enter answers No."
QString DefaultAnswerNote(PromptAnswer defaultButton);

// What a file dialog is asked to show. The filter uses the
// "Description (*.ext)|*.ext|All files (*.*)|*.*||" form of the calibration tools.
struct FileDialogRequest {
    QString caption;
    QString filter;
    QString defaultSuffix;  // appended when the user types a name without one
    QString initialName;
    QString initialDir = QStringLiteral(".");
};

class Prompter {
public:
    virtual ~Prompter() = default;

    // A modal message box; returns the button pressed (Ok for an Ok-only box).
    virtual PromptAnswer Message(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon,
                                 PromptButtons buttons, PromptAnswer defaultButton) = 0;
    // Full path chosen, or nothing when cancelled. Neither asks about existing files:
    // the callers ask their own question.
    virtual std::optional<QString> SaveFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> OpenFile(QWidget* parent, const FileDialogRequest& request) = 0;

    // The common case: a refusal or error with an OK button.
    void Error(QWidget* parent, const QString& caption, const QString& text) {
        Message(parent, caption, text, PromptIcon::Error, PromptButtons::Ok, PromptAnswer::Ok);
    }
};
