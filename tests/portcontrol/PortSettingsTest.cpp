#include "portcontrol/PortSettings.h"
#include "support/FakeSysfsTree.h"
#include "support/RecordingUartIoctl.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

using S = PortSetting;

TEST(PortSettings, SlidersStandForTheirValuesAndAValueOffTheScaleFindsTheNearestBelow)
{
    struct Case {
        PortSetting setting;
        int position;
        int value;
    };
    const Case scale[] = {{S::ReceiveTrigger, 0, 1},  {S::ReceiveTrigger, 1, 4},  {S::ReceiveTrigger, 2, 8},
                          {S::ReceiveTrigger, 3, 14}, {S::TransmitFifo, 1, 1},    {S::TransmitFifo, 16, 16},
                          {S::LatencyTimer, 1, 1},    {S::LatencyTimer, 255, 255}};
    for (const Case &c : scale) {
        EXPECT_EQ(PortSettings::valueAt(c.setting, c.position), c.value) << c.position;
        EXPECT_EQ(PortSettings::positionOf(c.setting, c.value), c.position) << c.value;
    }
    const Case offScale[] = {{S::ReceiveTrigger, 0, -1}, {S::ReceiveTrigger, 0, 2},
                             {S::ReceiveTrigger, 3, 16}, {S::TransmitFifo, 16, 64},
                             {S::TransmitFifo, 1, 0},    {S::LatencyTimer, 1, 0}};
    for (const Case &c : offScale)
        EXPECT_EQ(PortSettings::positionOf(c.setting, c.value), c.position) << c.value;
}

TEST(PortSettings, APositionOffTheScaleIsNotChosen)
{
    PortSettings settings(PortReading{PortKind::StandardUart, 16, 8, std::nullopt});
    EXPECT_FALSE(settings.choosePosition(S::ReceiveTrigger, 4));
    EXPECT_FALSE(settings.choosePosition(S::TransmitFifo, 17));
    EXPECT_FALSE(settings.choosePosition(S::TransmitFifo, 0));
    EXPECT_EQ(settings.shown(S::ReceiveTrigger), 8);
    EXPECT_EQ(settings.shown(S::TransmitFifo), 16);
    EXPECT_TRUE(settings.pendingWrites().empty());
}

TEST(PortSettings, TheFifoIsInUseWhileEitherSizeIsAboveOneByte)
{
    const std::optional<int> none;
    struct Case {
        std::optional<int> transmitFifo, receiveTrigger;
        bool inUse;
    };
    const Case cases[] = {{16, 8, true}, {1, 1, false},    {16, 1, true},
                          {1, 4, true},  {1, none, false}, {none, none, false}};
    for (const Case &c : cases)
        EXPECT_EQ(PortSettings(PortReading{PortKind::StandardUart, c.transmitFifo, c.receiveTrigger, none})
                      .fifoInUse(),
                  c.inUse);
}

TEST(PortSettings, ASetWritesOnlyWhatTheUserChanged)
{
    const std::optional<int> none;
    const PortReading uart{PortKind::StandardUart, 16, 8, none};
    const PortReading offScale{PortKind::StandardUart, 64, 16, none};
    const PortReading noTrigger{PortKind::StandardUart, 16, none, none};
    const PortReading fifoOff{PortKind::StandardUart, 1, 1, none};
    const PortReading converter{PortKind::UsbConverter, none, none, 16};
    const PortReading noLatency{PortKind::UsbConverter, none, none, none};
    const PortReading unsupported{};
    using Choose = std::function<void(PortSettings &)>;
    const auto position = [](PortSetting setting, int at) {
        return [=](PortSettings &s) { s.choosePosition(setting, at); };
    };
    const auto fifo = [](bool inUse) { return [=](PortSettings &s) { s.chooseFifoInUse(inUse); }; };
    struct Case {
        const char *what;
        PortReading reading;
        std::vector<Choose> choices;
        std::vector<PortWrite> writes;
    };
    const Case cases[] = {
        {"nothing changed", uart, {}, {}},
        {"both sizes",
         uart,
         {position(S::TransmitFifo, 4), position(S::ReceiveTrigger, 3)},
         {{S::TransmitFifo, 4}, {S::ReceiveTrigger, 14}}},
        {"moved and back", uart, {position(S::ReceiveTrigger, 0), position(S::ReceiveTrigger, 2)}, {}},
        {"FIFO off stands over the sliders",
         uart,
         {position(S::TransmitFifo, 8), position(S::ReceiveTrigger, 1), fifo(false)},
         {{S::TransmitFifo, 1}, {S::ReceiveTrigger, 1}}},
        {"FIFO off, already one byte each", fifoOff, {fifo(false)}, {}},
        {"FIFO on again",
         fifoOff,
         {fifo(true), position(S::TransmitFifo, 16), position(S::ReceiveTrigger, 2)},
         {{S::TransmitFifo, 16}, {S::ReceiveTrigger, 8}}},
        {"values off the scale stay", offScale, {}, {}},
        {"only the moved one of two off the scale",
         offScale,
         {position(S::ReceiveTrigger, 2)},
         {{S::ReceiveTrigger, 8}}},
        {"FIFO off without a trigger",
         noTrigger,
         {position(S::ReceiveTrigger, 1), fifo(false)},
         {{S::TransmitFifo, 1}}},
        {"a missing trigger is never written", noTrigger, {position(S::ReceiveTrigger, 3)}, {}},
        {"latency", converter, {position(S::LatencyTimer, 1)}, {{S::LatencyTimer, 1}}},
        {"latency unchanged, FIFO choices ignored",
         converter,
         {fifo(false), position(S::TransmitFifo, 4)},
         {}},
        {"missing latency", noLatency, {position(S::LatencyTimer, 50)}, {}},
        {"unsupported", unsupported, {fifo(false), position(S::TransmitFifo, 4)}, {}},
    };
    for (const Case &c : cases) {
        PortSettings settings(c.reading);
        for (const Choose &choose : c.choices)
            choose(settings);
        EXPECT_EQ(settings.pendingWrites(), c.writes) << c.what;
    }
}

TEST(PortSettings, EveryWriteIsTriedAndEachFailureReported)
{
    TempProgramFolder folder;
    FakeSysfsTree sysfs(folder.path());
    sysfs.addUart("ttyS0", "16", "8");
    const SerialPortTree tree(folder.path());
    RecordingUartIoctl ioctl;
    ioctl.result = EPERM;

    PortSettings settings(tree.readPort("ttyS0"));
    settings.choosePosition(S::TransmitFifo, 8);
    settings.choosePosition(S::ReceiveTrigger, 3);
    std::vector<std::string> failures = settings.apply("ttyS0", tree, ioctl);

    EXPECT_EQ(ioctl.calls, (std::vector<RecordingUartIoctl::Call>{{tree.devicePath("ttyS0"), 8}}));
    EXPECT_EQ(FakeSysfsTree::read(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes"), "14\n");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "ttyS0: the transmit FIFO size was not set to 8: permission denied (changing port "
                           "settings needs root rights).");

    // The port lost its trigger file after it was read: the failure names the cause.
    std::filesystem::remove(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes");
    ioctl.result = 0;
    failures = settings.apply("ttyS0", tree, ioctl);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0],
              "ttyS0: the receive FIFO trigger level was not set to 14: No such file or directory.");
    EXPECT_EQ(ioctl.calls.size(), 2u);
}

} // namespace
