#pragma once
// A Prompter for tests: records every message box and file dialog the windows
// open, and answers them from a script (or with the box's default button).

#include <deque>
#include <functional>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "ui/Prompter.h"

struct RecordedMessage {
    QString caption;
    QString text;
    PromptIcon icon;
    PromptButtons buttons;
    PromptAnswer defaultButton;
    QWidget* parent;
};

struct RecordedFileDialog {
    bool save;
    FileDialogRequest request;
};

class ScriptedPrompter : public Prompter {
public:
    // Answers given in order; once used up, each box gets its default button.
    std::deque<PromptAnswer> answers;
    // Paths the file dialogs return in order; nullopt (or an empty script) cancels.
    std::deque<std::optional<QString>> files;
    // Runs while a message box is "open", e.g. to tick the window's timer then.
    std::function<void(const RecordedMessage&)> whileOpen;

    std::vector<RecordedMessage> messages;
    std::vector<RecordedFileDialog> fileDialogs;

    PromptAnswer Message(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon,
                         PromptButtons buttons, PromptAnswer defaultButton) override {
        messages.push_back({caption, text, icon, buttons, defaultButton, parent});
        if (whileOpen) whileOpen(messages.back());
        if (answers.empty()) return defaultButton;
        PromptAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::optional<QString> SaveFile(QWidget*, const FileDialogRequest& request) override {
        fileDialogs.push_back({true, request});
        return NextFile();
    }

    std::optional<QString> OpenFile(QWidget*, const FileDialogRequest& request) override {
        fileDialogs.push_back({false, request});
        return NextFile();
    }

    QStringList Texts() const {
        QStringList texts;
        for (const RecordedMessage& m : messages) texts << m.text;
        return texts;
    }

    void Clear() {
        messages.clear();
        fileDialogs.clear();
    }

private:
    std::optional<QString> NextFile() {
        if (files.empty()) return std::nullopt;
        // The text is taken out on its own: GCC 12 warns that a local
        // optional<QString> may be used uninitialised.
        const bool given = files.front().has_value();
        QString path = given ? std::move(*files.front()) : QString();
        files.pop_front();
        if (!given) return std::nullopt;
        return path;
    }
};
