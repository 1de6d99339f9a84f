#include "ui/ComPortCombo.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

#include "model/unit/ComNumber.h"

namespace {

constexpr int LIST_MARGIN = 32;  // scroll bar and frame of the open list

// Draws an item of the open list as its number followed by its device text.
class PortItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString port = index.data(ComPortCombo::PORT_TEXT_ROLE).toString();
        if (!port.isEmpty()) option->text += QStringLiteral("   ") + port;
    }
};

}  // namespace

ComPortCombo::ComPortCombo(QWidget* parent) : QComboBox(parent) {
    for (int row = 0; row < ComNumber::COUNT; ++row) addItem(QString::fromStdString(ComNumber::AtRow(row).Name()));
    setMaxVisibleItems(ComNumber::COUNT);
    setItemDelegate(new PortItemDelegate(this));
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &ComPortCombo::ShowCurrentAsToolTip);
}

void ComPortCombo::SetPortTexts(const QStringList& texts) {
    for (int i = 0; i < count(); ++i) {
        const QString text = i < texts.size() ? texts[i] : QString();
        setItemData(i, text, PORT_TEXT_ROLE);
        setItemData(i, text.isEmpty() ? QVariant() : QVariant(text), Qt::ToolTipRole);
    }
    ShowCurrentAsToolTip();
}

QString ComPortCombo::PortText(int index) const { return itemData(index, PORT_TEXT_ROLE).toString(); }

QString ComPortCombo::ListText(int index) const {
    const QString port = PortText(index);
    return port.isEmpty() ? itemText(index) : itemText(index) + QStringLiteral("   ") + port;
}

void ComPortCombo::showPopup() {
    emit AboutToShowPopup();
    // The closed box holds just "COMn"; the open list is as wide as its longest line.
    int widest = width();
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, view()->fontMetrics().horizontalAdvance(ListText(i)) + LIST_MARGIN);
    view()->setMinimumWidth(widest);
    QComboBox::showPopup();
}

void ComPortCombo::ShowCurrentAsToolTip() { setToolTip(currentIndex() >= 0 ? PortText(currentIndex()) : QString()); }
