#include "ui/UnattendedPrompter.h"

UnattendedPrompter::UnattendedPrompter(std::ostream& out, const char* program) : m_out(out), m_program(program) {}

PromptAnswer UnattendedPrompter::Message(QWidget*, const QString& caption, const QString& text, PromptIcon icon,
                                         PromptButtons, PromptAnswer defaultButton) {
    if (icon == PromptIcon::Error) ++m_errors;
    // One message, its further lines indented under the first.
    QString body = text;
    body.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    // A question says what it was answered, as Enter would have.
    if (icon == PromptIcon::Question) body += QStringLiteral("\n    ") + DefaultAnswerNote(defaultButton);
    m_out << m_program << ": " << caption.toLocal8Bit().constData() << ": " << body.toLocal8Bit().constData() << "\n"
          << std::flush;
    return defaultButton;
}

std::optional<QString> UnattendedPrompter::SaveFile(QWidget*, const FileDialogRequest&) { return std::nullopt; }

std::optional<QString> UnattendedPrompter::OpenFile(QWidget*, const FileDialogRequest&) { return std::nullopt; }
