#pragma once
// The COM Port list: items "COM1".."COM16", row 0 being COM1. The open list shows beside each number the device it
// stands for, and is filled again each time it opens, so an adapter plugged in meanwhile shows.

#include <QComboBox>
#include <QStringList>

class ComPortCombo : public QComboBox {
    Q_OBJECT
public:
    // Item data role holding the device text shown beside the number.
    static constexpr int PORT_TEXT_ROLE = Qt::UserRole + 1;

    explicit ComPortCombo(QWidget* parent);

    // Device texts for the items in order ("" for a number with nothing behind it).
    void SetPortTexts(const QStringList& texts);
    QString PortText(int index) const;
    // What the open list shows for an item: "COM2   /dev/ttyUSB0  FTDI ...".
    QString ListText(int index) const;

    void showPopup() override;

signals:
    // The list is about to open: the owner fills in the ports present now.
    void AboutToShowPopup();

private:
    void ShowCurrentAsToolTip();
};
