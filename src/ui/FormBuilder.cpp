/*
 * Turns a form table into live widgets. BuildForm walks the rows in order: a row is offered to the
 * window's own maker first, then to MakeWidget, and the result is named, placed in dialog units
 * and given its flags. The same walk sorts radio buttons into groups and fills the id map that
 * lookups use later. The built-in kinds are created as children of the parent, so the returned
 * form holds plain pointers that last only as long as those widgets.
 */
#include "ui/FormBuilder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QTableWidget>

#include "ui/DialogUnits.h"
#include "ui/NumEdit.h"

// An id that is not in the table gives nullptr, and As passes that on, as it does for a widget of
// another type.
QWidget* BuiltForm::Control(int id) const {
    const auto it = controls.find(id);
    return it == controls.end() ? nullptr : it->second;
}

namespace {

QWidget* MakeWidget(const ControlRow& row, QWidget* parent) {
    const QString caption = QString::fromLatin1(row.caption);
    switch (row.kind) {
        case ControlKind::Group: {
            auto* group = new QGroupBox(caption, parent);
            // Groups lie under the controls drawn on them, whatever the table's order.
            group->lower();
            return group;
        }
        case ControlKind::Label:
        case ControlKind::LabelRight:
        case ControlKind::LabelCenter: {
            auto* label = new QLabel(caption, parent);
            Qt::Alignment align = Qt::AlignLeft;
            if (row.kind == ControlKind::LabelRight) align = Qt::AlignRight;
            if (row.kind == ControlKind::LabelCenter) align = Qt::AlignHCenter;
            label->setAlignment(align | ((row.flags & FLAG_MIDDLE) ? Qt::AlignVCenter : Qt::AlignTop));
            return label;
        }
        case ControlKind::NumberEdit:
            return new NumEdit(parent);
        case ControlKind::TextEdit:
            return new QLineEdit(parent);
        case ControlKind::TextLog: {
            auto* log = new QPlainTextEdit(parent);
            log->setLineWrapMode(QPlainTextEdit::NoWrap);
            return log;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(caption, parent);
            // The right-to-left layout is what puts the caption on the left of the box.
            if (row.flags & FLAG_TEXT_LEFT) box->setLayoutDirection(Qt::RightToLeft);
            return box;
        }
        case ControlKind::Radio:
            return new QRadioButton(caption, parent);
        case ControlKind::Button: {
            auto* button = new QPushButton(caption, parent);
            if (row.flags & FLAG_DEFAULT) button->setDefault(true);
            // Qt makes push buttons in a dialog auto-default, so one with the focus would take
            // Enter unless this is switched off.
            if (row.flags & FLAG_NO_AUTO_DEFAULT) button->setAutoDefault(false);
            return button;
        }
        case ControlKind::ComboBox:
            return new QComboBox(parent);
        case ControlKind::Progress: {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            return bar;
        }
        case ControlKind::Table: {
            auto* table = new QTableWidget(parent);
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->setSelectionMode(QAbstractItemView::SingleSelection);
            table->setEditTriggers(QAbstractItemView::NoEditTriggers);
            table->verticalHeader()->hide();
            return table;
        }
    }
    return nullptr;
}

void Place(const ControlRow& row, QWidget* widget, const DialogUnits& du) {
    if (row.kind == ControlKind::ComboBox) {
        // The table's height includes the drop-down list; the closed box is one line.
        const QRect rect = du.Rect(row.x, row.y, row.width, 12);
        // The 12 units are a minimum: where the style needs a taller box for its font, the size
        // hint wins.
        widget->setGeometry(rect.x(), rect.y(), rect.width(), qMax(rect.height(), widget->sizeHint().height()));
    } else {
        du.Place(widget, row.x, row.y, row.width, row.height);
    }
}

void ApplyFlags(const ControlRow& row, QWidget* widget) {
    if (row.flags & FLAG_READ_ONLY) {
        // Both casts are tried because the two text widgets share no read-only setter; other kinds
        // ignore the flag.
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setReadOnly(true);
        if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) text->setReadOnly(true);
    }
    if (row.flags & FLAG_DISABLED) widget->setEnabled(false);
    // Labels and groups take no part in the tab order.
    if ((row.flags & FLAG_NO_FOCUS) || qobject_cast<QLabel*>(widget) != nullptr ||
        qobject_cast<QGroupBox*>(widget) != nullptr)
        widget->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

// Rows are created in table order, which is also Qt's default tab order, so moving a row changes
// how Tab travels through the window.
BuiltForm BuildForm(const std::vector<ControlRow>& table, QWidget* parent, const DialogUnits& du,
                    const WidgetMaker& makeOwn) {
    BuiltForm form;
    int radioIndex = 0;
    for (const ControlRow& row : table) {
        // A widget from makeOwn still goes through the naming, placing and flags below, so the
        // maker need not do them.
        QWidget* widget = makeOwn ? makeOwn(row, parent) : nullptr;
        if (widget == nullptr) widget = MakeWidget(row, parent);
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            if (row.flags & FLAG_GROUP_START) {
                form.radioGroups.push_back(new QButtonGroup(parent));
                // Numbering restarts with the group: rows flagged start, plain, start, plain get
                // the ids 0, 1, 0, 1 in two groups.
                radioIndex = 0;
            }
            // A radio button ahead of the first group start joins no button group and is left to
            // Qt's exclusivity among siblings.
            if (!form.radioGroups.empty()) form.radioGroups.back()->addButton(radio, radioIndex++);
        }
        if (row.id != 0) {
            widget->setObjectName(QString::number(row.id));
            // Ids should be unique in a table: a repeated one makes the map point to the later
            // row, while the widget list keeps both.
            form.controls[row.id] = widget;
        }
        Place(row, widget, du);
        ApplyFlags(row, widget);
        form.widgets.push_back(widget);
    }
    return form;
}
