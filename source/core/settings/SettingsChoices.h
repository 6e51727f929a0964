#pragma once
#include <string>
#include <vector>

// What the settings dialogs offer and how each entry maps to the stored setting. A list shows the
// entry of a stored value; a stored value that no entry stands for shows no entry (-1), and OK then
// keeps the stored value rather than inventing one.
namespace settingsChoices {

// A list whose entries stand for stored values, entry i for values[i].
struct ValueList {
    std::vector<std::string> entries;
    std::vector<int> values;

    // The first entry whose value is `stored`, or -1.
    int indexOf(int stored) const;
    // The value of the entry, or `stored` when the index names no entry.
    int valueOf(int index, int stored) const;
};

// Serial configuration.
const ValueList &commsModes(); // "RS-232" 0, "RS-485" 1, "Modem" 3
const ValueList &baudRates();  // "110" .. "256000"
const ValueList &parities();   // "EVEN" 2, "MARK" 3, "NONE" 0, "ODD" 1, "SPACE" 4
const ValueList &stopBits();   // "1" 0, "1.5" 1, "2" 2
constexpr int nameLength = 15;
constexpr int testLocationLength = 25;
// A stored comms mode other than the three shows the entry of its index, as far as there is one.
int commsModeIndex(int stored);
// Any other stored rate shows 2400; with no entry chosen, 2400 is stored.
int baudRateIndex(int stored);
int baudRateOf(int index);
// Every parity but 0, 1, 3 and 4 shows "EVEN"; with no entry chosen, even (2) is stored.
int parityIndex(int stored);
int parityOf(int index);
// 1 shows "1.5", 2 shows "2", every other value "1".
int stopBitsIndex(int stored);
int stopBitsOf(int index);

// Broadcast configuration.
const ValueList &onOff();            // "ON" 0, "OFF" 1 (the stored "ntp", 2, has no entry)
const ValueList &dimBright();        // "DIM" 0, "BRIGHT" 1
const ValueList &broadcastMethods(); // "tcp" 0, "udp" 1
const ValueList &luminanceLevels();  // "Not available" 255, "1" .. "15"
// The entry of a level: "Not available" for 255 and for 0, the level's own entry for 1..15, none
// (-1) for any other value.
int luminanceLevelIndex(int level);
constexpr int minBroadcastInterval = 1;
constexpr int maxBroadcastInterval = 3600;
constexpr int multicastAddressLength = 21;

// Performance configuration.
const ValueList &priorityClasses();  // "HIGHEST" 256, "HIGH" 128, "NORMAL" 32, "LOW" 64
const ValueList &threadPriorities(); // "REALTIME" 15 .. "IDLE" -15
constexpr int minTimerResolution = 0;
constexpr int maxTimerResolution = 100;
// The arrows and the spinner go round within 1..10.
int stepTimerResolution(int value, int delta);

// Timing configuration: one row a field, in the order of the dialog.
struct TimingRow {
    const char *key; // "F2" .. "F11", "A" .. "J"
    const char *label;
    int minimum;
    int maximum;
    int digits; // digits that may be typed
};
const std::vector<TimingRow> &timingRows();
constexpr int timingRowCount = 20;

// A value held within minimum..maximum.
int clampTo(int value, int minimum, int maximum);

} // namespace settingsChoices
