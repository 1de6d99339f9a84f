// Every window is made from its form table: each control of a table is found in
// its window by id, of the table's kind, from the table's corner and no smaller
// than its box; and no table gives two controls one id.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>
#include <set>

#include "link/DevLink.h"
#include "support/MainDialogFixture.h"
#include "session/UnitSession.h"
#include "ui/AboutDialog.h"
#include "ui/CheckDialog.h"
#include "ui/DialogLayouts.h"
#include "ui/DialogUnits.h"
#include "ui/TableWindow.h"
#include "ui/MainLayout.h"
#include "ui/DebugWindow.h"
#include "ui/ZeroDialog.h"

namespace {

// The names are compared through QObject::inherits, so a control of a derived class passes as
// well. A new ControlKind needs its case here before a table that uses it can pass.
const char* ClassOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::Group:
            return "QGroupBox";
        case ControlKind::Label:
        case ControlKind::LabelRight:
        case ControlKind::LabelCenter:
            return "QLabel";
        case ControlKind::NumberEdit:
            return "NumEdit";
        case ControlKind::TextEdit:
            return "QLineEdit";
        case ControlKind::TextLog:
            return "QPlainTextEdit";
        case ControlKind::CheckBox:
            return "QCheckBox";
        case ControlKind::Radio:
            return "QRadioButton";
        case ControlKind::Button:
            return "QPushButton";
        case ControlKind::ComboBox:
            return "QComboBox";
        case ControlKind::Progress:
            return "QProgressBar";
        case ControlKind::Table:
            return "QTableWidget";
    }
    return "";
}

// The table is held by reference, not copied, so it has to outlive the Form. The layout functions
// return references to their tables, which is why a Form can be built in passing.
struct Form {
    const char* name;
    const std::vector<ControlRow>& table;
};

class FormTables : public MainDialogFixture {
protected:
    // Looks up each row's control in the finished window and compares its geometry with the row's
    // box. A control that is missing ends this call, but the calling test goes on to its next
    // window.
    void ExpectBuiltFrom(QWidget& window, const Form& form) {
        SCOPED_TRACE(form.name);
        // Rows are in dialog units, which depend on the font, so the window's own font has to do
        // the conversion.
        const DialogUnits du(window.font());
        int checked = 0;
        for (const ControlRow& row : form.table) {
            // Id 0 names no control, so such a row cannot be looked up, and several rows may carry
            // it.
            if (row.id == 0) continue;
            SCOPED_TRACE(row.id);
            // A control's object name is its id in decimal. The search stops at direct children,
            // so a widget inside another control cannot stand in for a missing one.
            QWidget* widget = window.findChild<QWidget*>(QString::number(row.id), Qt::FindDirectChildrenOnly);
            ASSERT_NE(widget, nullptr);
            EXPECT_TRUE(widget->inherits(ClassOf(row.kind))) << widget->metaObject()->className();
            const QRect box = du.Rect(row.x, row.y, row.width, row.height);
            const QRect placed = widget->geometry();
            EXPECT_EQ(placed.topLeft(), box.topLeft());
            EXPECT_GE(placed.width(), box.width());
            // A closed drop-down box is one line high, whatever its list's height.
            if (row.kind != ControlKind::ComboBox) {
                EXPECT_EQ(placed.height(), box.height());
            }
            ++checked;
        }
        // Without this, an empty table, or one with ids of 0 alone, would pass with nothing
        // compared.
        EXPECT_GT(checked, 0);
    }
};

TEST_F(FormTables, NoTableGivesTwoControlsOneId) {
    for (const Form& form :
         {Form{"main", MainDialogLayout()}, Form{"zero", ZeroDialogLayout()}, Form{"about", AboutDialogLayout()},
          Form{"lintab", TableWindowLayout()}, Form{"trim", DebugWindowLayout()}, Form{"check", CheckDialogLayout()}}) {
        // A new set for each form: two windows may use the same id, one window may not.
        std::set<int> ids;
        for (const ControlRow& row : form.table) {
            if (row.id != 0) {
                EXPECT_TRUE(ids.insert(row.id).second) << form.name << " repeats id " << row.id;
            }
        }
    }
}

TEST_F(FormTables, EveryWindowPlacesItsControlsAtTheirTablePlaces) {
    Open();
    ExpectBuiltFrom(*window, {"main", MainDialogLayout()});
    ZeroDialog zero(prompter);
    ExpectBuiltFrom(zero, {"zero", ZeroDialogLayout()});
    AboutDialog about;
    ExpectBuiltFrom(about, {"about", AboutDialogLayout()});
    TableWindow lintab(nullptr, FactoryRecord(), prompter);
    ExpectBuiltFrom(lintab, {"lintab", TableWindowLayout()});
    DebugWindow trim(nullptr, prompter);
    ExpectBuiltFrom(trim, {"trim", DebugWindowLayout()});
    // Declared before the dialog that uses it, so it is destroyed after it.
    UnitSession session(ports);
    CheckDialog check(session, prompter);
    ExpectBuiltFrom(check, {"check", CheckDialogLayout()});
}

TEST_F(FormTables, TabOrderFollowsTheTable) {
    ZeroDialog zero(prompter);
    TableWindow lintab(nullptr, FactoryRecord(), prompter);
    UnitSession session(ports);
    CheckDialog check(session, prompter);
    // The first pair spells out its type and the other two take it over. Taking the tables'
    // addresses works because the layout functions return references.
    for (const auto& [window, table] : {std::pair<QWidget*, const std::vector<ControlRow>*>{&zero, &ZeroDialogLayout()},
                                        {&lintab, &TableWindowLayout()},
                                        {&check, &CheckDialogLayout()}}) {
        std::vector<QString> expected;
        for (const ControlRow& row : *table)
            if (row.id != 0) expected.push_back(QString::number(row.id));
        std::vector<QString> chain;
        // Qt's focus chain is a ring through every widget of the window, labels and group boxes
        // included, so the expected list is not filtered by kind. The walk ends back at the
        // window, and the limit on collected names keeps a broken ring from growing the list
        // without end.
        for (QWidget* w = window->nextInFocusChain(); w != window && chain.size() < 500; w = w->nextInFocusChain())
            if (w->parentWidget() == window && !w->objectName().isEmpty()) chain.push_back(w->objectName());
        // Compares order and content together: a control left out, added or moved fails.
        EXPECT_EQ(chain, expected);
    }
}

}  // namespace
