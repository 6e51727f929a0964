#pragma once
#include <array>
#include <vector>

class Logger;

// The filter dialog's check boxes: one per display filter key of the logger, in five groups. The
// dialog shows this table; reading it from the logger and writing it back are done here.
namespace LogFilterKeys {

enum class Map { ControlField, Ci, Flag };

struct Key {
    const char *name;    // the check box
    const char *caption; // its text
    Map map;
    int key;
    // A second key written with the first (the signal broadcasts' two codes), or -1.
    int alsoKey;
};

struct Group {
    const char *caption;
    // The keys of a second column (Device Type) start at this index of the group; -1 for one column.
    int secondColumn;
    std::vector<Key> keys;
};

const std::vector<Group> &groups();
// Every key of every group, in the groups' order.
std::vector<Key> allKeys();

// The shown state of every key, as the logger holds it, in allKeys' order.
std::vector<bool> read(const Logger &logger);
// Stores every key whose state differs, then refreshes the display once; returns false (and
// stores and refreshes nothing) when every state already equals the logger's. A too short list
// stores nothing.
bool store(Logger &logger, const std::vector<bool> &shown);

} // namespace LogFilterKeys
