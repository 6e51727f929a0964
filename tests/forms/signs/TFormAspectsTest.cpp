/*
 * Drives the EMI aspect dialog against the fixture. Devices are made on the transponder, some are
 * given an acknowledged last command, and each is loaded with prepare in the same way for every
 * test. The tests check the catalogue's paired mnemonic and drive code lists, the lantern and
 * brightness keys, what GetAspectSelection and GetSac return, the test-mode differences, the
 * refusal of OK without an aspect, the preselection of the last command, the header and footer
 * text, and the message for a missing aspect picture. Keys go to whichever widget has focus, so
 * the tests activate the dialog first. ScriptedMessageBox records every message box.
 */
#include "AspectDialogsFixture.h"

#include "components/TEMIMimic.h"
#include "forms/common/DialogKeys.h"
#include "forms/signs/TFormAspects.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

class AspectsformTest : public AspectDialogsTest {
protected:
    // The dialog for the device at that address, as the main window prepares it.
    void prepare(TFormAspects &dialog, uint8_t address, bool test, bool ip = false)
    {
        // The modes are set before loading, and the static sign before the dynamic one, matching
        // the order the gallery test uses.
        dialog.SetTestMode(test);
        dialog.SetIpMode(ip);
        dialog.LoadStaticSign(configured(address));
        dialog.LoadDynamicSign(m_transponder->getDynamicSign(address));
    }

    // The engineer's way to an aspect: M to the list, the aspect's first character, then the
    // arrow keys as far as needed.
    static void choose(TFormAspects &dialog, const char *mnemonic)
    {
        if (!dialog.ComboBoxMnemonic->hasFocus())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_M);
        ASSERT_TRUE(dialog.ComboBoxMnemonic->hasFocus());
        const int target = dialog.ComboBoxMnemonic->findText(QString::fromLatin1(mnemonic));
        ASSERT_GE(target, 0) << mnemonic;
        // Typing the first character jumps to a matching entry. The two loops then close any
        // remaining gap by arrow keys in either direction, wherever the jump landed.
        QTest::keyClicks(dialog.ComboBoxMnemonic, QString(QLatin1Char(mnemonic[0])));
        while (dialog.ComboBoxMnemonic->currentIndex() < target)
            QTest::keyClick(dialog.ComboBoxMnemonic, Qt::Key_Down);
        while (dialog.ComboBoxMnemonic->currentIndex() > target)
            QTest::keyClick(dialog.ComboBoxMnemonic, Qt::Key_Up);
    }
    static void press(int key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    }
    static QStringList items(const QComboBox *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }
};

} // namespace

TEST_F(AspectsformTest, PairedListsHoldTheTypesDriveCodesInCatalogueOrderAndMoveTogether)
{
    add(Type::EMI, "EMI442", 10);
    TFormAspects dialog(nullptr, &m_aspects, &m_boxes);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Aspect Selection"));
    prepare(dialog, 10, false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set EMI Aspect Selection"));
    // The two lists are paired by index, not by code. AMB, the last entry, pairs with 00H just as
    // OFF does, and 0BH and 0CH are absent.
    EXPECT_EQ(items(dialog.ComboBoxMnemonic), QStringList({"OFF", "REDX", "40", "50", "60", "NR", "LDL",
                                                           "MDVL", "MDVR", "HSD", "RE", "FOG", "Q", "AMB"}));
    EXPECT_EQ(items(dialog.ComboBoxDriveCode),
              QStringList({"00H", "01H", "02H", "03H", "04H", "05H", "06H", "07H", "08H", "09H", "0AH", "0DH",
                           "0EH", "00H"}));
    // The header shows address 10 as octal 012 and hex 0AH, followed by the type. The footer is
    // the geographic address.
    EXPECT_EQ(dialog.EMIMimic->GetStrHeader(), QStringLiteral("012(0AH) EMI442"));
    EXPECT_EQ(dialog.EMIMimic->GetStrFooter(), QStringLiteral("M1/1234A"));
    EXPECT_TRUE(dialog.CheckBoxAmb->isEnabled());
    EXPECT_FALSE(dialog.CheckBoxRed->isEnabled()) << "the EMI442 has no red lanterns";

    activate(dialog);
    // Choosing 40 moves the drive code list to index 2 and the SAC to 7. C then moves focus to the
    // drive code list, and stepping it drags the mnemonic to 50 and the SAC to 8.
    choose(dialog, "40");
    EXPECT_EQ(dialog.ComboBoxDriveCode->currentIndex(), 2);
    EXPECT_EQ(dialog.EditSAC->text(), QStringLiteral("7"));
    press(Qt::Key_C);
    ASSERT_TRUE(dialog.ComboBoxDriveCode->hasFocus());
    QTest::keyClick(dialog.ComboBoxDriveCode, Qt::Key_Down);
    EXPECT_EQ(dialog.ComboBoxMnemonic->currentText(), QStringLiteral("50")) << "and back";
    EXPECT_EQ(dialog.EditSAC->text(), QStringLiteral("8"));
}

TEST_F(AspectsformTest, TheEngineersAnswersGiveTheSelection)
{
    add(Type::EMI, "EMI442", 10); // amber lanterns only
    add(Type::EMI, "EMI443", 11); // amber and red lanterns
    // Each row names the case, the device and mode, the aspect and the keys pressed after it, and
    // then the expected selection, SAC and whether the lantern boxes are enabled.
    struct Case {
        const char *name;
        uint8_t address;
        bool test;
        const char *aspect;
        std::vector<int> keys;
        bool amber, red;
        int bright, driveCode, sac;
        bool lanternsEnabled;
    };
    const Case cases[] = {
        {"a plain aspect stays dim without lanterns", 10, false, "50", {}, false, false, 0, 3, 8, true},
        {"F2 lights amber", 10, false, "50", {Qt::Key_F2}, true, false, 0, 3, 8, true},
        {"without red lanterns the cycle goes back to none",
         10,
         false,
         "50",
         {Qt::Key_F2, Qt::Key_F2},
         false,
         false,
         0,
         3,
         8,
         true},
        {"F2 cycles none, amber, red", 11, false, "50", {Qt::Key_F2, Qt::Key_F2}, false, true, 0, 3, 8, true},
        {"and back to none",
         11,
         false,
         "50",
         {Qt::Key_F2, Qt::Key_F2, Qt::Key_F2},
         false,
         false,
         0,
         3,
         8,
         true},
        {"a drive code that lights red", 11, false, "REDX", {}, false, true, 0, 1, 15, true},
        {"AMB lights amber", 10, false, "AMB", {}, true, false, 0, 0, 51, true},
        {"OFF without lanterns turns bright", 10, false, "OFF", {}, false, false, 1, 0, 1, true},
        {"F3 toggles dim and bright", 10, false, "50", {Qt::Key_F3}, false, false, 1, 3, 8, true},
        {"F3 again is dim again", 10, false, "50", {Qt::Key_F3, Qt::Key_F3}, false, false, 0, 3, 8, true},
        {"test: a drive code other than 0 takes no lanterns",
         11,
         true,
         "50",
         {Qt::Key_F2, Qt::Key_F2},
         false,
         false,
         0,
         3,
         8,
         false},
        {"test: drive code 0 takes lanterns", 11, true, "OFF", {Qt::Key_F2}, true, false, 1, 0, 1, true},
        {"test: AMB is amber and F2 does nothing",
         10,
         true,
         "AMB",
         {Qt::Key_F2, Qt::Key_F2},
         true,
         false,
         1,
         0,
         51,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFormAspects dialog(nullptr, &m_aspects, &m_boxes);
        prepare(dialog, c.address, c.test);
        activate(dialog);
        // A device never set shows OFF, which is bright: the engineer starts from another aspect
        // and Dim.
        choose(dialog, "50");
        // The Dim button is hidden in test mode, so it is only clicked in set mode.
        if (!c.test)
            dialog.RadioButDim->click();
        choose(dialog, c.aspect);
        for (int key : c.keys)
            press(key);
        // The outputs start at values the call would not return (-1 for the numbers), so any
        // output it leaves unwritten shows up as a failure.
        bool amber = false;
        bool red = false;
        int bright = -1;
        int driveCode = -1;
        dialog.GetAspectSelection(amber, red, bright, driveCode);
        EXPECT_EQ(amber, c.amber);
        EXPECT_EQ(red, c.red);
        // Brightness is checked only in set mode.
        if (!c.test) {
            EXPECT_EQ(bright, c.bright);
        }
        EXPECT_EQ(driveCode, c.driveCode);
        EXPECT_EQ(dialog.GetSac(), c.sac);
        EXPECT_EQ(dialog.CheckBoxAmb->isEnabled(), c.lanternsEnabled);
        // The expected picture follows the case: amber wins, otherwise red, otherwise off.
        const TEMIMimic::LanternState shown = c.amber ? TEMIMimic::lsAmber
                                              : c.red ? TEMIMimic::lsRed
                                                      : TEMIMimic::lsOff;
        EXPECT_EQ(dialog.EMIMimic->GetLanternState(), shown) << "the picture shows the chosen lanterns";
        // Every case has an aspect chosen, so Return accepts.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(m_boxes.shown.empty());
}

TEST_F(AspectsformTest, TestModeHidesDimBrightAndNamesTheAutoResult)
{
    add(Type::EMI, "EMI443", 11);
    TFormAspects dialog(nullptr, &m_aspects, &m_boxes);
    prepare(dialog, 11, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Test EMI Aspect Selection"));
    EXPECT_EQ(dialog.CheckBoxAutoStatus->text(), QStringLiteral("A&uto Result"));
    EXPECT_FALSE(dialog.RadioButDim->isVisibleTo(&dialog));
    // In test mode F3 is refused, since there is no dim or bright choice to toggle.
    EXPECT_FALSE(dialog.keys().press(Qt::Key_F3));
    prepare(dialog, 11, false);
    EXPECT_EQ(dialog.CheckBoxAutoStatus->text(), QStringLiteral("A&uto Status"));
    EXPECT_TRUE(dialog.RadioButBright->isVisibleTo(&dialog));
}

// OK used to close with nothing chosen: the main window then sent drive code 0, and the SAC getter
// failed on the empty field.
TEST_F(AspectsformTest, OkIsRefusedUntilAnAspectIsChosen)
{
    add(Type::EMI, "EMI444", 12);
    acknowledged([](Rs485Encoder &e) { e.encodeSet(12, false, false, 1, 11); }); // not an EMI444 code
    TFormAspects dialog(nullptr, &m_aspects, &m_boxes);
    // Read before any sign is loaded, when the SAC field is still empty.
    EXPECT_EQ(dialog.GetSac(), 0) << "an empty SAC field reads as no code, without failing";
    prepare(dialog, 12, false);
    ASSERT_EQ(dialog.ComboBoxMnemonic->currentIndex(), -1) << "the device's aspect is not in the list";
    activate(dialog);
    // Return with no aspect chosen keeps the dialog open and raises one message box.
    QTest::keyClick(dialog.ComboBoxMnemonic, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].text, "Please select an aspect!");
    dialog.ButtonOK->click();
    EXPECT_EQ(m_boxes.shown.size(), 2u) << "the button is refused too";

    // Once REDX is chosen the same button accepts, and the SAC reads 15.
    choose(dialog, "REDX");
    dialog.ButtonOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetSac(), 15);
}

TEST_F(AspectsformTest, TheDevicesLastCommandIsPreselectedAndTheAutoFlagStays)
{
    add(Type::EMI, "EMI443", 11);
    add(Type::EMI, "EMI444", 12);
    // Set commands feed the set mode's preselection and test commands feed the test mode's. The
    // same device therefore shows 50 when set and NR when tested.
    acknowledged([](Rs485Encoder &e) { e.encodeSet(11, false, false, 1, 3); });  // 50
    acknowledged([](Rs485Encoder &e) { e.encodeTest(11, false, false, 5); });    // NR
    acknowledged([](Rs485Encoder &e) { e.encodeSet(12, false, false, 1, 11); }); // not an EMI444 code
    TFormAspects dialog(nullptr, &m_aspects, &m_boxes);
    prepare(dialog, 11, false);
    EXPECT_EQ(dialog.ComboBoxMnemonic->currentText(), QStringLiteral("50"));
    EXPECT_EQ(dialog.ComboBoxDriveCode->currentText(), QStringLiteral("03H"));
    prepare(dialog, 11, true);
    EXPECT_EQ(dialog.ComboBoxMnemonic->currentText(), QStringLiteral("NR"));

    activate(dialog);
    // U toggles the auto flag. The flag and its box then survive reloading a different device.
    press(Qt::Key_U);
    EXPECT_TRUE(dialog.m_autoStatus) << "one press toggles";
    prepare(dialog, 12, false);
    EXPECT_EQ(dialog.ComboBoxMnemonic->currentIndex(), -1) << "an aspect the list does not hold";
    EXPECT_TRUE(dialog.CheckBoxAutoStatus->isChecked());
    EXPECT_TRUE(dialog.m_autoStatus);
    dialog.CheckBoxAutoStatus->click();
    EXPECT_FALSE(dialog.m_autoStatus);
}

TEST_F(AspectsformTest, HeaderAndFooterFollowTheAddressTheLinkAndTheGeographicAddress)
{
    // Address 254 shows as octal 376 and hex FEH. A geographic address of NOT SPECIFIED leaves the
    // footer empty, and IP mode drops the address from the header.
    add(Type::EMI, "EMI442", 254, "NOT SPECIFIED");
    TFormAspects dialog(nullptr, &m_aspects, &m_boxes);
    prepare(dialog, 254, false);
    EXPECT_EQ(dialog.EMIMimic->GetStrHeader(), QStringLiteral("376(FEH) EMI442"));
    EXPECT_EQ(dialog.EMIMimic->GetStrFooter(), QString());
    prepare(dialog, 254, false, true);
    EXPECT_EQ(dialog.EMIMimic->GetStrHeader(), QStringLiteral("EMI442"));

    // A type the catalogue does not know leaves the lists as they were.
    const int entries = dialog.ComboBoxMnemonic->count();
    add(Type::EMI, "EMI999", 20);
    prepare(dialog, 20, false);
    EXPECT_EQ(dialog.ComboBoxMnemonic->count(), entries);
}

TEST_F(AspectsformTest, APictureThatCannotShowTheAspectSaysSoAndTheChoiceStillCounts)
{
    add(Type::EMI, "EMI442", 10);
    // This lookup holds only the OFF picture, so choosing 40 finds no picture.
    TAspectLookup partial;
    std::string message;
    partial.addAspect("OFF", (std::filesystem::path(QUARNEL_BIN_DIR) / "Aspects" / "OFF.bmp").string(),
                      message);
    TFormAspects dialog(nullptr, &partial, &m_boxes);
    prepare(dialog, 10, false);
    activate(dialog);
    choose(dialog, "40");
    ASSERT_FALSE(m_boxes.shown.empty());
    // The information box names the mnemonic. The drive code 2 and SAC 7 are still returned, just
    // as with the full lookup.
    EXPECT_EQ(m_boxes.shown.back().text, "aspect '40' not found.");
    EXPECT_EQ(m_boxes.shown.back().icon, MessageBox::Icon::Information);
    bool amber = true;
    bool red = true;
    int bright = -1;
    int driveCode = -1;
    dialog.GetAspectSelection(amber, red, bright, driveCode);
    EXPECT_EQ(driveCode, 2);
    EXPECT_EQ(dialog.GetSac(), 7);
}
