#pragma once
// Makes a window's widgets from its form table (ControlRow rows), each at its
// place in the window's dialog units.

#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "ui/ControlRow.h"

class DialogUnits;
class QButtonGroup;

struct BuiltForm {
    std::vector<QWidget*> widgets;           // one per table row, in the table's order
    std::map<int, QWidget*> controls;        // by id, rows with an id only (also their objectName)
    std::vector<QButtonGroup*> radioGroups;  // one per FLAG_GROUP_START, in order; ids from 0

    QWidget* Control(int id) const;
    template <typename T>
    T* As(int id) const {
        return qobject_cast<T*>(Control(id));
    }
};

// Makes a widget of the window's own for a row, or nullptr for the builder's own kind.
using WidgetMaker = std::function<QWidget*(const ControlRow& row, QWidget* parent)>;

BuiltForm BuildForm(const std::vector<ControlRow>& table, QWidget* parent, const DialogUnits& du,
                    const WidgetMaker& makeOwn = {});
