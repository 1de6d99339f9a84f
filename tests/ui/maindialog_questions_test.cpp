// The main window's questions before a command that would rename the unit or
// drop what the form holds, answered through the scripted prompter.

#include <QAbstractButton>
#include <QCheckBox>

#include "files/CalFile.h"
#include "support/MainDialogFixture.h"

namespace {

// Runs the main window against a simulated unit and checks when a command stops to ask before it
// goes on. Boxes never wait for a person: the prompter records each one in its messages and
// replies from its scripted answers, or with the box's default when none is scripted. A test puts
// a record into the unit, fills the form by Read, Load or typing, clicks a command, then compares
// the recorded box with what became of the form, the session's request and the unit. Answers and
// file names must be scripted before the click, because the question is asked and answered inside
// it.
class MainDialogQuestions : public MainDialogFixture {
protected:
    // The id must belong to a button: the cast gives null for another kind of widget, and the
    // result is used at once.
    void Click(int id) { qobject_cast<QAbstractButton*>(window->Control(id))->click(); }

    // A fresh window on a unit holding UnitRecord (SN17, G100), read into the form.
    void OpenAndRead() {
        // The old window goes before the prompter is emptied, so nothing said while it closes is
        // counted for the next case.
        window.reset();
        prompter.Clear();
        // An answer left over from the case before would be taken by this case's first question.
        prompter.answers.clear();
        // The unit must hold the record before the Read below; that Read sets the identity (SN17,
        // G100) the later questions compare with.
        unit.LoadParams(UnitRecord());
        OpenOnline();
        Click(ID_READ);
        // A failed ASSERT in a helper ends just the helper, and the calling test runs on; its own
        // checks then fail as well.
        ASSERT_TRUE(TickUntilIdle());
        ASSERT_TRUE(prompter.messages.empty());
    }

    // Writes the parameters as a .cal file in the test's folder and returns its path. The check
    // inside is an EXPECT because ASSERT cannot be used in a function that returns a value.
    QString SaveFile(const char* name, const CalParams& params) {
        const QString path = Path(QString::fromLatin1(name));
        EXPECT_TRUE(WriteFile(path, QByteArray::fromStdString(CalFileText(params))));
        return path;
    }
};

// Yes writes the form under the identity read from the unit, No writes the form's own identity,
// and Cancel writes nothing. The typed cases change the serial number alone, which is enough to
// bring the question up.
TEST_F(MainDialogQuestions, WriteOfAFormNamingAnotherUnitAsksWhoseIdentityToWrite) {
    CalParams templateRecord = UnitRecord();
    SetText(templateRecord.serial_no, "SN9999");
    SetText(templateRecord.type, "P200");
    // A value that is not part of the identity: after Yes it must reach the unit although the
    // file's serial number and type do not.
    templateRecord.time_2 = 250;
    const QString templateFile = SaveFile("template.cal", templateRecord);
    struct Case {
        const char* how;
        std::optional<PromptAnswer> answer;  // none: the box's default
        const char* formSerial;
        const char* formType;
        const char* serialAfter;  // none: nothing written
        const char* typeAfter;
    } cases[] = {
        {"loaded", std::nullopt, "SN9999", "P200", nullptr, nullptr},
        {"loaded", PromptAnswer::Cancel, "SN9999", "P200", nullptr, nullptr},
        {"loaded", PromptAnswer::Yes, "SN9999", "P200", "SN17", "G100"},
        {"loaded", PromptAnswer::No, "SN9999", "P200", "SN9999", "P200"},
        {"typed", PromptAnswer::Yes, "SN18", "G100", "SN17", "G100"},
        {"typed", PromptAnswer::No, "SN18", "G100", "SN18", "G100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + (c.serialAfter ? c.serialAfter : "nothing written"));
        OpenAndRead();
        // Both ways of getting a foreign identity into the form must lead to the same question.
        if (std::string(c.how) == "loaded") {
            prompter.files = {templateFile};
            window->OnLoad();
        } else {
            SetField(ID_SERIAL_NO, QString::fromLatin1(c.formSerial));
        }
        // Loading or typing must not ask by itself. An early box would also take the answer meant
        // for Write and shift messages[0].
        ASSERT_TRUE(prompter.messages.empty()) << prompter.Texts().join("|").toStdString();
        // Without a scripted answer the box gives its default, Cancel, so the first case must end
        // like the second.
        if (c.answer) prompter.answers = {*c.answer};
        Click(ID_WRITE);
        ASSERT_EQ(prompter.messages.size(), 1u);
        const RecordedMessage& asked = prompter.messages[0];
        EXPECT_EQ(asked.icon, PromptIcon::Warning);
        EXPECT_EQ(asked.buttons, PromptButtons::YesNoCancel);
        EXPECT_EQ(asked.defaultButton, PromptAnswer::Cancel);
        EXPECT_TRUE(asked.text.contains("the unit (as read): serial no SN17, type G100\n")) << asked.text.toStdString();
        EXPECT_TRUE(asked.text.contains(QStringLiteral("the form (as loaded or typed): serial no %1, type %2\n")
                                            .arg(QLatin1String(c.formSerial), QLatin1String(c.formType))))
            << asked.text.toStdString();
        if (c.serialAfter == nullptr) {
            // Checked right after the click, before a tick could take up a request; the 50 ticks
            // that follow would bring out a write that starts late.
            EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None);
            Tick(50);
            EXPECT_TRUE(SameParams(unit.Params(), UnitRecord()));
            EXPECT_EQ(Text(ID_SERIAL_NO), QLatin1String(c.formSerial)) << "the form keeps what it holds";
            continue;
        }
        ASSERT_TRUE(TickUntilIdle());
        EXPECT_EQ(window->ResultText(), "Written and verified");
        EXPECT_EQ(TextOf(unit.Params().serial_no), c.serialAfter);
        EXPECT_EQ(TextOf(unit.Params().type), c.typeAfter);
        if (std::string(c.how) == "loaded") {
            EXPECT_EQ(unit.Params().time_2, 250) << "the rest of the file is written";
        }
        // The form shows what the unit was given, so a second Write asks nothing.
        EXPECT_EQ(Text(ID_SERIAL_NO), QLatin1String(c.serialAfter));
        // The first question is dropped from the record so that the emptiness check covers the
        // second Write alone.
        prompter.Clear();
        Click(ID_WRITE);
        EXPECT_TRUE(prompter.messages.empty()) << prompter.Texts().join("|").toStdString();
        ASSERT_TRUE(TickUntilIdle());
    }
}

// Runs every command twice on one edited form, first answered No and then Yes. The case's done
// function tells whether the command took effect, so it must be false after No and true after Yes.
TEST_F(MainDialogQuestions, CommandsThatReplaceOrDropTheFormAskBeforeUnwrittenChangesGo) {
    CalParams stored = UnitRecord();
    // The form shows this field as Time 1 in seconds: a count of 200 appears as 2.00, which is how
    // the Load case knows that the file arrived.
    stored.time_2 = 200;
    const QString file = SaveFile("sound.cal", stored);
    struct Case {
        const char* command;
        std::function<void()> run;
        std::function<bool()> done;
    } cases[] = {
        {"Read", [this] { Click(ID_READ); },
         [this] { return window->Session().Schedule().request == LinkRequest::ReadPages; }},
        {"Load",
         [this, file] {
             // Set inside the lambda because it runs twice for the case, and the dialog needs a
             // file name whenever it is reached.
             prompter.files = {file};
             window->OnLoad();
         },
         [this] { return Text(ID_TIME1) == "2.00"; }},
        {"Factory reset",
         [this] {
             // Queued behind the discard answer set in the loop, so the discard question takes the
             // first answer. After a No it stays unused and is replaced when the next pass assigns
             // the answers.
             prompter.answers.push_back(PromptAnswer::Yes);  // the factory reset's own question, if asked
             Click(ID_FACTORY_RESET);
         },
         [this] { return window->Session().Schedule().request == LinkRequest::WritePages; }},
        {"Exit", [this] { Click(ID_EXIT); }, [this] { return window->ShutDown(); }},
        {"close box",
         [this] {
             window->show();
             window->close();
         },
         [this] { return window->ShutDown(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        OpenAndRead();
        // Typed once for both passes: No must leave 0.50 in place, otherwise the Yes pass would
        // find nothing unwritten to ask about.
        SetField(ID_TIME0, "0.50");
        // No has to come first, since a Yes replaces the form or shuts the window down.
        for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
            prompter.Clear();
            prompter.answers = {answer};
            c.run();
            ASSERT_FALSE(prompter.messages.empty());
            const RecordedMessage& asked = prompter.messages[0];
            EXPECT_EQ(asked.text, ASK_DISCARD_CHANGES);
            EXPECT_EQ(asked.icon, PromptIcon::Warning);
            EXPECT_EQ(asked.buttons, PromptButtons::YesNo);
            EXPECT_EQ(asked.defaultButton, PromptAnswer::No);
            if (answer == PromptAnswer::No) {
                // For the factory reset this also shows that its own question is not reached once
                // the first is declined.
                EXPECT_EQ(prompter.messages.size(), 1u) << "nothing further is asked";
                EXPECT_FALSE(c.done());
                EXPECT_EQ(Text(ID_TIME0), "0.50") << "the typed value stays";
                EXPECT_FALSE(window->ShutDown());
            } else {
                // No ticks run in between, so for Read and Factory reset this sees the request
                // just queued, not a finished transfer.
                EXPECT_TRUE(c.done());
            }
        }
    }
}

// The form filled by a Read, a Load or the start, and not changed since, goes without a question.
TEST_F(MainDialogQuestions, AFormWithoutUnwrittenChangesGoesWithoutAQuestion) {
    // The unit's record is not read here, so the form still holds its start values when Exit is
    // clicked.
    unit.LoadParams(UnitRecord());
    OpenOnline();
    // Shows that the value counts and not the typing: an entry equal to what was there leaves
    // nothing unwritten.
    SetField(ID_TIME0, "0.1");  // the factory value typed again
    Click(ID_EXIT);
    EXPECT_TRUE(window->ShutDown());
    EXPECT_TRUE(prompter.messages.empty()) << prompter.Texts().join("|").toStdString();

    OpenAndRead();
    // Load and Read follow each other without an edit, so neither the Read nor the final Exit has
    // anything to ask about.
    prompter.files = {SaveFile("unit.cal", UnitRecord())};
    window->OnLoad();
    Click(ID_READ);
    ASSERT_TRUE(TickUntilIdle());
    Click(ID_EXIT);
    EXPECT_TRUE(window->ShutDown());
    EXPECT_TRUE(prompter.messages.empty()) << prompter.Texts().join("|").toStdString();
}

// A table typed in the table window, with Lin.correction on, and no Read at all.
TEST_F(MainDialogQuestions, ATableEditedInTheTableWindowIsNotDroppedByExit) {
    unit.LoadFactoryDefaults();
    OpenOnline();
    // The hook takes the place of the table window and edits the window's live parameters
    // directly, past the form's fields.
    window->SetLinTableHook([](MainDialog& w) {
        CalParams& p = w.Params();
        ClearPointsFrom(p, 0);
        p.no_of_points = 4;
        // Positions are tenths of a degree and pass through zero on the way round: 225.0, 270.0,
        // 0.0, 135.0. The loop pairs them with readings 0, 250, 500, 750 and currents 512, 1195,
        // 1878, 2561.
        const uint16_t pos[] = {2250, 2700, 0, 1350};
        for (int i = 0; i < 4; ++i) {
            p.point_pos[i] = pos[i];
            p.point_reading[i] = static_cast<int16_t>(i * 250);
            p.point_current[i] = static_cast<uint16_t>(512 + i * 683);
        }
    });
    // The table button is enabled by this box, and a click on a disabled button does nothing, so
    // the box must be ticked first.
    qobject_cast<QCheckBox*>(window->Control(ID_LIN_CORRECTION))->click();
    prompter.Clear();
    Click(ID_LIN_TABLE);
    // Proves that the hook ran; without the edit the Exit below would test nothing.
    ASSERT_EQ(window->Params().no_of_points, 4);
    Click(ID_EXIT);
    // No answer is scripted, so the box's default No applies: the window stays and so does the
    // table.
    EXPECT_EQ(prompter.Texts(), QStringList({ASK_DISCARD_CHANGES}));
    EXPECT_FALSE(window->ShutDown());
    EXPECT_EQ(window->Params().no_of_points, 4);
}

}  // namespace
