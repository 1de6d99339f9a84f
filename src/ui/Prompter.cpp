#include "ui/Prompter.h"

const char* AnswerName(PromptAnswer answer) {
    switch (answer) {
        case PromptAnswer::Yes:
            return "Yes";
        case PromptAnswer::No:
            return "No";
        case PromptAnswer::Cancel:
            return "Cancel";
        case PromptAnswer::Ok:
            break;
    }
    return "OK";
}

QString DefaultAnswerNote(PromptAnswer defaultButton) {
    return QStringLiteral("Enter answers %1.").arg(QLatin1String(AnswerName(defaultButton)));
}
