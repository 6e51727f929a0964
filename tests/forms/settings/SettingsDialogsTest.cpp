/*
 * Drives the serial, timing, broadcast and performance settings dialogs, and the dialog for a
 * single broadcast, with key clicks, mouse clicks and typing as an engineer would. Fixture tests
 * first write a settings file with storeSettings, which rebuilds the settings singleton from it.
 * They then show the dialog as the active window so that keys reach it. Outcomes are checked in
 * three ways: through the settings getters, by comparing written sections with expected files, and
 * through the messages the scripted message box records instead of showing. The BroadcastsFormTest
 * tests use no settings file and need only the Qt application.
 */
#include "SettingsDialogFixture.h"

#include "forms/settings/SettingsDialogSupport.h"
#include "forms/settings/TFormAdvancedConfig.h"
#include "forms/settings/TFormBasicConfig.h"
#include "forms/settings/TFormBdcastConfig.h"
#include "forms/settings/TFormBroadcasts.h"
#include "forms/settings/TFormTimingConfig.h"
#include "support/FakeSysfsTree.h"
#include "support/qt/Gallery.h"
#include "support/qt/ScriptedMessageBox.h"
#include "widgets/Spinner.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>

namespace {

TEST_F(SettingsDialogTest, SerialDialogShowsTheStoredLineAndOkWritesWhatWasChosen)
{
    // The test expects these stored values to show as follows: baud rate 1000 as 2400, even as
    // EVEN, and port 3 as COM3 with the device /dev/ttyS2, one below the port number.
    Configuration *settings = storeSettings("[Serial]\r\nCommsMode=Modem\r\nPort=3\r\nBaudRate=1000\r\n"
                                            "Parity=even\r\nStopBits=1\r\n[Session]\r\nName=Old\r\n");
    // Clears the flag first, so that the last expectation can only pass if OK sets it.
    settings->setSerialChanged(false);
    TFormBasicConfig dialog;
    // Points the port scan at a folder that does not exist, so no port is marked present and each
    // entry shows just its number and path.
    dialog.SetPortsRoot(m_folder.path() / "no-ports");
    showActive(dialog);
    EXPECT_EQ(dialog.ComboBoxCommsMode->currentText(), "Modem");
    EXPECT_EQ(dialog.ComboBoxSerialPort->currentText(), "COM3  /dev/ttyS2");
    EXPECT_EQ(dialog.ComboBoxBaudRate->currentText(), "2400");
    EXPECT_EQ(dialog.ComboBoxParity->currentText(), "EVEN");
    EXPECT_EQ(dialog.ComboBoxStopBits->currentText(), "1");
    // The comms-mode list has the focus on showing, which is why its function key steps it at
    // once. Every other key below needs one extra press to move the focus first.
    ASSERT_TRUE(dialog.ComboBoxCommsMode->hasFocus());

    // The list in front steps at once; the others take the focus first.
    auto press = [&](int key, int times) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    };
    press(Qt::Key_F2, 2);     // Modem -> RS-232 -> RS-485
    press(Qt::Key_F3, 1 + 4); // COM3 -> COM7
    // The device field follows the chosen port: COM7 gives /dev/ttyS6, the number less one, as
    // COM3 gave /dev/ttyS2.
    EXPECT_EQ(dialog.EditDevicePath->text(), "/dev/ttyS6");
    press(Qt::Key_F4, 1 + 2); // two entries on: 4800, 9600
    press(Qt::Key_F5, 1 + 1); // EVEN -> MARK
    press(Qt::Key_F6, 1 + 2); // "1" -> "2"
    press(Qt::Key_F7, 1);
    EXPECT_TRUE(dialog.MaskEditYourName->hasFocus());
    typeInto(dialog.MaskEditYourName, QStringLiteral("Tester Name 12345")); // cut at 15
    press(Qt::Key_F8, 1);
    typeInto(dialog.MaskEditTestLocation, QStringLiteral("M25 J10 Gantry"));
    // Return in the last field accepts the dialog as OK does, so the dialog closes and the file is
    // written.
    QTest::keyClick(dialog.MaskEditTestLocation, Qt::Key_Return);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // writtenSections drops the CR line ends and joins just these two sections, so the expected
    // file is compared with LF line ends and nothing else in the file counts.
    EXPECT_EQ(writtenSections({"Serial", "Session"}), expected("serial.ini"));
    EXPECT_TRUE(settings->isSerialChanged());
}

TEST_F(SettingsDialogTest, SerialDialogOkWithoutChangesStillMarksTheLineChanged)
{
    Configuration *settings = storeSettings("[Serial]\r\nBaudRate=19200\r\n");
    settings->setSerialChanged(false);
    TFormBasicConfig dialog;
    dialog.SetPortsRoot(m_folder.path() / "no-ports");
    showActive(dialog);
    // OK sets the serial-changed flag even when nothing was touched, and the baud rate read from
    // the file stays as stored.
    dialog.OKBtn->click();
    EXPECT_TRUE(settings->isSerialChanged());
    EXPECT_EQ(settings->getBaudRate(), 19200);
}

// Each port shows its number and its device path, the ports present first and marked (by their
// by-id names where they have one); the path of the chosen number can be given, and OK writes it to
// [Ports].
TEST_F(SettingsDialogTest, SerialPortsShowTheirPathsAndAPathGivenIsWrittenToPorts)
{
    // Builds a fake device tree under the test folder: a UART ttyS0, a USB serial ttyUSB0 and a
    // by-id link naming ttyUSB0, so the scan finds two ports present.
    FakeSysfsTree sysfs(m_folder.path() / "root");
    sysfs.addUart("ttyS0", "16", "8");
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16");
    sysfs.addById("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0");
    Configuration *settings = storeSettings("[Serial]\r\nPort=1\r\n");
    ScriptedMessageBox boxes;
    TFormBasicConfig dialog(nullptr, &boxes);
    dialog.SetPortsRoot(sysfs.root());
    showActive(dialog);
    const QComboBox *ports = dialog.ComboBoxSerialPort;
    // Every number from COM1 to COM255 has an entry, present or not.
    ASSERT_EQ(ports->count(), 255);
    // The present UART takes COM1 and the present USB port takes COM2, shown by its by-id name.
    // COM3 is not present and shows /dev/ttyS2.
    EXPECT_EQ(ports->itemText(0), "COM1  /dev/ttyS0  (present)");
    EXPECT_EQ(ports->itemText(1),
              "COM2  /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0  (present)");
    EXPECT_EQ(ports->itemText(2), "COM3  /dev/ttyS2");
    // The stored Port=1 selects COM1, so the device field shows its path.
    EXPECT_EQ(dialog.EditDevicePath->text(), "/dev/ttyS0");

    // The first F3 moves the focus to the port list and the second steps it to COM2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(dialog.EditDevicePath->text(),
              "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    // Sizes the dialog to its hint before the gallery image, then opens the port list, scrolled to
    // its top, for a second image. The list is closed again before keys are sent to the dialog.
    dialog.resize(dialog.sizeHint());
    saveToGallery(dialog, QStringLiteral("serial-configuration"));
    dialog.ComboBoxSerialPort->showPopup();
    dialog.ComboBoxSerialPort->view()->scrollToTop();
    saveToGallery(*dialog.ComboBoxSerialPort->view(), QStringLiteral("serial-configuration-ports"));
    dialog.ComboBoxSerialPort->hidePopup();

    // A path that does not begin at the root is refused, and the dialog stays.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    // F9 moves the focus to the device field.
    ASSERT_TRUE(dialog.EditDevicePath->hasFocus());
    typeInto(dialog.EditDevicePath, QStringLiteral("ttyUSB3"));
    QTest::keyClick(dialog.EditDevicePath, Qt::Key_Return);
    // The scripted box records the refusal instead of showing it, so exactly one entry means
    // exactly one message.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "The device path must begin with /, as /dev/ttyUSB0 or /dev/serial/by-id/... do.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.EditDevicePath->hasFocus());
    // Also when the engineer has stepped on to another number: the list goes back to the one typed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    // Here the first F3 moves the focus from the device field to the list, and the second steps
    // from COM2 to COM3, index 2.
    ASSERT_EQ(ports->currentIndex(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, boxes.shown[0].text);
    EXPECT_TRUE(dialog.isVisible());
    // Refusing the path takes the list back to COM2, the number the path was typed for, and
    // returns the focus to the field with its text kept.
    EXPECT_EQ(ports->currentIndex(), 1);
    EXPECT_EQ(dialog.EditDevicePath->text(), "ttyUSB3");
    EXPECT_TRUE(dialog.EditDevicePath->hasFocus());

    typeInto(dialog.EditDevicePath, QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(ports->currentText(), "COM2  /dev/ttyUSB3") << "the entry shows the path being typed";
    QTest::keyClick(dialog.EditDevicePath, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // OK stores COM2 as the port and writes only COM2 to Ports, the one path that was given.
    EXPECT_EQ(settings->getPort(), 2);
    EXPECT_EQ(writtenSections({"Ports"}), "[Ports]\nCOM2=/dev/ttyUSB3\n");
    // Reading the written file again into a new singleton shows that the given path survives a
    // restart.
    storeSettings(readFile(iniPath()));
    EXPECT_EQ(Configuration::getInstance()->getPortPath(2), "/dev/ttyUSB3");
}

// A settings file that cannot be written: each dialog's OK says which file and why, and the values
// chosen hold in memory for the run.
TEST_F(SettingsDialogTest, AnUnwritableSettingsFileIsReportedAndTheValuesHold)
{
    // Each case makes one dialog with the given message box and changes one value. It then reads
    // that value back from the settings to compare with expected.
    struct Case {
        const char *name;
        std::function<std::unique_ptr<QDialog>(MessageBox *)> make;
        std::function<void(QDialog &)> change;
        std::function<int()> stored;
        int expected;
    };
    Configuration *settings = storeSettings("[Serial]\r\nBaudRate=2400\r\n");
    // Kept to show that a failed save leaves the file as it was.
    const std::string before = readFile(iniPath());
    // Something in the way of the new file.
    std::filesystem::create_directories(m_folder.path() / "quarnel.ini.new" / "blocker");
    // For the serial dialog, index 6 of the baud list is the 9600 that the case expects to be
    // held.
    const Case cases[] = {
        {"serial",
         [this](MessageBox *b) {
             auto d = std::make_unique<TFormBasicConfig>(nullptr, b);
             d->SetPortsRoot(m_folder.path() / "no-ports");
             return d;
         },
         [](QDialog &d) { static_cast<TFormBasicConfig &>(d).ComboBoxBaudRate->setCurrentIndex(6); },
         [=] { return settings->getBaudRate(); }, 9600},
        {"timing", [](MessageBox *b) { return std::make_unique<TFormTimingConfig>(nullptr, b); },
         [](QDialog &d) { static_cast<TFormTimingConfig &>(d).iIntegerOutputRetries->setValue(9); },
         [=] { return settings->getSerialRetries(); }, 9},
        {"broadcasts", [](MessageBox *b) { return std::make_unique<TFormBdcastConfig>(nullptr, b); },
         [](QDialog &d) { static_cast<TFormBdcastConfig &>(d).iIntegerOutputLumInterval->setValue(99); },
         [=] { return settings->getLuminanceBroadcastInterval(); }, 99},
        {"performance", [](MessageBox *b) { return std::make_unique<TFormAdvancedConfig>(nullptr, b); },
         [](QDialog &d) { static_cast<TFormAdvancedConfig &>(d).iIntegerOutputTimerRes->setValue(7); },
         [=] { return settings->getTimerResolution(); }, 7},
    };
    for (const Case &c : cases) {
        ScriptedMessageBox boxes;
        std::unique_ptr<QDialog> dialog = c.make(&boxes);
        showActive(*dialog);
        c.change(*dialog);
        // The dialogs are held as QDialog, so OK is found among the buttons by its text rather
        // than as a member.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("OK"))
                button->click();
        ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
        // The message names the settings file and the system's reason, with CRLF line breaks
        // between its parts.
        EXPECT_EQ(boxes.shown[0].text, "The settings cannot be saved.\r\n\r\nFile: " + iniPath().string() +
                                           "\r\nReason: Is a directory\r\n\r\nThe new settings hold until "
                                           "the program ends.")
            << c.name;
        EXPECT_EQ(boxes.shown[0].icon, MessageBox::Icon::Error) << c.name;
        // The dialog still closes as accepted. The new value is held in memory while the file
        // keeps its earlier text.
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(c.stored(), c.expected) << c.name;
        EXPECT_EQ(readFile(iniPath()), before) << c.name;
    }
}

TEST_F(SettingsDialogTest, TimingFieldsHoldTheirRangesAndOkWritesEveryValue)
{
    Configuration *settings = storeSettings("[Timing]\r\nSerialReplyTimeout=20\r\nKeepAliveTimeout=100\r\n");
    TFormTimingConfig dialog;
    showActive(dialog);
    // A stored value outside the range shows the nearest bound.
    EXPECT_EQ(dialog.iIntegerOutputSerialReplyTimeout->text(), "30");
    ASSERT_TRUE(dialog.iIntegerOutputRetries->hasFocus());

    // Each entry names the key that focuses a field, the text typed into it and the value the
    // field keeps. F3 with 10 keeps 30 and H with 500 keeps 300, so typed values are held to each
    // field's bounds.
    struct Typed {
        int key;
        const char *text;
        int shown;
    };
    const Typed typed[] = {
        {Qt::Key_F3, "10", 30},           {Qt::Key_F4, "5", 6}, {Qt::Key_H, "500", 300},
        {Qt::Key_F7, "3600000", 3600000}, {Qt::Key_C, "0", 0},  {Qt::Key_F, "4", 4},
    };
    for (const Typed &t : typed) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(t.key));
        // The cast checks that the key landed on a number field before typing into it.
        auto *field = dynamic_cast<SettingsNumberField *>(QApplication::focusWidget());
        ASSERT_NE(field, nullptr) << t.text;
        typeInto(field, QString::fromLatin1(t.text));
        // The typed number counts when the field is left.
        QTest::keyClick(field, Qt::Key_F2);
        EXPECT_EQ(field->value(), t.shown) << t.text;
    }
    // fields lists the number fields in order; the keep-alive timeout is the eighteenth.
    EXPECT_EQ(dialog.fields[17], dialog.iIntegerOutputKeepAliveTimeout);
    // The arrows stop at the bounds.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    // F7 focused fields[5], left at 3600000 by the table, so Up shows that value is the upper
    // bound.
    QTest::keyClick(dialog.fields[5], Qt::Key_Up);
    EXPECT_EQ(dialog.fields[5]->value(), 3600000);
    QTest::keyClick(dialog.fields[5], Qt::Key_C);
    EXPECT_TRUE(dialog.iIntegerOutputFastPollInter->hasFocus());
    // The C key focused the fast poll field, set to 0 by the table, so Down shows that 0 is its
    // lower bound.
    QTest::keyClick(dialog.iIntegerOutputFastPollInter, Qt::Key_Down);
    EXPECT_EQ(dialog.iIntegerOutputFastPollInter->value(), 0);
    // The spinner focuses its field and steps it.
    dialog.spinners[0]->onStep(1);
    EXPECT_TRUE(dialog.iIntegerOutputRetries->hasFocus());
    EXPECT_EQ(dialog.iIntegerOutputRetries->value(), 3);

    // Cleared here so the last expectation shows that the timing dialog's OK also marks the serial
    // line changed.
    settings->setSerialChanged(false);
    QTest::keyClick(dialog.iIntegerOutputRetries, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(writtenSections({"Timing"}), expected("timing.ini"));
    EXPECT_TRUE(settings->isSerialChanged());
}

TEST_F(SettingsDialogTest, BroadcastDialogKeepsStatesItsListsCannotShow)
{
    // ntp is an entry of neither transmission list, so both show no selection, index -1. A level
    // of 255 shows Not available, and an interval of 0 shows 1, the field's lower bound.
    storeSettings("[Broadcasts]\r\nFlasherSyncBroadcast=ntp\r\nFlasherSyncBroadcastInterval=0\r\n"
                  "LuminanceBroadcast=ntp\r\nLuminanceBroadcastLevel=255\r\n");
    TFormBdcastConfig dialog;
    showActive(dialog);
    EXPECT_EQ(dialog.ComboBoxLanternSyncBroadcast->currentIndex(), -1);
    EXPECT_EQ(dialog.ComboBoxLuminanceBroadcast->currentIndex(), -1);
    EXPECT_EQ(dialog.ComboBoxLuminanceBroadcastLevel->currentText(), "Not available");
    EXPECT_EQ(dialog.iIntegerOutputFlashSyncInterval->text(), "1");

    auto press = [&](int key, int times) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    };
    press(Qt::Key_F5, 2); // the luminance broadcast without an entry: the first step gives "ON"
    // Not available is the level list's first entry and each level n sits at index n, so seven
    // steps after the focusing press give 7.
    press(Qt::Key_F7, 1 + 7);
    EXPECT_EQ(dialog.ComboBoxLuminanceBroadcastLevel->currentText(), "7");
    press(Qt::Key_F6, 1);
    typeInto(dialog.iIntegerOutputLumInterval, QStringLiteral("4000"));
    press(Qt::Key_F9, 1 + 1); // udp -> tcp
    press(Qt::Key_F10, 1);
    typeInto(dialog.MaskEditMulticastIpAddress, QStringLiteral("224.0.0"));
    QTest::keyClick(dialog.MaskEditMulticastIpAddress, Qt::Key_Return);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The flasher-sync list was never touched, so the ntp state it could not show is left to the
    // written section to keep.
    EXPECT_EQ(writtenSections({"Broadcasts"}), expected("broadcasts.ini"));
}

// A stored level of 0 is "Not available" in both broadcast dialogs; a level no entry shows is kept.
TEST_F(SettingsDialogTest, BroadcastLevelZeroShowsNotAvailable)
{
    struct Case {
        const char *stored;
        const char *shown;
        int storedBack;
    };
    // Each case gives the stored level, the text shown and the level read back after OK. 0 shows
    // Not available and is stored back as 255, and 15 stays 15. 40, which no entry shows, leaves
    // the list blank yet keeps 40.
    const Case cases[] = {{"0", "Not available", 255}, {"15", "15", 15}, {"40", "", 40}};
    for (const Case &c : cases) {
        Configuration *settings =
            storeSettings(std::string("[Broadcasts]\r\nLuminanceBroadcastLevel=") + c.stored + "\r\n");
        TFormBdcastConfig dialog;
        showActive(dialog);
        EXPECT_EQ(dialog.ComboBoxLuminanceBroadcastLevel->currentText(), c.shown) << c.stored;
        dialog.OKBtn->click();
        EXPECT_EQ(settings->getLuminanceBroadcastLevel(), c.storedBack) << c.stored;
    }
    TFormBroadcasts broadcast;
    // The single-broadcast dialog also shows level 0 as Not available, while 9 shows as itself.
    broadcast.Prepare(0, 0, true);
    EXPECT_EQ(broadcast.ComboBoxLumLevel->currentText(), "Not available");
    broadcast.Prepare(0, 9, true);
    EXPECT_EQ(broadcast.ComboBoxLumLevel->currentText(), "9");
}

TEST_F(SettingsDialogTest, ClickingTheTransmissionMethodLabelOnlyFocusesItsList)
{
    Configuration *settings = storeSettings("[Broadcasts]\r\nFlasherSyncBroadcast=off\r\n");
    const std::string before = readFile(iniPath());
    TFormBdcastConfig dialog;
    showActive(dialog);
    // Moves the list to its first entry without OK, so the stored flasher-sync value must stay as
    // read.
    dialog.ComboBoxLanternSyncBroadcast->setCurrentIndex(0);
    // A click on the label only moves the focus: the dialog stays open and nothing is saved.
    QTest::mouseClick(dialog.LabelIpBdcastTxMethod, Qt::LeftButton);
    EXPECT_TRUE(dialog.ComboBoxIpBdcastTxMethod->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(settings->getFlasherSyncBroadcast(), 1);
    EXPECT_EQ(readFile(iniPath()), before);
}

TEST_F(SettingsDialogTest, PerformanceDialogKeepsAClassItsListCannotShow)
{
    // 16384 and 3 match no entry of the class and thread lists, so both show index -1, while comms
    // priority 2 shows HIGHEST.
    Configuration *settings =
        storeSettings("[Performance]\r\nTimerResolution=10\r\nAppPriorityClass=16384\r\n"
                      "AppThreadPriority=3\r\nCommsThreadPriority=2\r\n");
    TFormAdvancedConfig dialog;
    showActive(dialog);
    EXPECT_EQ(dialog.ComboBoxAppClass->currentIndex(), -1);
    EXPECT_EQ(dialog.ComboBoxAppPriority->currentIndex(), -1);
    EXPECT_EQ(dialog.ComboBoxCommsPriority->currentText(), "HIGHEST");
    ASSERT_TRUE(dialog.iIntegerOutputTimerRes->hasFocus());

    // The timer field goes round within 1..10 by arrow and spinner.
    QTest::keyClick(dialog.iIntegerOutputTimerRes, Qt::Key_Up);
    // Up from the stored 10 goes round to 1, and a spinner step down from 1 goes round to 10.
    EXPECT_EQ(dialog.iIntegerOutputTimerRes->value(), 1);
    dialog.OvcSpinnerTimerRes->onStep(-1);
    EXPECT_EQ(dialog.iIntegerOutputTimerRes->value(), 10);
    typeInto(dialog.iIntegerOutputTimerRes, QStringLiteral("50"));
    for (int i = 0; i < 1 + 5; ++i) // HIGHEST -> IDLE
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_EQ(dialog.ComboBoxCommsPriority->currentText(), "IDLE");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(writtenSections({"Performance"}), expected("performance.ini"));
    // The class the list could not show is still held after OK.
    EXPECT_EQ(settings->getAppPriorityClass(), 16384);
}

TEST_F(SettingsDialogTest, PerformanceClassListStepsRoundAndStoresItsValue)
{
    Configuration *settings = storeSettings("[Performance]\r\nAppPriorityClass=64\r\n");
    TFormAdvancedConfig dialog;
    showActive(dialog);
    // A stored 64 shows LOW.
    EXPECT_EQ(dialog.ComboBoxAppClass->currentText(), "LOW");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    // The first F3 focuses the class list; the second steps from LOW round to HIGHEST.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(dialog.ComboBoxAppClass->currentText(), "HIGHEST");
    dialog.OKBtn->click();
    // HIGHEST is stored as 256, the value that entry carries.
    EXPECT_EQ(settings->getAppPriorityClass(), 256);
}

// Each settings dialog, changed and then left with Esc, changes neither the settings nor the file,
// and shows the stored values again at its next showing.
TEST_F(SettingsDialogTest, EscChangesNothing)
{
    struct Case {
        const char *name;
        // make builds one dialog, change alters one value, stored reads that value from the
        // settings, and shown reads it back from the dialog.
        std::function<std::unique_ptr<QDialog>()> make;
        std::function<void(QDialog &)> change;
        std::function<int()> stored;
        std::function<int(QDialog &)> shown;
    };
    Configuration *settings = storeSettings("[Serial]\r\nPort=4\r\n[Timing]\r\nSerialRetries=3\r\n");
    const Case cases[] = {
        {"serial", [] { return std::make_unique<TFormBasicConfig>(); },
         [](QDialog &d) { static_cast<TFormBasicConfig &>(d).ComboBoxSerialPort->setCurrentIndex(9); },
         [=] { return settings->getPort(); },
         [](QDialog &d) {
             // The port list carries each port's number as item data, which is compared with the
             // stored Port=4.
             return static_cast<TFormBasicConfig &>(d).ComboBoxSerialPort->currentData().toInt();
         }},
        {"timing", [] { return std::make_unique<TFormTimingConfig>(); },
         [](QDialog &d) { static_cast<TFormTimingConfig &>(d).iIntegerOutputRetries->setValue(9); },
         [=] { return settings->getSerialRetries(); },
         [](QDialog &d) { return static_cast<TFormTimingConfig &>(d).iIntegerOutputRetries->value(); }},
        {"broadcasts", [] { return std::make_unique<TFormBdcastConfig>(); },
         [](QDialog &d) { static_cast<TFormBdcastConfig &>(d).iIntegerOutputLumInterval->setValue(99); },
         [=] { return settings->getLuminanceBroadcastInterval(); },
         [](QDialog &d) { return static_cast<TFormBdcastConfig &>(d).iIntegerOutputLumInterval->value(); }},
        {"performance", [] { return std::make_unique<TFormAdvancedConfig>(); },
         [](QDialog &d) { static_cast<TFormAdvancedConfig &>(d).iIntegerOutputTimerRes->setValue(7); },
         [=] { return settings->getTimerResolution(); },
         [](QDialog &d) { return static_cast<TFormAdvancedConfig &>(d).iIntegerOutputTimerRes->value(); }},
    };
    const std::string before = readFile(iniPath());
    for (const Case &c : cases) {
        std::unique_ptr<QDialog> dialog = c.make();
        showActive(*dialog);
        // Read before the change, so it is the value Esc must leave in place.
        const int stored = c.stored();
        c.change(*dialog);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << c.name;
        EXPECT_FALSE(dialog->isVisible()) << c.name;
        EXPECT_EQ(c.stored(), stored) << c.name;
        EXPECT_EQ(readFile(iniPath()), before) << c.name;
        // Showing again must bring back the stored value rather than the changed one; reject
        // closes the dialog before the next case.
        showActive(*dialog);
        EXPECT_EQ(c.shown(*dialog), stored) << c.name;
        dialog->reject();
    }
}

TEST(BroadcastsFormTest, PrepareSetsTheDialogUpForOneBroadcast)
{
    // Creates the Qt application, since this test does not use the fixture.
    qtTestApp();
    // state, level and luminance are the arguments of Prepare. The rest are what it must show: the
    // title, whether Bright is chosen, the level index and the dim button's top.
    struct Case {
        int state;
        int level;
        bool luminance;
        const char *caption;
        bool bright;
        int levelIndex;
        int top;
    };
    // State 1 chooses Bright, and 0 or 7 choose Dim. A luminance level of 255 sits at index 0 and
    // 9 at index 9. A flasher caption reads Flasher Synch for level 0 and Signals for -1.
    const Case cases[] = {
        {1, 255, true, "Luminance", true, 0, TFormBroadcasts::luminanceTop},
        {0, 9, true, "Luminance", false, 9, TFormBroadcasts::luminanceTop},
        {0, 0, false, "Flasher Synch", false, -1, TFormBroadcasts::flasherTop},
        {1, -1, false, "Signals", true, -1, TFormBroadcasts::flasherTop},
        {7, -1, false, "Signals", false, -1, TFormBroadcasts::flasherTop},
    };
    TFormBroadcasts dialog;
    for (const Case &c : cases) {
        // Ticked before each call so that each Prepare is seen to clear it.
        dialog.CheckBox1->setChecked(true);
        dialog.Prepare(c.state, c.level, c.luminance);
        EXPECT_EQ(dialog.windowTitle(), c.caption);
        EXPECT_EQ(dialog.RadioButBright->isChecked(), c.bright) << c.caption;
        EXPECT_EQ(dialog.RadioButDim->isChecked(), !c.bright) << c.caption;
        EXPECT_EQ(dialog.ComboBoxLumLevel->isVisibleTo(&dialog), c.luminance) << c.caption;
        EXPECT_EQ(dialog.CheckBox1->isVisibleTo(&dialog), c.luminance) << c.caption;
        EXPECT_FALSE(dialog.CheckBox1->isChecked());
        if (c.luminance) {
            EXPECT_EQ(dialog.ComboBoxLumLevel->currentIndex(), c.levelIndex) << c.caption;
        }
        // The dim button's top depends on luminance: it sits at luminanceTop for a luminance
        // broadcast and at flasherTop otherwise.
        EXPECT_EQ(dialog.RadioButDim->y(), c.top) << c.caption;
    }
}

TEST(BroadcastsFormTest, F2SwitchesBetweenDimAndBrightAndF3StepsTheLevel)
{
    qtTestApp();
    TFormBroadcasts dialog;
    // Prepare with state 0 gives Dim, which takes the focus on showing.
    dialog.Prepare(0, 3, true);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(dialog.RadioButDim->hasFocus());
    // F2 switches to the other button and moves the focus with it.
    QTest::keyClick(dialog.RadioButDim, Qt::Key_F2);
    EXPECT_TRUE(dialog.RadioButBright->isChecked());
    EXPECT_TRUE(dialog.RadioButBright->hasFocus());
    QTest::keyClick(dialog.RadioButBright, Qt::Key_F2);
    EXPECT_TRUE(dialog.RadioButDim->isChecked());
    // The first F3 moves the focus to the level list, and the second steps it from 3 to 4.
    QTest::keyClick(dialog.RadioButDim, Qt::Key_F3);
    QTest::keyClick(dialog.ComboBoxLumLevel, Qt::Key_F3);
    EXPECT_EQ(dialog.ComboBoxLumLevel->currentIndex(), 4);
    QTest::mouseClick(dialog.CheckBox1, Qt::LeftButton);
    // Return accepts the dialog, and the box ticked by the click stays ticked.
    QTest::keyClick(dialog.ComboBoxLumLevel, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.CheckBox1->isChecked());
}

} // namespace
