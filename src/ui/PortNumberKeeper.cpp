/*
 * Carries the adapters' COM numbers between their file and the port table: Load fills the table,
 * and Refresh lists the ports and saves the table's map when the table's own refresh returns true.
 * Load has to run first, because a failed read there clears the flag that lets Refresh write.
 */
#include "ui/PortNumberKeeper.h"

#include "files/ComMapFile.h"
#include "link/ports/ComPortTable.h"
#include "ui/FileErrorText.h"

bool PortNumberKeeper::Load(QString* error) {
    if (m_table == nullptr || m_mapPath.empty()) return true;
    ComNumberMap map;
    std::string reason;
    const bool loaded = LoadComMap(m_mapPath, &map, &reason);
    if (!loaded) {
        m_writable = false;
        m_errorShown = true;
        *error = FileErrorText("The COM port numbers of the adapters could not be read from",
                               QString::fromStdString(m_mapPath), reason);
    }
    m_table->SetMap(map);
    return loaded;
}

bool PortNumberKeeper::Refresh(QStringList* texts, QString* error) {
    if (m_table == nullptr) return false;
    // The table's refresh stands first in the condition, so the ports are listed anew even when
    // the map may not be saved.
    if (m_table->Refresh() && m_writable && !m_mapPath.empty()) {
        std::string reason;
        if (!SaveComMap(m_mapPath, m_table->Map(), &reason) && !m_errorShown) {
            m_errorShown = true;
            *error = FileErrorText("The COM port numbers of the adapters could not be saved to",
                                   QString::fromStdString(m_mapPath), reason);
        }
    }
    texts->clear();
    for (const ComSlot& slot : m_table->Slots()) *texts << QString::fromStdString(ComSlotText(slot));
    return true;
}
