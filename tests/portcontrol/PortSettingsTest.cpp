#include "portcontrol/PortSettings.h"
#include "support/FakeSysfsTree.h"
#include "support/RecordingUartIoctl.h"
#include "support/TempProgramFolder.h"
#include "support/WithoutFileOverride.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>

// A failed comparison shows the texts.
void PrintTo(const SetFailures &failures, std::ostream *out)
{
    *out << "{writes:";
    for (const std::string &text : failures.writes)
        *out << " \"" << text << "\"";
    *out << ", not kept: \"" << failures.notKept << "\"}";
}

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
    std::filesystem::create_directories(folder.path() / "etc/udev/rules.d");
    const SerialPortTree tree(folder.path());
    RecordingUartIoctl ioctl;
    ioctl.result = EPERM;

    PortSettings settings(tree.readPort("ttyS0"));
    settings.choosePosition(S::TransmitFifo, 8);
    settings.choosePosition(S::ReceiveTrigger, 3);
    SetFailures failures = settings.apply("ttyS0", tree, ioctl);

    EXPECT_EQ(ioctl.calls, (std::vector<RecordingUartIoctl::Call>{{tree.devicePath("ttyS0"), 8}}));
    EXPECT_EQ(FakeSysfsTree::read(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes"), "14\n");
    EXPECT_EQ(failures.notKept, "");
    ASSERT_EQ(failures.writes.size(), 1u);
    EXPECT_EQ(failures.writes[0],
              "ttyS0: the transmit FIFO size was not set to 8: permission denied (changing port "
              "settings needs root rights).");

    // The port lost its trigger file after it was read: the failure names the cause.
    std::filesystem::remove(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes");
    ioctl.result = 0;
    failures = settings.apply("ttyS0", tree, ioctl);
    ASSERT_EQ(failures.writes.size(), 1u);
    EXPECT_EQ(failures.writes[0],
              "ttyS0: the receive FIFO trigger level was not set to 14: No such file or directory.");
    EXPECT_EQ(ioctl.calls.size(), 2u);
}

// What a Set leaves the rule keeping, and what it writes to a port whose rule keeps another value.
TEST(PortSettings, ASetKeepsWhatIsShownWhereARuleCanSetIt)
{
    const std::optional<int> none;
    const KeptValues nothing;
    const auto reading = [](PortKind kind, std::optional<int> transmit, std::optional<int> receive,
                            std::optional<int> latency, KeptValues kept = {}) {
        PortReading r{kind, transmit, receive, latency};
        r.kept = kept;
        return r;
    };
    const PortReading uart = reading(PortKind::StandardUart, 16, 8, none);
    const PortReading uartKept4 = reading(PortKind::StandardUart, 16, 8, none, {4, none});
    const PortReading converterKept2 = reading(PortKind::UsbConverter, none, none, 16, {none, 2});
    using Choose = std::function<void(PortSettings &)>;
    const auto position = [](PortSetting setting, int at) {
        return [=](PortSettings &s) { s.choosePosition(setting, at); };
    };
    struct Case {
        const char *what;
        PortReading reading;
        std::vector<Choose> choices;
        std::optional<int> shownReceive;
        std::vector<PortWrite> writes;
        KeptValues kept;
        bool setForNow = false;
    };
    const Case cases[] = {
        {"unchanged port: its value is kept", uart, {}, 8, {}, {8, none}},
        {"transmit size is not kept",
         uart,
         {position(S::TransmitFifo, 4)},
         8,
         {{S::TransmitFifo, 4}},
         {8, none}},
        {"the rule's value is shown and set", uartKept4, {}, 4, {{S::ReceiveTrigger, 4}}, {4, none}},
        {"a choice over the rule",
         uartKept4,
         {position(S::ReceiveTrigger, 3)},
         14,
         {{S::ReceiveTrigger, 14}},
         {14, none}},
        {"FIFO off keeps one byte",
         uart,
         {[](PortSettings &s) { s.chooseFifoInUse(false); }},
         8,
         {{S::TransmitFifo, 1}, {S::ReceiveTrigger, 1}},
         {1, none}},
        {"a value off the scale is not kept",
         reading(PortKind::StandardUart, 64, 16, none),
         {},
         16,
         {},
         nothing},
        {"a rule for a setting the port lacks is not shown",
         reading(PortKind::StandardUart, 16, none, none, {4, none}),
         {},
         none,
         {},
         nothing},
        {"latency from the rule", converterKept2, {}, none, {{S::LatencyTimer, 2}}, {none, 2}},
        {"latency chosen",
         converterKept2,
         {position(S::LatencyTimer, 1)},
         none,
         {{S::LatencyTimer, 1}},
         {none, 1}},
        {"unsupported", PortReading{}, {}, none, {}, nothing},
        // Set for now, the port's values stand: a Set writes nothing back and keeps what it holds.
        {"set for now: the port's value", uartKept4, {}, 8, {}, {8, none}, true},
        {"set for now, chosen back to the rule's",
         uartKept4,
         {position(S::ReceiveTrigger, 1)},
         4,
         {{S::ReceiveTrigger, 4}},
         {4, none},
         true},
        {"set for now: the port's latency", converterKept2, {}, none, {}, {none, 16}, true},
    };
    for (const Case &c : cases) {
        PortSettings settings(c.reading, c.setForNow);
        for (const Choose &choose : c.choices)
            choose(settings);
        EXPECT_EQ(settings.shown(S::ReceiveTrigger), c.shownReceive) << c.what;
        EXPECT_EQ(settings.pendingWrites(), c.writes) << c.what;
        EXPECT_EQ(settings.keptAfterSet(), c.kept) << c.what;
    }
    EXPECT_EQ(PortSettings(converterKept2).shown(S::LatencyTimer), 2);
}

class PortSettingsRuleTest : public ::testing::Test {
protected:
    PortSettingsRuleTest() { std::filesystem::create_directories(rulesFile().parent_path()); }
    std::filesystem::path rulesFile() const { return folder.path() / "etc/udev/rules.d/99-pellvane.rules"; }

    TempProgramFolder folder;
    FakeSysfsTree sysfs{folder.path()};
    SerialPortTree tree{folder.path()};
    RecordingUartIoctl ioctl;
};

TEST_F(PortSettingsRuleTest, ASetWritesTheRuleOnlyWhenWhatItKeepsChanges)
{
    sysfs.addUart("ttyS0", "16", "8");
    EXPECT_EQ(PortSettings(tree.readPort("ttyS0")).apply("ttyS0", tree, ioctl), SetFailures{});
    const std::string kept = FakeSysfsTree::read(rulesFile());
    EXPECT_NE(kept.find("KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"8\""), std::string::npos) << kept;

    // Read again, the port shows the rule's value and a Set leaves the rule alone, so an ordinary
    // user's Set that changes nothing meets no refusal.
    std::filesystem::permissions(rulesFile().parent_path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        WithoutFileOverride ordinary;
        PortSettings again(tree.readPort("ttyS0"));
        EXPECT_EQ(again.reading().kept, (KeptValues{8, std::nullopt}));
        EXPECT_EQ(again.apply("ttyS0", tree, ioctl), SetFailures{});

        // A change that cannot be kept says so as a refused write to the port does.
        again.choosePosition(S::ReceiveTrigger, 1);
        EXPECT_EQ(again.apply("ttyS0", tree, ioctl),
                  (SetFailures{{},
                               "ttyS0: the settings were not kept for the next start: permission denied "
                               "(changing port settings needs root rights)."}));
    }
    std::filesystem::permissions(rulesFile().parent_path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(FakeSysfsTree::read(rulesFile()), kept);
    EXPECT_EQ(FakeSysfsTree::read(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes"), "4\n"); // the port was set
}

TEST_F(PortSettingsRuleTest, AConverterIsKeptByItsStableNameOrNotAtAll)
{
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16");
    sysfs.addUsb("ttyUSB1", "ftdi_sio", "16");
    sysfs.addById("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0");
    // A name that would end the rule's value and add a key of its own is never used.
    sysfs.addById("usb-x\", RUN+=\"touch pwned", "ttyUSB1");

    PortSettings converter(tree.readPort("ttyUSB0"));
    converter.choosePosition(S::LatencyTimer, 1);
    EXPECT_EQ(converter.apply("ttyUSB0", tree, ioctl), SetFailures{});

    PortSettings crafted(tree.readPort("ttyUSB1"));
    crafted.choosePosition(S::LatencyTimer, 2);
    EXPECT_EQ(crafted.apply("ttyUSB1", tree, ioctl),
              (SetFailures{{},
                           "ttyUSB1: the settings were not kept for the next start: udev gives the port no "
                           "name in /dev/serial that a rule could find it by."}));
    EXPECT_EQ(FakeSysfsTree::read(sysfs.latencyFile("ttyUSB1")), "2\n"); // set for now all the same

    const std::string text = FakeSysfsTree::read(rulesFile());
    EXPECT_NE(text.find("ACTION==\"add\", SUBSYSTEM==\"tty\", SYMLINK==\"serial/by-id/"
                        "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\", ATTR{device/latency_timer}=\"1\"\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("RUN"), std::string::npos) << text;
}

} // namespace
