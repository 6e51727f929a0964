#pragma once
#include <vector>

class Logger;

// The log filter actions of the main window's "Filter On Type" menu: one per display filter entry
// of the logger (Signal Broadcast stands for two HDLC codes). The window keeps a tick on each that
// mirrors the logger; switching one writes its entry and refills the list.
namespace LogFilterActions {

enum class Map { ControlField, Ci, Flag };

struct Row {
    const char *name;    // the action
    const char *menu;    // its sub-menu of "Filter On Type"
    const char *caption; // its menu entry
    Map map;
    int key;
    int alsoKey; // a second key switched with the first, or -1
    bool separatorBefore;
};

// The sub-menus in their order, and every action in menu order.
const std::vector<const char *> &menus();
const std::vector<Row> &rows();

// Switches the row's entries (both keys of a pair) in the logger; the logger refills the list.
void apply(Logger &logger, const Row &row, bool shown);
// The tick the row shows for the logger's entries; a pair reads as its second key.
bool tick(const Logger &logger, const Row &row);

} // namespace LogFilterActions
