/*
 * Turns one port's reading and the user's choices into slider scales, shown values, writes to the
 * port and values kept in the udev rule. The window calls choosePosition and chooseFifoInUse,
 * reads shown, and on a Set calls apply. apply sends pendingWrites through the tree or the ioctl,
 * then passes keptAfterSet to the tree's rule file. Each setting's scale, its field in PortReading
 * and its name in failure texts come from one table indexed by PortSetting.
 */
#include "PortSettings.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <system_error>
#include <utility>

namespace {

// The receive FIFO trigger levels of the 16550, in bytes, one per slider position.
constexpr int kReceiveTriggerLevels[] = {1, 4, 8, 14};
// Switching the FIFO off leaves one byte on each side.
constexpr int kFifoOffBytes = 1;

// One row per setting: the slider's position range, the PortReading field that holds its read
// value, and its name.
struct SettingRow {
    int firstPosition;
    int lastPosition;
    std::optional<int> PortReading::*stored;
    const char *name; // in failure texts
};

// By PortSetting. The transmit FIFO and the latency timer slide over their values themselves, the
// receive trigger over the positions of its levels.
constexpr SettingRow kSettings[kPortSettingCount] = {
    {1, 16, &PortReading::transmitFifo, "transmit FIFO size"},
    {0, static_cast<int>(std::size(kReceiveTriggerLevels)) - 1, &PortReading::receiveTrigger,
     "receive FIFO trigger level"},
    {1, 255, &PortReading::latencyTimer, "latency timer"},
};

// Indexes by the enum's value, so kSettings must stay in the order of PortSetting's members.
const SettingRow &rowOf(PortSetting setting)
{
    return kSettings[static_cast<std::size_t>(setting)];
}

// Permission errors get a hint about root rights; any other errno gets the standard library's
// message for it.
std::string reasonText(int error)
{
    if (error == EACCES || error == EPERM)
        return "permission denied (changing port settings needs root rights).";
    return std::generic_category().message(error) + ".";
}

// Gives texts such as "ttyUSB0: the latency timer was not set to 16: " followed by the reason.
std::string failureText(const std::string &port, const PortWrite &write, int error)
{
    return port + ": the " + rowOf(write.setting).name + " was not set to " + std::to_string(write.value) +
           ": " + reasonText(error);
}

std::string notKeptText(const std::string &port, const std::string &reason)
{
    return port + ": the settings were not kept for the next start: " + reason;
}

} // namespace

PortSettings::PortSettings(PortReading reading, bool setForNow)
    : m_reading(std::move(reading)), m_setForNow(setForNow)
{
}

int PortSettings::firstPosition(PortSetting setting)
{
    return rowOf(setting).firstPosition;
}

int PortSettings::lastPosition(PortSetting setting)
{
    return rowOf(setting).lastPosition;
}

// Clamped first, so any position gives a value: receive position 2 gives 8, and position 7 is
// clamped to 3 and gives 14.
int PortSettings::valueAt(PortSetting setting, int position)
{
    position = std::clamp(position, firstPosition(setting), lastPosition(setting));
    if (setting == PortSetting::ReceiveTrigger)
        return kReceiveTriggerLevels[position];
    return position;
}

// upper_bound finds the first level above the value, so the level before it is the nearest one at
// or below it. Value 10 finds 14 at index 3 and gives position 2 (level 8). Value 0 finds index 0,
// and max keeps the result at position 0.
int PortSettings::positionOf(PortSetting setting, int value)
{
    if (setting != PortSetting::ReceiveTrigger)
        return std::clamp(value, firstPosition(setting), lastPosition(setting));
    const auto above =
        std::upper_bound(std::begin(kReceiveTriggerLevels), std::end(kReceiveTriggerLevels), value);
    return std::max(0, static_cast<int>(std::distance(std::begin(kReceiveTriggerLevels), above)) - 1);
}

std::optional<int> PortSettings::stored(PortSetting setting) const
{
    return m_reading.*rowOf(setting).stored;
}

// While setForNow is set, the rule's values no longer stand for the port's. The transmit FIFO size
// is never in the rule.
std::optional<int> PortSettings::kept(PortSetting setting) const
{
    if (m_setForNow)
        return std::nullopt;
    switch (setting) {
    case PortSetting::ReceiveTrigger:
        return m_reading.kept.receiveTrigger;
    case PortSetting::LatencyTimer:
        return m_reading.kept.latencyTimer;
    case PortSetting::TransmitFifo:
        break;
    }
    return std::nullopt;
}

std::optional<int> PortSettings::unchosen(PortSetting setting) const
{
    // What the rule keeps stands for the port's setting, where the port has it.
    const std::optional<int> now = stored(setting);
    const std::optional<int> rule = kept(setting);
    // A rule value counts only where the port also gave a value. Rule 8 with a read of 14 gives 8,
    // and rule 8 with no read value gives empty.
    return now && rule ? rule : now;
}

bool PortSettings::fifoInUse() const
{
    if (m_fifoInUse)
        return *m_fifoInUse;
    // A read transmit size of 16 means the FIFO is in use. Both sizes at 1, or both unread, mean
    // it is off.
    return unchosen(PortSetting::TransmitFifo).value_or(0) > kFifoOffBytes ||
           unchosen(PortSetting::ReceiveTrigger).value_or(0) > kFifoOffBytes;
}

void PortSettings::chooseFifoInUse(bool inUse)
{
    m_fifoInUse = inUse;
}

bool PortSettings::choosePosition(PortSetting setting, int position)
{
    // Rejected rather than clamped, so m_chosen only ever holds a value that lies on the scale.
    if (position < firstPosition(setting) || position > lastPosition(setting))
        return false;
    m_chosen[static_cast<std::size_t>(setting)] = valueAt(setting, position);
    return true;
}

std::optional<int> PortSettings::shown(PortSetting setting) const
{
    const std::optional<int> &choice = m_chosen[static_cast<std::size_t>(setting)];
    return choice ? choice : unchosen(setting);
}

std::vector<PortWrite> PortSettings::pendingWrites() const
{
    std::vector<PortWrite> writes;
    const auto add = [&](PortSetting setting, std::optional<int> target) {
        // A value the port does not offer is never written.
        const std::optional<int> now = stored(setting);
        // A setting the port gave no value for, or one already at the target, gives no write.
        if (now && target && *target != *now)
            writes.push_back({setting, *target});
    };
    // The chosen value, else the one the rule keeps: a Set makes the port hold what is shown.
    const auto choice = [&](PortSetting setting) {
        const std::optional<int> &chosen = m_chosen[static_cast<std::size_t>(setting)];
        return chosen ? chosen : kept(setting);
    };
    switch (m_reading.kind) {
    case PortKind::StandardUart:
        // Switching the FIFO off stands: both sizes go to one byte, whatever the sliders say.
        for (PortSetting setting : {PortSetting::TransmitFifo, PortSetting::ReceiveTrigger})
            add(setting, fifoInUse() ? choice(setting) : std::optional<int>(kFifoOffBytes));
        break;
    case PortKind::UsbConverter:
        add(PortSetting::LatencyTimer, choice(PortSetting::LatencyTimer));
        break;
    case PortKind::Unsupported:
        break;
    }
    return writes;
}

KeptValues PortSettings::keptAfterSet() const
{
    KeptValues values;
    const auto onScale = [](PortSetting setting, std::optional<int> value) -> std::optional<int> {
        // A value counts as on the scale only if it maps back to itself. Trigger 10 maps to
        // position 2, which is 8, so it is not kept. Latency 300 clamps to 255 and is not kept
        // either.
        if (value && PortSettings::valueAt(setting, PortSettings::positionOf(setting, *value)) == *value)
            return value;
        return std::nullopt;
    };
    switch (m_reading.kind) {
    case PortKind::StandardUart:
        // The transmit FIFO size has no attribute that a rule could set; it is not kept.
        if (stored(PortSetting::ReceiveTrigger))
            values.receiveTrigger =
                onScale(PortSetting::ReceiveTrigger,
                        fifoInUse() ? shown(PortSetting::ReceiveTrigger) : std::optional<int>(kFifoOffBytes));
        break;
    case PortKind::UsbConverter:
        if (stored(PortSetting::LatencyTimer))
            values.latencyTimer = onScale(PortSetting::LatencyTimer, shown(PortSetting::LatencyTimer));
        break;
    case PortKind::Unsupported:
        break;
    }
    return values;
}

SetFailures PortSettings::apply(const std::string &port, const SerialPortTree &tree, UartIoctl &ioctl) const
{
    SetFailures failures;
    // A failed write does not stop the others; each failure adds its own text.
    for (const PortWrite &write : pendingWrites()) {
        int error = 0;
        switch (write.setting) {
        case PortSetting::TransmitFifo:
            error = ioctl.setTransmitFifoSize(tree.devicePath(port), write.value);
            break;
        case PortSetting::ReceiveTrigger:
            error = tree.writeReceiveTrigger(port, write.value);
            break;
        case PortSetting::LatencyTimer:
            error = tree.writeLatencyTimer(port, write.value);
            break;
        }
        if (error != 0)
            failures.writes.push_back(failureText(port, write, error));
    }
    const KeptValues keep = keptAfterSet();
    // The rule file is left alone when nothing can be kept or the rule already holds these values.
    if (keep.empty() || keep == m_reading.kept)
        return failures;
    // With no match, no rule line could find the port again.
    if (m_reading.match.empty()) {
        failures.notKept = notKeptText(port, "udev gives the port no name in /dev/serial that a rule could "
                                             "find it by.");
    } else {
        // A file of the wrong kind, or a link, at the rule's place says what it is.
        std::string reason;
        // The tree's own reason, when it gives one, is used in place of the errno's message.
        if (const int error = tree.keep(m_reading.match, keep, &reason); error != 0)
            failures.notKept = notKeptText(port, reason.empty() ? reasonText(error) : reason + ".");
    }
    return failures;
}
