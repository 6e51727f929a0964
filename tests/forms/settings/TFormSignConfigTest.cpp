/*
 * Tests the sign configuration dialog against a loaded device catalogue and the COBS singleton,
 * whose LCC 0 transponder holds static and dynamic signs by address and by name. SetUp loads the
 * catalogue, sends Signaller output to a recording sink and builds the dialog with the scripted
 * message box. It wires the dialog's two main-window callbacks to fixture fields, so showIn can
 * set what the main window would show before SetMode and showing. Tests pick a sign type,
 * addresses or IP names, then press OK or Apply. They check what was registered, including that
 * two-part kinds register one sign under two addresses or names. TearDown releases the dialog
 * before the sink and singletons.
 */
#include "SettingsDialogFixture.h"

#include "configuration/COBS.h"
#include "configuration/DeviceFactory.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Signaller.h"
#include "devices/DeviceFixture.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/StaticSign.h"
#include "forms/settings/TFormAdvancedConfig.h"
#include "forms/settings/TFormBasicConfig.h"
#include "forms/settings/TFormBdcastConfig.h"
#include "forms/settings/TFormBroadcasts.h"
#include "forms/settings/TFormSignConfig.h"
#include "forms/settings/TFormTimingConfig.h"
#include "support/RecordingSink.h"
#include "support/qt/Gallery.h"
#include "support/qt/ScriptedMessageBox.h"
#include "widgets/IntegerField.h"
#include "widgets/Spinner.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using Type = DeviceFactory::DeviceType;

class SignConfigDialogTest : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        // Writes the test device catalogue to a file and loads it; the fatal assertion ends SetUp
        // if it does not load.
        const std::string path = (m_folder.path() / "quarnel.csv").string();
        std::ofstream(path) << DEVICE_TEST_CATALOGUE;
        ASSERT_TRUE(ConfigurationManager::getInstance()->load(path));
        Signaller::setSink(m_sink);
        m_dialog = std::make_unique<TFormSignConfig>(m_boxes);
        // The dialog asks for the main window's address display and IP-link choice through these
        // callbacks. Here they are answered from m_display and m_offIp, so each test sets those
        // before showIn.
        m_dialog->mainAddressText = [this] { return m_display; };
        m_dialog->mainIpConfigChecked = [this] { return m_offIp; };
    }
    void TearDown() override
    {
        // The dialog is released first, then the sink and the singletons, and last the settings
        // singleton through the base class.
        m_dialog.reset();
        Signaller::setSink(nullptr);
        COBS::destroyInstance();
        ConfigurationManager::destroyInstance();
        SettingsDialogTest::TearDown();
    }

    static std::shared_ptr<Transponder> transponder()
    {
        // Null when LCC 0 does not exist, as after COBS was destroyed and nothing was made.
        auto lcc = COBS::getInstance()->getLCC(0);
        return lcc ? lcc->getTransponder(0) : nullptr;
    }

    // Shows the dialog as the main window does in that mode, with that address display.
    void showIn(int mode, const std::string &display)
    {
        m_display = display;
        // SetMode comes before showing. In these tests mode 0 shows the serial fields and 1 the IP
        // fields, while 11 follows the main window's IP-link choice.
        m_dialog->SetMode(mode);
        showActive(*m_dialog);
    }

    // The engineer picks an entry of a list.
    static void choose(QComboBox *list, const char *text)
    {
        // The fatal assertion stops only this helper when the text is missing, recording the
        // failure against the test.
        const int index = list->findText(QString::fromLatin1(text));
        ASSERT_GE(index, 0) << text;
        list->setCurrentIndex(index);
    }

    static Type typeAt(const StaticSign *sign)
    {
        // A null sign or a failed lookup records a failure and returns a value-initialised type,
        // so the caller's comparison fails too.
        Type type{};
        EXPECT_TRUE(sign && DeviceFactory::typeOf(*sign, type));
        return type;
    }

    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
    ScriptedMessageBox m_boxes;
    std::unique_ptr<TFormSignConfig> m_dialog;
    std::string m_display = "N/A";
    bool m_offIp = false;
};

// One sign kind as the tests pick it: the type-list text and the EMI type for the two-part MS3 and
// MS4 kinds, or null. It also gives the device type OK must make and whether the CIE mode list
// applies.
struct Kind {
    const char *mnemonic;
    const char *emiType;
    Type type;
    bool cie;
};

const Kind everyKind[] = {
    {"EMI442", nullptr, Type::EMI, false},        {"EMS2x16", nullptr, Type::EMS, false},
    {"VMSSET", nullptr, Type::VMSSET, false},     {"VMSMM", nullptr, Type::VMSMM, false},
    {"VMSCIE", nullptr, Type::VMSCIE, true},      {"MS3_4x18", "EMI445", Type::MS3Normal, false},
    {"MS3_2x16", "EMI94xx", Type::MS3Int, false}, {"MS4_4", "EMI442", Type::MS4Normal, false},
    {"MS4_2", "EMI94xx", Type::MS4Int, false},    {"EMI94xx", nullptr, Type::EMI94xx, false},
};

TEST_F(SignConfigDialogTest, SerialOkMakesThePairOfEveryKindAtItsAddresses)
{
    for (const Kind &kind : everyKind) {
        // Address 40 shows as octal 050 and hex 28: 5 times 8 is 40, and 2 times 16 plus 8 is 40.
        showIn(0, "40 Dec");
        EXPECT_EQ(m_dialog->iIntegerOutputOctAddress->text(), "050");
        EXPECT_EQ(m_dialog->iIntegerOutputHexAddress->text(), "28");
        EXPECT_FALSE(m_dialog->RadioButtonIPInfo->isEnabled()) << "the link follows the mode";
        choose(m_dialog->ComboBoxSignType, kind.mnemonic);
        // Only kinds with an EMI part enable its type list and address; in serial mode the EMI IP
        // field stays off.
        EXPECT_EQ(m_dialog->ComboBoxMS3MS4EMIType->isEnabled(), kind.emiType != nullptr) << kind.mnemonic;
        EXPECT_EQ(m_dialog->iIntegerOutputMS3MS4HexAddr->isEnabled(), kind.emiType != nullptr);
        EXPECT_FALSE(m_dialog->MaskEditMS3MS4EMIIPandPort->isEnabled());
        EXPECT_EQ(m_dialog->ComboBoxCIEMode->isEnabled(), kind.cie) << kind.mnemonic;
        if (kind.emiType)
            choose(m_dialog->ComboBoxMS3MS4EMIType, kind.emiType);
        if (kind.cie)
            choose(m_dialog->ComboBoxCIEMode, "TRANS");
        typeInto(m_dialog->MaskEditGeographicAddress, QStringLiteral("M4/1234A"));
        QTest::mouseClick(m_dialog->OKBtn, Qt::LeftButton);
        EXPECT_EQ(m_dialog->result(), QDialog::Accepted) << kind.mnemonic;
        EXPECT_EQ(m_dialog->GetAddress(), 40);

        const StaticSign *sign = transponder()->getStaticSign(40);
        ASSERT_NE(sign, nullptr) << kind.mnemonic;
        EXPECT_EQ(typeAt(sign), kind.type) << kind.mnemonic;
        EXPECT_EQ(sign->getGeographicAddress(), "M4/1234A");
        EXPECT_EQ(sign->getSerialNumber(), "NOT SPECIFIED");
        // A two-part kind registers one static sign at both 40 and 41, its EMI part taking the
        // next address. The same dynamic sign is found at 40 and 41. A one-part kind does neither.
        const bool twoPart = kind.emiType != nullptr;
        EXPECT_EQ(transponder()->getStaticSign(41) == sign, twoPart) << kind.mnemonic;
        EXPECT_EQ(transponder()->getDynamicSign(41) == transponder()->getDynamicSign(40), twoPart);
        if (kind.cie) {
            auto *cie = dynamic_cast<DynamicVMSCIE *>(transponder()->getDynamicSign(40));
            ASSERT_NE(cie, nullptr);
            EXPECT_EQ(cie->getCieMode(), 2);
        }
        // Clears 41 so that the next kind starts with nothing there.
        transponder()->removeStaticSign(41);
        transponder()->removeDynamicSign(41);
    }
    EXPECT_TRUE(m_boxes.shown.empty());
}

TEST_F(SignConfigDialogTest, IpOkMakesThePairOfEveryKindUnderItsNames)
{
    for (const Kind &kind : everyKind) {
        // In IP mode the main window's display is the sign's IP and port, which fills the name
        // field.
        showIn(1, "10.0.0.5:4000");
        EXPECT_TRUE(m_dialog->RadioButtonIPInfo->isChecked());
        EXPECT_EQ(m_dialog->MaskEditIPandPort->text(), "10.0.0.5:4000");
        EXPECT_FALSE(m_dialog->iIntegerOutputHexAddress->isEnabled());
        choose(m_dialog->ComboBoxSignType, kind.mnemonic);
        EXPECT_EQ(m_dialog->MaskEditMS3MS4EMIIPandPort->isEnabled(), kind.emiType != nullptr)
            << kind.mnemonic;
        if (kind.emiType) {
            choose(m_dialog->ComboBoxMS3MS4EMIType, kind.emiType);
            typeInto(m_dialog->MaskEditMS3MS4EMIIPandPort, QStringLiteral("10.0.0.6:4000"));
        }
        QTest::mouseClick(m_dialog->OKBtn, Qt::LeftButton);
        EXPECT_EQ(m_dialog->result(), QDialog::Accepted) << kind.mnemonic;
        EXPECT_TRUE(m_dialog->RadioButtonIPInfo->isChecked());

        // IP signs are found by name; a two-part kind also registers itself under the EMI name.
        const StaticSign *sign = transponder()->getStaticSignByName("10.0.0.5:4000");
        ASSERT_NE(sign, nullptr) << kind.mnemonic;
        EXPECT_EQ(typeAt(sign), kind.type) << kind.mnemonic;
        const bool twoPart = kind.emiType != nullptr;
        EXPECT_EQ(transponder()->getStaticSignByName("10.0.0.6:4000") == sign, twoPart) << kind.mnemonic;
        EXPECT_EQ(transponder()->getDynamicSignByName("10.0.0.6:4000") ==
                      transponder()->getDynamicSignByName("10.0.0.5:4000"),
                  twoPart);
        transponder()->removeStaticSignByName("10.0.0.6:4000");
        transponder()->removeDynamicSignByName("10.0.0.6:4000");
    }
    EXPECT_TRUE(m_boxes.shown.empty());
}

TEST_F(SignConfigDialogTest, AnMs3AtTheLastAddressTakesTheFirstForItsEmiPart)
{
    // At 254, the last address, the EMI part cannot take 255 and goes round to 1.
    showIn(0, "254 Dec");
    choose(m_dialog->ComboBoxSignType, "MS3_2x16");
    EXPECT_EQ(m_dialog->iIntegerOutputMS3MS4OctAddr->value(), 1);
    m_dialog->OKBtn->click();
    ASSERT_NE(transponder()->getStaticSign(254), nullptr);
    EXPECT_EQ(transponder()->getStaticSign(1), transponder()->getStaticSign(254));

    // The next showing finds it there again.
    showIn(0, "254 Dec");
    // Shown again at 254, the type and the EMI address 01 are read back from the registered sign.
    EXPECT_EQ(m_dialog->ComboBoxSignType->currentText(), "MS3_2x16");
    EXPECT_EQ(m_dialog->iIntegerOutputMS3MS4HexAddr->text(), "01");
    // Up from 254 goes round to 1, where the EMI part is registered.
    QTest::keyClick(m_dialog->ComboBoxSignType, Qt::Key_F3);
    QTest::keyClick(m_dialog->iIntegerOutputHexAddress, Qt::Key_Up);
    EXPECT_EQ(m_dialog->iIntegerOutputOctAddress->value(), 1);
    EXPECT_EQ(m_dialog->ComboBoxSignType->currentText(), "MS3_2x16");
    // Up again reaches 2, where nothing is registered. The type therefore shows Not Configured,
    // and the EMI address defaults to the next one, 3.
    QTest::keyClick(m_dialog->iIntegerOutputHexAddress, Qt::Key_Up);
    EXPECT_EQ(m_dialog->ComboBoxSignType->currentText(), "Not Configured");
    EXPECT_EQ(m_dialog->iIntegerOutputMS3MS4HexAddr->value(), 3);
}

// The arrows go round, but a typed address outside 1..254 keeps the nearest bound: typing FF must
// not land on address 1.
TEST_F(SignConfigDialogTest, TypedAddressesKeepTheNearestBoundWhileArrowsGoRound)
{
    // field is the address field typed into and shown is its twin in the other base. Member
    // pointers pick them, so one loop covers every case.
    struct Case {
        IntegerField *TFormSignConfig::*field;
        IntegerField *TFormSignConfig::*shown;
        const char *typed;
        int address;
    };
    // FF, which is 255, keeps 254, and 0 keeps 1. Octal 777, which is 511, keeps 254, and octal
    // 000 keeps 1.
    const Case cases[] = {
        {&TFormSignConfig::iIntegerOutputHexAddress, &TFormSignConfig::iIntegerOutputOctAddress, "FF", 254},
        {&TFormSignConfig::iIntegerOutputHexAddress, &TFormSignConfig::iIntegerOutputOctAddress, "0", 1},
        {&TFormSignConfig::iIntegerOutputOctAddress, &TFormSignConfig::iIntegerOutputHexAddress, "777", 254},
        {&TFormSignConfig::iIntegerOutputOctAddress, &TFormSignConfig::iIntegerOutputHexAddress, "000", 1},
        {&TFormSignConfig::iIntegerOutputMS3MS4HexAddr, &TFormSignConfig::iIntegerOutputMS3MS4OctAddr, "FF",
         254},
        {&TFormSignConfig::iIntegerOutputMS3MS4OctAddr, &TFormSignConfig::iIntegerOutputMS3MS4HexAddr, "0",
         1},
    };
    for (const Case &c : cases) {
        showIn(0, "100 Dec");
        choose(m_dialog->ComboBoxSignType, "MS3_4x18");
        IntegerField *field = (*m_dialog).*c.field;
        typeInto(field, QString::fromLatin1(c.typed));
        // commitTyped takes the typed text as the value without leaving the field.
        field->commitTyped();
        EXPECT_EQ(field->value(), c.address) << c.typed;
        // The twin field in the other base shows the same bounded address.
        EXPECT_EQ(((*m_dialog).*c.shown)->value(), c.address) << c.typed;
        m_dialog->reject();
    }

    showIn(0, "1 Dec");
    choose(m_dialog->ComboBoxSignType, "MS3_4x18");
    // Down from 1 goes round to 254, and the MS3's EMI address follows to the next one, which goes
    // round to 1.
    QTest::keyClick(m_dialog->iIntegerOutputOctAddress, Qt::Key_Down);
    EXPECT_EQ(m_dialog->GetAddress(), 254);
    EXPECT_EQ(m_dialog->iIntegerOutputMS3MS4HexAddr->value(), 1);
    // Down from EMI address 1 goes round to 254, and a spinner step up from 254 goes round to 1.
    QTest::keyClick(m_dialog->iIntegerOutputMS3MS4OctAddr, Qt::Key_Down);
    EXPECT_EQ(m_dialog->iIntegerOutputMS3MS4HexAddr->value(), 254);
    m_dialog->OvcSpinnerMS3MS4HexAddr->onStep(1);
    EXPECT_EQ(m_dialog->iIntegerOutputMS3MS4OctAddr->value(), 1);
}

TEST_F(SignConfigDialogTest, AnEmiAddressEqualToTheSignsIsRefusedAndTheDialogStaysOpen)
{
    // OK and Apply make the same check, each run from a fresh showing with the recorded messages
    // cleared.
    for (QPushButton *button : {m_dialog->OKBtn, m_dialog->ButtonApply}) {
        m_boxes.shown.clear();
        showIn(0, "20 Dec");
        choose(m_dialog->ComboBoxSignType, "MS4_2");
        m_dialog->iIntegerOutputMS3MS4HexAddr->setValue(20);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(m_boxes.shown.size(), 1u);
        EXPECT_EQ(m_boxes.shown[0].text, "Please select an address different to that of the MS4 Sign!");
        EXPECT_EQ(m_boxes.shown[0].icon, MessageBox::Icon::Warning);
        EXPECT_TRUE(m_dialog->isVisible());
        // Nothing is registered at 20 when the check fails.
        EXPECT_EQ(transponder()->getStaticSign(20), nullptr);
        m_dialog->reject();
    }
}

// Apply refused nothing but an unreadable address, so a device could be put on the multicast
// address, which every IP broadcast goes to.
TEST_F(SignConfigDialogTest, ApplyMakesTheMulticastAndEmiAddressChecksOfOk)
{
    // Stores a UDP multicast address that the checks compare device names with.
    storeSettings("[Broadcasts]\r\nIPBroadcastMethod=udp\r\nMulticastAddress=224.0.0.12:10002\r\n");
    struct Case {
        const char *mnemonic;
        const char *name;
        const char *emiName;
        const char *message;
    };
    const Case cases[] = {
        {"EMI442", "224.0.0.12:10002", nullptr,
         "Device IP Address should NOT be the same as the UDP Multicast IP address.\r\nPlease input again!"},
        {"MS3_2x16", "10.0.0.7:4000", "224.0.0.12:10002",
         "IP Address of the EMI part should NOT be the same as the UDP Multicast IP address.\r\nPlease input "
         "again!"},
        {"MS3_2x16", "10.0.0.7:4000", "10.0.0.8", "Invalid IP Address. Please input again!"},
    };
    for (QPushButton *button : {m_dialog->OKBtn, m_dialog->ButtonApply}) {
        for (const Case &c : cases) {
            m_boxes.shown.clear();
            showIn(1, "N/A");
            choose(m_dialog->ComboBoxSignType, c.mnemonic);
            typeInto(m_dialog->MaskEditIPandPort, QString::fromLatin1(c.name));
            if (c.emiName)
                typeInto(m_dialog->MaskEditMS3MS4EMIIPandPort, QString::fromLatin1(c.emiName));
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_EQ(m_boxes.shown.size(), 1u) << c.name;
            EXPECT_EQ(m_boxes.shown[0].text, c.message);
            EXPECT_EQ(m_boxes.shown[0].icon, MessageBox::Icon::Error);
            EXPECT_TRUE(m_dialog->isVisible());
            // After a refusal the focus returns to the configured-device list, and the typed name
            // stays in its field.
            EXPECT_TRUE(m_dialog->ComboBoxConfiguredIPAndPort->hasFocus());
            EXPECT_EQ(m_dialog->MaskEditIPandPort->text(), c.name) << "the typed text stays for correction";
            auto t = transponder();
            // The transponder may not exist at all, since nothing was made.
            EXPECT_TRUE(!t || t->getStaticSignByName(c.name) == nullptr) << c.name;
            m_dialog->reject();
        }
    }
}

TEST_F(SignConfigDialogTest, ApplyListsTheNewDeviceOnceAndShowsTheLastEntry)
{
    showIn(1, "N/A");
    // Before any Apply, the configured list holds one NOT SPECIFIED entry.
    EXPECT_EQ(m_dialog->ComboBoxConfiguredIPAndPort->count(), 1);
    EXPECT_EQ(m_dialog->ComboBoxConfiguredIPAndPort->currentText(), "NOT SPECIFIED");
    choose(m_dialog->ComboBoxSignType, "MS4_4");
    choose(m_dialog->ComboBoxMS3MS4EMIType, "EMI94xx");
    typeInto(m_dialog->MaskEditIPandPort, QStringLiteral("10.0.0.1:4000"));
    typeInto(m_dialog->MaskEditMS3MS4EMIIPandPort, QStringLiteral("10.0.0.9:4000"));
    // Apply registers the device and keeps the dialog open with the focus back on the type list.
    // The new name takes the placeholder's place, so the list still has one entry.
    QTest::mouseClick(m_dialog->ButtonApply, Qt::LeftButton);
    EXPECT_TRUE(m_boxes.shown.empty());
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_TRUE(m_dialog->ComboBoxSignType->hasFocus());
    EXPECT_EQ(typeAt(transponder()->getStaticSignByName("10.0.0.9:4000")), Type::MS4Int);
    ASSERT_EQ(m_dialog->ComboBoxConfiguredIPAndPort->count(), 1);
    EXPECT_EQ(m_dialog->ComboBoxConfiguredIPAndPort->currentText(), "10.0.0.1:4000");
    EXPECT_EQ(m_dialog->MaskEditMS3MS4EMIIPandPort->text(), "10.0.0.9:4000");

    // Shown by its EMI name, the sign is selected under its own name.
    m_dialog->reject();
    // Shown with the EMI part's name, the dialog finds the two-part sign and shows it under the
    // main name.
    showIn(1, "10.0.0.9:4000");
    EXPECT_EQ(m_dialog->ComboBoxSignType->currentText(), "MS4_4");
    EXPECT_EQ(m_dialog->MaskEditIPandPort->text(), "10.0.0.1:4000");
    EXPECT_EQ(m_dialog->ComboBoxConfiguredIPAndPort->currentText(), "10.0.0.1:4000");
}

TEST_F(SignConfigDialogTest, NotConfiguredRemovesAtTheAddressAndDoesNothingWithoutAnIpAddress)
{
    showIn(0, "12 Dec");
    choose(m_dialog->ComboBoxSignType, "EMS2x16");
    m_dialog->OKBtn->click();
    ASSERT_NE(transponder()->getStaticSign(12), nullptr);
    showIn(0, "12 Dec");
    EXPECT_EQ(m_dialog->ComboBoxSignType->currentText(), "EMS2x16");
    // Not Configured on OK removes both the static and the dynamic sign at the address.
    choose(m_dialog->ComboBoxSignType, "Not Configured");
    m_dialog->OKBtn->click();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(transponder()->getStaticSign(12), nullptr);
    EXPECT_EQ(transponder()->getDynamicSign(12), nullptr);
    EXPECT_EQ(m_dialog->GetAddress(), 12);

    // With COBS gone and no IP name given, OK in IP mode accepts without making anything or
    // showing a message.
    COBS::destroyInstance();
    showIn(1, "N/A");
    m_dialog->OKBtn->click();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(m_boxes.shown.empty());
    EXPECT_EQ(COBS::getInstance()->getLCC(0), nullptr) << "nothing to do, nothing made";
}

TEST_F(SignConfigDialogTest, OffModeFollowsTheMainWindowsLinkAndF12SwitchesIt)
{
    // Mode 11 with m_offIp false shows the serial link. The N/A display gives address 1, and the
    // IP choice stays enabled so that F12 can switch.
    showIn(11, "N/A");
    EXPECT_TRUE(m_dialog->RadioButtonSerialInfo->isChecked());
    EXPECT_EQ(m_dialog->GetAddress(), 1);
    EXPECT_TRUE(m_dialog->RadioButtonIPInfo->isEnabled());
    ASSERT_TRUE(m_dialog->ComboBoxSignType->hasFocus());
    // Right after showing the type list is current: the first F2 steps it.
    QTest::keyClick(m_dialog->ComboBoxSignType, Qt::Key_F2);
    EXPECT_EQ(m_dialog->ComboBoxSignType->currentText(), "EMI442");
    // F12 switches to the IP link, enabling the IP list and disabling the serial address fields; a
    // second F12 switches back.
    QTest::keyClick(m_dialog->ComboBoxSignType, Qt::Key_F12);
    EXPECT_TRUE(m_dialog->RadioButtonIPInfo->isChecked());
    EXPECT_TRUE(m_dialog->ComboBoxConfiguredIPAndPort->isEnabled());
    EXPECT_FALSE(m_dialog->iIntegerOutputOctAddress->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    EXPECT_TRUE(m_dialog->RadioButtonSerialInfo->isChecked());
    // F9 acts only for MS3 and MS4.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    // With EMI442 chosen, F9 leaves the focus where it was.
    EXPECT_FALSE(m_dialog->ComboBoxMS3MS4EMIType->hasFocus());
    m_dialog->reject();

    // With the main window on IP, mode 11 opens on the IP link.
    m_offIp = true;
    showIn(11, "N/A");
    EXPECT_TRUE(m_dialog->RadioButtonIPInfo->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
}

// Saves one image of each settings dialog, and each save must report success.
TEST_F(SignConfigDialogTest, GalleryOfTheSettingsDialogs)
{
    showIn(0, "254 Dec");
    choose(m_dialog->ComboBoxSignType, "MS3_2x16");
    EXPECT_TRUE(saveToGallery(*m_dialog, QStringLiteral("sign-config-serial-ms3")));
    m_dialog->reject();
    showIn(1, "10.0.0.5:4000");
    choose(m_dialog->ComboBoxSignType, "VMSCIE");
    EXPECT_TRUE(saveToGallery(*m_dialog, QStringLiteral("sign-config-ip-vms")));
    m_dialog->reject();

    TFormBasicConfig serial;
    showActive(serial);
    EXPECT_TRUE(saveToGallery(serial, QStringLiteral("serial-config")));
    TFormTimingConfig timing;
    showActive(timing);
    EXPECT_TRUE(saveToGallery(timing, QStringLiteral("timing-config")));
    TFormBdcastConfig broadcasts;
    showActive(broadcasts);
    EXPECT_TRUE(saveToGallery(broadcasts, QStringLiteral("broadcast-config")));
    TFormAdvancedConfig performance;
    showActive(performance);
    EXPECT_TRUE(saveToGallery(performance, QStringLiteral("performance-config")));
    TFormBroadcasts broadcast;
    // The single-broadcast dialog is saved twice: once for a luminance broadcast, then re-prepared
    // for a signals one.
    broadcast.Prepare(1, 255, true);
    showActive(broadcast);
    EXPECT_TRUE(saveToGallery(broadcast, QStringLiteral("broadcast-luminance")));
    broadcast.Prepare(0, -1, false);
    EXPECT_TRUE(saveToGallery(broadcast, QStringLiteral("broadcast-signals")));
}

} // namespace
