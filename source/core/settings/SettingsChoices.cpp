#include "core/settings/SettingsChoices.h"

#include <algorithm>

namespace settingsChoices {

int ValueList::indexOf(int stored) const
{
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == stored)
            return static_cast<int>(i);
    return -1;
}

int ValueList::valueOf(int index, int stored) const
{
    if (index < 0 || index >= static_cast<int>(values.size()))
        return stored;
    return values[static_cast<std::size_t>(index)];
}

const ValueList &commsModes()
{
    static const ValueList list{{"RS-232", "RS-485", "Modem"}, {0, 1, 3}};
    return list;
}

const ValueList &baudRates()
{
    static const ValueList list = [] {
        ValueList made;
        for (int rate : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200,
                         128000, 256000}) {
            made.entries.push_back(std::to_string(rate));
            made.values.push_back(rate);
        }
        return made;
    }();
    return list;
}

const ValueList &parities()
{
    static const ValueList list{{"EVEN", "MARK", "NONE", "ODD", "SPACE"}, {2, 3, 0, 1, 4}};
    return list;
}

const ValueList &stopBits()
{
    static const ValueList list{{"1", "1.5", "2"}, {0, 1, 2}};
    return list;
}

int commsModeIndex(int stored)
{
    if (stored == 3)
        return 2;
    return stored >= 0 && stored < 3 ? stored : -1;
}

int baudRateIndex(int stored)
{
    const int index = baudRates().indexOf(stored);
    return index >= 0 ? index : baudRates().indexOf(2400);
}

int baudRateOf(int index)
{
    return baudRates().valueOf(index, 2400);
}

int parityIndex(int stored)
{
    const int index = parities().indexOf(stored);
    return index >= 0 ? index : parities().indexOf(2);
}

int parityOf(int index)
{
    return parities().valueOf(index, 2);
}

int stopBitsIndex(int stored)
{
    return stored == 1 || stored == 2 ? stored : 0;
}

int stopBitsOf(int index)
{
    return index == 1 || index == 2 ? index : 0;
}

const ValueList &onOff()
{
    static const ValueList list{{"ON", "OFF"}, {0, 1}};
    return list;
}

const ValueList &dimBright()
{
    static const ValueList list{{"DIM", "BRIGHT"}, {0, 1}};
    return list;
}

const ValueList &broadcastMethods()
{
    static const ValueList list{{"tcp", "udp"}, {0, 1}};
    return list;
}

const ValueList &luminanceLevels()
{
    static const ValueList list = [] {
        ValueList made{{"Not available"}, {255}};
        for (int level = 1; level <= 15; ++level) {
            made.entries.push_back(std::to_string(level));
            made.values.push_back(level);
        }
        return made;
    }();
    return list;
}

int luminanceLevelIndex(int level)
{
    return level == 0 ? 0 : luminanceLevels().indexOf(level);
}

const ValueList &priorityClasses()
{
    static const ValueList list{{"HIGHEST", "HIGH", "NORMAL", "LOW"}, {256, 128, 32, 64}};
    return list;
}

const ValueList &threadPriorities()
{
    static const ValueList list{{"REALTIME", "HIGHEST", "HIGH", "NORMAL", "LOW", "LOWEST", "IDLE"},
                                {15, 2, 1, 0, -1, -2, -15}};
    return list;
}

int stepTimerResolution(int value, int delta)
{
    const int next = value + delta;
    if (delta > 0 && next > 10)
        return 1;
    if (delta < 0 && next < 1)
        return 10;
    return next;
}

const std::vector<TimingRow> &timingRows()
{
    constexpr int most = 3600000;
    static const std::vector<TimingRow> rows = {
        {"F2", "F2   Serial Retries", 0, most, 5},
        {"F3", "F3   Serial Reply Timeout (ms)", 30, most, 7},
        {"F4", "F4   Inter Character Timeout (ms)", 6, most, 7},
        {"F5", "F5   Inter Packet Delay (ms)", 1, most, 7},
        {"F6", "F6   Request Status Delay (ms)", 30, most, 7},
        {"F7", "F7   VMS Status Delay (ms)", 0, most, 7},
        {"F8", "F8   Set All Aspects Inter Delay (ms)", 0, most, 7},
        {"F9", "F9  Request Test Result Delay (ms)", 0, most, 7},
        {"F10", "F10  EMI Test Sequence Delay (ms)", 0, most, 7},
        {"F11", "F11  EMS Test Sequence Delay (ms)", 0, most, 7},
        {"A", "A     Modem Timeout (ms)", 0, most, 7},
        {"B", "B     Fast Poll Reply Timeout (ms)", 1, most, 7},
        {"C", "C     Fast Poll Inter Delay (ms)", 0, most, 7},
        {"D", "D     HDLC Tx Timeout (ms)", 0, most, 7},
        {"E", "E     HDLC Rx Timeout (ms)", 0, most, 7},
        {"F", "F     IP Retries", 0, most, 5},
        {"G", "G    IP Reply Timeout (ms)", 30, most, 7},
        {"H", "H     KeepAlive Timeout (s)", 0, 300, 7},
        {"I", "I     IP Fast Poll Reply Timeout (ms)", 0, most, 7},
        {"J", "J    IP Fast Poll Inter Delay (ms)", 0, most, 7},
    };
    return rows;
}

int clampTo(int value, int minimum, int maximum)
{
    return std::clamp(value, minimum, maximum);
}

} // namespace settingsChoices
