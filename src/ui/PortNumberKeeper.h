#pragma once
// The COM numbers given to adapters, for the main window: loaded into the port
// table at start from the file that keeps them (apart from the settings file,
// whose rewrite at exit leaves them alone), and kept again whenever listing the
// ports gives new ones. A file that could not be read is not written over, and a
// failure to keep the numbers is said once.

#include <QString>
#include <QStringList>
#include <string>

class ComPortTable;

class PortNumberKeeper {
public:
    // Without a table nothing is listed; without a path nothing is kept.
    PortNumberKeeper(ComPortTable* table, std::string mapPath) : m_table(table), m_mapPath(std::move(mapPath)) {}

    // Loads the kept numbers into the table. False with the message in `error`.
    bool Load(QString* error);
    // Lists the ports present, giving new adapters their numbers and keeping them.
    // `texts`: what stands behind COM1..COM16, in order. False without a table
    // (`texts` untouched). A first failure to keep the numbers is put in `error`.
    bool Refresh(QStringList* texts, QString* error);

private:
    ComPortTable* m_table;
    std::string m_mapPath;
    bool m_errorShown = false;  // a map that cannot be kept is said once
    bool m_writable = true;     // false when it could not be read: it is not written over
};
