#include "portcontrol/Fifoform.h"
#include "support/FakeSysfsTree.h"
#include "support/RecordingUartIoctl.h"
#include "support/TempProgramFolder.h"
#include "support/WithoutFileOverride.h"
#include "support/qt/Gallery.h"
#include "support/qt/PumpEvents.h"
#include "support/qt/QtTestApp.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <ostream>
#include <sys/stat.h>

namespace {

class RecordingMessages : public PortMessages {
public:
    void showMessage(const std::string &text) override
    {
        texts.push_back(text);
        windowShownFirst.push_back(window && window->windowHandle() && window->windowHandle()->isVisible());
    }
    std::vector<std::string> texts;
    // For each message, whether the window was on the screen when it came.
    std::vector<bool> windowShownFirst;
    QWidget *window = nullptr;
};

const std::string kUnsupported = "This COM Port is attached to an unsupported converter type.";

class FifoformTest : public ::testing::Test {
protected:
    FifoformTest()
    {
        qtTestApp();
        std::filesystem::create_directories(rulesFile().parent_path());
    }
    std::filesystem::path rulesFile() const { return folder.path() / "etc/udev/rules.d/99-pellvane.rules"; }

    // Shows the window, which then lists the ports and selects the first.
    TFormPellvane &show()
    {
        window = std::make_unique<TFormPellvane>(folder.path(), ioctl, messages);
        messages.window = window.get();
        window->show();
        EXPECT_TRUE(pumpEventsUntil([&] { return !window->ButtonEnumerate->isEnabled(); }));
        return *window;
    }
    void select(const QString &port)
    {
        const auto found = window->ListBox1->findItems(port, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        window->ListBox1->setCurrentItem(found.front());
    }

    TempProgramFolder folder;
    FakeSysfsTree sysfs{folder.path()};
    RecordingUartIoctl ioctl;
    RecordingMessages messages;
    std::unique_ptr<TFormPellvane> window;
};

TEST_F(FifoformTest, ShowingListsThePortsAndShowsTheFirst)
{
    sysfs.addUart("ttyS0", "16", "8");
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16");
    TFormPellvane &form = show();

    EXPECT_EQ(form.windowTitle(), "Port Control");
    ASSERT_EQ(form.ListBox1->count(), 2);
    EXPECT_EQ(form.ListBox1->currentRow(), 0);
    EXPECT_FALSE(form.ButtonEnumerate->isVisible());
    EXPECT_TRUE(form.ButtonSet->isEnabled());
    EXPECT_EQ(form.LabelRxBuffer->text(), "Receive Buffer:");
    EXPECT_EQ(form.Label3->text(), "8");
    EXPECT_EQ(form.TrackBarRxBuffer->value(), 2);
    EXPECT_EQ(form.Label4->text(), "16");
    EXPECT_EQ(form.TrackBarTxBuffer->value(), 16);
    EXPECT_TRUE(form.CheckBoxUseFIFOBuffer->isChecked());
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(FifoformTest, NoPortsLeaveTheListEmptyAndSetDoesNothing)
{
    TFormPellvane &form = show();
    EXPECT_EQ(form.ListBox1->count(), 0);
    form.ButtonSet->click();
    EXPECT_TRUE(ioctl.calls.empty());
    EXPECT_TRUE(messages.texts.empty());
}

// The message comes over the window, not on its own before it.
TEST_F(FifoformTest, AnUnsupportedPortSaysSoAndDisablesTheSettings)
{
    sysfs.addOther("ttyACM0", "usb", "cdc_acm");
    TFormPellvane &form = show();

    EXPECT_EQ(messages.texts, std::vector<std::string>{kUnsupported});
    EXPECT_EQ(messages.windowShownFirst, std::vector<bool>{true});
    for (QWidget *control : std::initializer_list<QWidget *>{
             form.CheckBoxUseFIFOBuffer, form.TrackBarRxBuffer, form.TrackBarTxBuffer, form.ButtonSet})
        EXPECT_FALSE(control->isEnabled());
}

TEST_F(FifoformTest, ALatencyConverterShowsAndWritesItsTimerAlone)
{
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16\n");
    TFormPellvane &form = show();

    EXPECT_EQ(form.LabelRxBuffer->text(), "Latency Timer:");
    EXPECT_FALSE(form.CheckBoxUseFIFOBuffer->isEnabled());
    EXPECT_FALSE(form.TrackBarTxBuffer->isVisible());
    EXPECT_FALSE(form.Label4->isVisible());
    EXPECT_EQ(form.Label3->text(), "16");
    EXPECT_EQ(form.TrackBarRxBuffer->maximum(), 255);

    form.TrackBarRxBuffer->setValue(2);
    EXPECT_EQ(form.Label3->text(), "2");
    form.ButtonSet->click();
    EXPECT_EQ(FakeSysfsTree::read(sysfs.latencyFile("ttyUSB0")), "2\n");
    EXPECT_TRUE(ioctl.calls.empty());
    EXPECT_EQ(form.Label3->text(), "2"); // read again after the Set
}

TEST_F(FifoformTest, ValuesOffTheScaleAreShownAsTheyAreAndNotWrittenUnlessChanged)
{
    sysfs.addUart("ttyS0", "64", "16");
    TFormPellvane &form = show();

    EXPECT_EQ(form.Label4->text(), "64");
    EXPECT_EQ(form.Label3->text(), "16");
    form.ButtonSet->click();
    EXPECT_TRUE(ioctl.calls.empty());
    EXPECT_EQ(FakeSysfsTree::read(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes"), "16");

    form.TrackBarRxBuffer->setValue(1);
    form.ButtonSet->click();
    EXPECT_TRUE(ioctl.calls.empty());
    EXPECT_EQ(FakeSysfsTree::read(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes"), "4\n");
}

TEST_F(FifoformTest, SwitchingTheFifoOffSetsOneByteEachWhateverTheSliders)
{
    sysfs.addUart("ttyS0", "16", "8");
    TFormPellvane &form = show();

    form.TrackBarTxBuffer->setValue(8);
    form.CheckBoxUseFIFOBuffer->click();
    EXPECT_FALSE(form.TrackBarTxBuffer->isEnabled());
    EXPECT_FALSE(form.TrackBarRxBuffer->isEnabled());
    form.ButtonSet->click();

    EXPECT_EQ(ioctl.calls,
              (std::vector<RecordingUartIoctl::Call>{{(folder.path() / "dev/ttyS0").string(), 1}}));
    EXPECT_EQ(FakeSysfsTree::read(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes"), "1\n");
}

TEST_F(FifoformTest, AFailedWriteIsReported)
{
    sysfs.addUart("ttyS0", "16", "8");
    ioctl.result = EACCES;
    TFormPellvane &form = show();

    form.TrackBarTxBuffer->setValue(4);
    form.ButtonSet->click();
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("permission denied"), std::string::npos) << messages.texts[0];
    EXPECT_EQ(form.Label4->text(), "16"); // what the port still holds
}

TEST_F(FifoformTest, APortShowsWhatItsRuleKeepsAndSetKeepsWhatIsShown)
{
    const std::string byId = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    sysfs.addUart("ttyS0", "16", "8");
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16\n");
    sysfs.addById(byId, "ttyUSB0");
    FakeSysfsTree::write(
        rulesFile(), "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"4\"\n");
    TFormPellvane &form = show();

    // What the port gets at every start, though it holds 8 now; Set makes it hold that now too.
    EXPECT_EQ(form.Label3->text(), "4");
    EXPECT_EQ(form.TrackBarRxBuffer->value(), 1);
    QTest::mouseClick(form.ButtonSet, Qt::LeftButton);
    EXPECT_EQ(FakeSysfsTree::read(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes"), "4\n");

    // The converter has no rule yet: it shows what it holds; a new latency is set and kept.
    select("ttyUSB0");
    EXPECT_EQ(form.Label3->text(), "16");
    form.TrackBarRxBuffer->setFocus();
    QTest::keyClick(form.TrackBarRxBuffer, Qt::Key_Home);
    EXPECT_EQ(form.Label3->text(), "1");
    QTest::mouseClick(form.ButtonSet, Qt::LeftButton);
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
    EXPECT_EQ(FakeSysfsTree::read(sysfs.latencyFile("ttyUSB0")), "1\n");
    EXPECT_EQ(FakeSysfsTree::read(rulesFile()),
              "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"4\"\n"
              "ACTION==\"add\", SUBSYSTEM==\"tty\", SYMLINK==\"serial/by-id/" +
                  byId + "\", ATTR{device/latency_timer}=\"1\"\n");

    // Back at its defaults, as after a restart: the rule's value is what the window shows.
    FakeSysfsTree::write(sysfs.latencyFile("ttyUSB0"), "16\n");
    select("ttyS0");
    select("ttyUSB0");
    EXPECT_EQ(form.Label3->text(), "1");
    EXPECT_EQ(form.TrackBarRxBuffer->value(), 1);
}

TEST_F(FifoformTest, ASetThatCannotBeKeptSaysWhy)
{
    sysfs.addUart("ttyS0", "16", "8");
    TFormPellvane &form = show();
    std::filesystem::permissions(rulesFile().parent_path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        WithoutFileOverride ordinary;
        form.TrackBarRxBuffer->setFocus();
        QTest::keyClick(form.TrackBarRxBuffer, Qt::Key_End);
        QTest::mouseClick(form.ButtonSet, Qt::LeftButton);
    }
    std::filesystem::permissions(rulesFile().parent_path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(form.LabelKeptSettings->text(), "ttyS0: the settings were not kept for the next start: "
                                              "permission denied (changing port settings needs root "
                                              "rights).");
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
    EXPECT_FALSE(std::filesystem::exists(rulesFile()));
    EXPECT_EQ(form.Label3->text(), "14"); // set for now: the port holds it

    // Kept at the next Set, the window says no more.
    QTest::keyClick(form.TrackBarRxBuffer, Qt::Key_Home);
    QTest::mouseClick(form.ButtonSet, Qt::LeftButton);
    EXPECT_EQ(form.LabelKeptSettings->text(), "");
    EXPECT_TRUE(std::filesystem::exists(rulesFile()));
}

// A FIFO in place of the rules file would hold a plain open for ever: the window still comes, with
// the ports as they are now, and says in itself, with no box, why the kept settings are not used, at
// start and at a Set.
TEST_F(FifoformTest, ARulesFileOfAnotherKindIsNotUsedAndTheWindowSaysWhy)
{
    sysfs.addUart("ttyS0", "16", "8");
    ASSERT_EQ(::mkfifo(rulesFile().c_str(), 0644), 0);
    TFormPellvane &form = show();
    const std::string why = rulesFile().string() + " is not a regular file.";
    EXPECT_EQ(form.LabelKeptSettings->text().toStdString(),
              "The settings kept for the ports' next starts are not used: " + why);
    EXPECT_EQ(form.Label3->text(), "8"); // what the port holds

    form.TrackBarRxBuffer->setFocus();
    QTest::keyClick(form.TrackBarRxBuffer, Qt::Key_End);
    QTest::mouseClick(form.ButtonSet, Qt::LeftButton);
    EXPECT_EQ(form.LabelKeptSettings->text().toStdString(),
              "ttyS0: the settings were not kept for the next start: " + why);
    EXPECT_EQ(form.Label3->text(), "14"); // set for now: the port holds it
    EXPECT_EQ(std::filesystem::status(rulesFile()).type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
}

// A rules file linked in is read as udev reads it, and a Set, which would write through the link,
// keeps nothing and says why in the window; a link to /dev/null, which turns the file off, keeps none.
TEST_F(FifoformTest, ALinkedRulesFileIsReadAndTheWindowSaysWhyASetIsNotKept)
{
    sysfs.addUart("ttyS0", "16", "8");
    const std::string kept =
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"4\"\n";
    const std::filesystem::path target = folder.path() / "site.rules";
    FakeSysfsTree::write(target, kept);
    std::filesystem::create_symlink(target, rulesFile());
    TFormPellvane &form = show();
    EXPECT_EQ(form.LabelKeptSettings->text(), "");
    EXPECT_EQ(form.Label3->text(), "4"); // what the rule keeps, though the port holds 8

    QTest::mouseClick(form.ButtonSet, Qt::LeftButton); // sets the port, the rule keeps that already
    EXPECT_EQ(FakeSysfsTree::read(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes"), "4\n");
    EXPECT_EQ(form.LabelKeptSettings->text(), "");
    form.TrackBarRxBuffer->setFocus();
    QTest::keyClick(form.TrackBarRxBuffer, Qt::Key_End);
    QTest::mouseClick(form.ButtonSet, Qt::LeftButton);
    EXPECT_EQ(FakeSysfsTree::read(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes"), "14\n");
    EXPECT_EQ(form.LabelKeptSettings->text().toStdString(),
              "ttyS0: the settings were not kept for the next start: " + rulesFile().string() +
                  " is a link, which Pellvane does not write through.");
    EXPECT_EQ(FakeSysfsTree::read(target), kept);
    EXPECT_TRUE(std::filesystem::is_symlink(rulesFile()));
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();

    std::filesystem::remove(rulesFile());
    std::filesystem::create_symlink("/dev/null", rulesFile());
    show();
    EXPECT_EQ(window->LabelKeptSettings->text().toStdString(),
              "The settings kept for the ports' next starts are not used: " + rulesFile().string() +
                  " is a link to /dev/null, which turns it off.");
    EXPECT_EQ(window->Label3->text(), "14"); // what the port holds
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
}

// A Set through a linked rules file sets the port for now and keeps nothing. The window then shows
// what the port holds, not what the rule keeps: after the Set, when the port is chosen again, and
// after another port; a further Set puts none of the rule's values back.
struct RefusedKeep {
    const char *name;
    const char *port; // the other kind of port is beside it
    bool toDevNull;   // else the link leads to a rules file that keeps a value for each port
    const char *shownFirst;
    const char *held; // what the port holds after a Set at the slider's end
    int heldPosition;
};

// Named in ctest's list by its row.
void PrintTo(const RefusedKeep &c, std::ostream *out)
{
    *out << c.name;
}

class FifoformRefusedKeep : public FifoformTest, public ::testing::WithParamInterface<RefusedKeep> {};

TEST_P(FifoformRefusedKeep, ThePortShowsWhatItHoldsAfterASetThatWasNotKept)
{
    const RefusedKeep &c = GetParam();
    const std::string byId = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    sysfs.addUart("ttyS0", "16", "8");
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16\n");
    sysfs.addById(byId, "ttyUSB0");
    const std::string rules =
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"4\"\n"
        "ACTION==\"add\", SUBSYSTEM==\"tty\", SYMLINK==\"serial/by-id/" +
        byId + "\", ATTR{device/latency_timer}=\"1\"\n";
    const std::filesystem::path target = c.toDevNull ? "/dev/null" : folder.path() / "site.rules";
    if (!c.toDevNull)
        FakeSysfsTree::write(target, rules);
    std::filesystem::create_symlink(target, rulesFile());
    const std::string port = c.port;
    const bool uart = port == "ttyS0";
    const std::filesystem::path portFile =
        uart ? sysfs.ttyFolder(port) / "rx_trig_bytes" : sysfs.latencyFile(port);
    TFormPellvane &form = show();
    select(QString::fromStdString(port));
    EXPECT_EQ(form.Label3->text().toStdString(), c.shownFirst);

    form.TrackBarRxBuffer->setFocus();
    QTest::keyClick(form.TrackBarRxBuffer, Qt::Key_End);
    QTest::mouseClick(form.ButtonSet, Qt::LeftButton);
    const std::string why = c.toDevNull ? " is a link to /dev/null, which turns it off."
                                        : " is a link, which Pellvane does not write through.";
    const std::string notKept =
        port + ": the settings were not kept for the next start: " + rulesFile().string() + why;
    const auto expectHeld = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(FakeSysfsTree::read(portFile), c.held + std::string("\n"));
        EXPECT_EQ(form.Label3->text().toStdString(), c.held);
        EXPECT_EQ(form.TrackBarRxBuffer->value(), c.heldPosition);
        EXPECT_EQ(form.LabelKeptSettings->text().toStdString(), notKept);
    };
    expectHeld("after the Set");
    form.ListBox1Click(); // a click on the port in the list
    expectHeld("chosen again");
    select(uart ? "ttyUSB0" : "ttyS0");
    select(QString::fromStdString(port));
    expectHeld("after another port");
    QTest::mouseClick(form.ButtonSet, Qt::LeftButton);
    expectHeld("after a further Set");

    EXPECT_TRUE(ioctl.calls.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(rulesFile()));
    if (!c.toDevNull) {
        EXPECT_EQ(FakeSysfsTree::read(target), rules);
    }
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
}

INSTANTIATE_TEST_SUITE_P(
    Links, FifoformRefusedKeep,
    ::testing::Values(RefusedKeep{"ReceiveTriggerLinkedToAFile", "ttyS0", false, "4", "14", 3},
                      RefusedKeep{"ReceiveTriggerLinkedToDevNull", "ttyS0", true, "8", "14", 3},
                      RefusedKeep{"LatencyTimerLinkedToAFile", "ttyUSB0", false, "1", "255", 255},
                      RefusedKeep{"LatencyTimerLinkedToDevNull", "ttyUSB0", true, "16", "255", 255}),
    [](const ::testing::TestParamInfo<RefusedKeep> &info) { return std::string(info.param.name); });

// Once a Set leaves the port at what its rule keeps, the port shows the rule's values again.
TEST_F(FifoformTest, ASetThatTheRuleKeepsShowsTheRulesValuesAgain)
{
    sysfs.addUart("ttyS0", "16", "8");
    FakeSysfsTree::write(
        folder.path() / "site.rules",
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"4\"\n");
    std::filesystem::create_symlink(folder.path() / "site.rules", rulesFile());
    TFormPellvane &form = show();
    form.TrackBarRxBuffer->setValue(3);
    form.ButtonSet->click();
    ASSERT_EQ(form.Label3->text().toStdString(), "14");
    ASSERT_NE(form.LabelKeptSettings->text().toStdString(), "");

    form.TrackBarRxBuffer->setValue(1);
    form.ButtonSet->click();
    EXPECT_EQ(FakeSysfsTree::read(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes"), "4\n");
    EXPECT_EQ(form.LabelKeptSettings->text(), "");
    // Changed meanwhile by other means, the port shows its rule's value, as any port with a rule does.
    FakeSysfsTree::write(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes", "8");
    form.ListBox1Click();
    EXPECT_EQ(form.Label3->text().toStdString(), "4");
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
}

TEST_F(FifoformTest, TheProgramIsLaidWhereTheMainWindowStartsIt)
{
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(QUARNEL_BIN_DIR) / "FIFO/pellvane"));
}

TEST_F(FifoformTest, GalleryOfEachPortKind)
{
    sysfs.addUart("ttyS0", "16", "8");
    sysfs.addUart("ttyS1", "64", std::nullopt);
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16");
    sysfs.addOther("ttyACM0", "usb", "cdc_acm");
    show();

    const std::pair<const char *, const char *> views[] = {{"ttyS0", "pellvane-uart"},
                                                           {"ttyS1", "pellvane-uart-not-available"},
                                                           {"ttyUSB0", "pellvane-usb-latency"},
                                                           {"ttyACM0", "pellvane-unsupported"}};
    for (const auto &[port, name] : views) {
        select(port);
        EXPECT_TRUE(saveToGallery(*window, name)) << name;
    }

    // What the window says of the kept settings, at start and after a Set.
    std::filesystem::create_symlink("/dev/null", rulesFile());
    show();
    EXPECT_TRUE(saveToGallery(*window, "pellvane-kept-settings-off"))
        << window->LabelKeptSettings->text().toStdString();
    std::filesystem::remove(rulesFile());
    FakeSysfsTree::write(folder.path() / "site.rules", "");
    std::filesystem::create_symlink(folder.path() / "site.rules", rulesFile());
    show();
    select("ttyS0");
    window->TrackBarRxBuffer->setValue(3);
    window->ButtonSet->click();
    EXPECT_TRUE(saveToGallery(*window, "pellvane-not-kept"))
        << window->LabelKeptSettings->text().toStdString();
}

} // namespace
