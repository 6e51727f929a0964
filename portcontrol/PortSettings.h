#pragma once
#include "SerialPortTree.h"
#include "UartIoctl.h"

#include <optional>
#include <string>
#include <vector>

#include <array>

enum class PortSetting { TransmitFifo, ReceiveTrigger, LatencyTimer };
constexpr std::size_t kPortSettingCount = 3;

// What a Set did not do, in texts for the user.
struct SetFailures {
    std::vector<std::string> writes; // one for each write to the port that failed
    std::string notKept;             // why the values were not kept for the next start, else empty
    bool operator==(const SetFailures &) const = default;
};

struct PortWrite {
    PortSetting setting;
    int value;
    bool operator==(const PortWrite &) const = default;
};

// The value rules of one selected port: the sliders' scales, what the user chose, and which values
// a Set writes. A port that Pellvane's udev rule keeps values for shows those (they are what the port
// gets at every start); otherwise it shows what it holds. A Set makes the port hold what is shown
// and keeps it in the rule; a value read from the port that is not on a scale (or could not be
// read) is shown as it is and never replaced or kept unless the user changes it.
class PortSettings {
public:
    // `setForNow`: a Set gave the port values that its rule could not keep, so the rule's values no
    // longer stand for the port's: it shows what it holds, and a Set writes only what the user changed.
    explicit PortSettings(PortReading reading = {}, bool setForNow = false);

    const PortReading &reading() const { return m_reading; }

    // The slider scale of each setting: its positions and the value each stands for.
    static int firstPosition(PortSetting setting);
    static int lastPosition(PortSetting setting);
    static int valueAt(PortSetting setting, int position);
    // The position of a value; for one between the scale's values, the nearest below it.
    static int positionOf(PortSetting setting, int value);

    // FIFO in use, as chosen, else as read (in use while either size is above one byte).
    bool fifoInUse() const;
    void chooseFifoInUse(bool inUse);
    // False, and nothing chosen, for a position outside the setting's scale.
    bool choosePosition(PortSetting setting, int position);
    // What the value label shows: the chosen value, else the one read (empty: not available).
    std::optional<int> shown(PortSetting setting) const;

    // The writes to the port a Set makes, in the order made.
    std::vector<PortWrite> pendingWrites() const;
    // What the rule keeps after a Set: the values shown that a rule can set (not the transmit FIFO
    // size, which only the serial ioctl changes).
    KeptValues keptAfterSet() const;
    // Makes the writes, then keeps the values in the rule when they differ from what it keeps; every
    // write is tried, and each one that fails gives a text for the user, as does a rule not kept.
    SetFailures apply(const std::string &port, const SerialPortTree &tree, UartIoctl &ioctl) const;

private:
    std::optional<int> stored(PortSetting setting) const;
    // The rule's value where it stands for the port's setting.
    std::optional<int> kept(PortSetting setting) const;
    // What is shown while nothing is chosen: the kept value, else the port's.
    std::optional<int> unchosen(PortSetting setting) const;

    PortReading m_reading;
    bool m_setForNow = false;
    std::optional<bool> m_fifoInUse;
    std::array<std::optional<int>, kPortSettingCount> m_chosen; // by PortSetting
};
