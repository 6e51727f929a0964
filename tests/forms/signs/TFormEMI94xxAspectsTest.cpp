/*
 * Tests the EMI94xx aspect dialog against devices the fixture registers, preparing it with test
 * and IP modes and the configured and live device, then driving the mnemonic list by keyboard. The
 * cases check the list against the configuration catalogue, the lantern boxes and SAC each entry
 * yields, the preselection from the device's acknowledged set, the F2 auto flag, refusal of OK
 * with nothing chosen, and that the selection is still read once the transponder and COBS instance
 * are gone.
 */
#include "AspectDialogsFixture.h"

#include "components/TEMI94xxMimic.h"
#include "configuration/COBS.h"
#include "forms/signs/TFormEMI94xxAspects.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

class EMI94xxAspectsformTest : public AspectDialogsTest {
protected:
    // Sets both modes and reloads both signs on every call, so calling it again on the same dialog
    // re-prepares it under new modes, as the first and third tests do.
    void prepare(TFormEMI94xxAspects &dialog, uint8_t address, bool test, bool ip = false)
    {
        dialog.SetTestMode(test);
        dialog.SetIpMode(ip);
        dialog.LoadStaticSign(configured(address));
        dialog.LoadDynamicSign(m_transponder->getDynamicSign(address));
    }
    // M to the list, then the arrow keys to the entry.
    static void choose(TFormEMI94xxAspects &dialog, const QString &entry)
    {
        // M is the list's shortcut; pressing it on whatever holds focus moves focus to the list,
        // and the assertion below stops the case if it did not.
        if (!dialog.ComboBoxMnemonic->hasFocus())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_M);
        ASSERT_TRUE(dialog.ComboBoxMnemonic->hasFocus());
        const int target = dialog.ComboBoxMnemonic->findText(entry);
        ASSERT_GE(target, 0) << entry.toStdString();
        // Starting one entry before the target means a target above 0 is reached by at least one
        // real Down press, e.g. target 5 starts at 4 and takes one Down; a target of 0 is set
        // directly with no key.
        dialog.ComboBoxMnemonic->setCurrentIndex(std::max(0, target - 1));
        while (dialog.ComboBoxMnemonic->currentIndex() < target)
            QTest::keyClick(dialog.ComboBoxMnemonic, Qt::Key_Down);
        while (dialog.ComboBoxMnemonic->currentIndex() > target)
            QTest::keyClick(dialog.ComboBoxMnemonic, Qt::Key_Up);
    }
};

} // namespace

TEST_F(EMI94xxAspectsformTest, TheListHoldsEveryCombinationAndTestModeAddsTheHeaterAndLanternsTest)
{
    add(Type::EMI94xx, "EMI94xx", 14);
    const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    TFormEMI94xxAspects dialog(nullptr, &m_aspects, &m_boxes);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set EMI94xx Aspect Selection"));
    prepare(dialog, 14, false);
    // In set mode the list is exactly the catalogue's combinations, in catalogue order, with no
    // heater entry.
    ASSERT_EQ(dialog.ComboBoxMnemonic->count(), catalogue->getAspectLanCombinationCount());
    for (int i = 0; i < dialog.ComboBoxMnemonic->count(); ++i)
        EXPECT_EQ(dialog.ComboBoxMnemonic->itemText(i).toStdString(),
                  catalogue->getAspectLanCombination(i)->getMnemonic());
    EXPECT_EQ(dialog.ComboBoxMnemonic->findText(QStringLiteral("Heater & Lanterns")), -1);
    // The mimic carries the type's count-down step of 5 but leaves count-down switched off.
    EXPECT_EQ(dialog.EMI94xxMimic->GetCountDownDelay(), 5) << "the type's count-down step";
    EXPECT_FALSE(dialog.EMI94xxMimic->GetCountDownEnabled());

    prepare(dialog, 14, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Test EMI94xx Aspect Selection"));
    EXPECT_EQ(dialog.CheckBoxAutoStatus->text(), QStringLiteral("A&uto Result"));
    // Test mode appends one entry, the heater and lanterns test, at the end of the list.
    ASSERT_EQ(dialog.ComboBoxMnemonic->count(), catalogue->getAspectLanCombinationCount() + 1);
    EXPECT_EQ(dialog.ComboBoxMnemonic->itemText(dialog.ComboBoxMnemonic->count() - 1),
              QStringLiteral("Heater & Lanterns"));
    EXPECT_EQ(dialog.ComboBoxMnemonic->currentText(), QStringLiteral("Heater & Lanterns"))
        << "the device's last test was the heater and lanterns test (code 0)";
    EXPECT_EQ(dialog.EditSAC->text(), QStringLiteral("0"));
}

TEST_F(EMI94xxAspectsformTest, TheEngineersChoiceGivesTheCodeTheLanternsAndNoCountDown)
{
    add(Type::EMI94xx, "EMI94xx", 14);
    struct Case {
        bool test;
        const char *entry;
        int sac;
        bool amber, red;
    };
    // The same mnemonic can light different lanterns in set and test mode: STOP shows red only
    // when setting, 40 shows amber only when setting, AMB shows amber in both.
    const Case cases[] = {
        {false, "STOP", 4, false, true}, {false, "40", 7, true, false},
        {false, "AMB", 51, true, false}, {false, "REDX", 15, false, false},
        {true, "STOP", 4, false, false}, {true, "40", 7, false, false},
        {true, "AMB", 51, true, false},  {true, "Heater & Lanterns", 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.test ? " test" : " set"));
        TFormEMI94xxAspects dialog(nullptr, &m_aspects, &m_boxes);
        prepare(dialog, 14, c.test);
        activate(dialog);
        choose(dialog, QString::fromLatin1(c.entry));
        EXPECT_EQ(dialog.CheckBoxAmb->isChecked(), c.amber);
        EXPECT_EQ(dialog.CheckBoxRed->isChecked(), c.red);
        // The lantern boxes follow the chosen entry and cannot be changed by hand.
        EXPECT_FALSE(dialog.CheckBoxAmb->isEnabled());
        EXPECT_FALSE(dialog.CheckBoxRed->isEnabled());
        // Return in the list accepts the dialog.
        QTest::keyClick(dialog.ComboBoxMnemonic, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        int sac = -1;
        int delay = -1;
        dialog.GetSacSelection(sac, delay);
        EXPECT_EQ(sac, c.sac);
        // This type never gets a count-down delay in these cases.
        EXPECT_EQ(delay, 0);
    }
    EXPECT_TRUE(m_boxes.shown.empty());
}

TEST_F(EMI94xxAspectsformTest, TheAcknowledgedSetIsPreselectedAndF2TogglesTheAutoFlag)
{
    add(Type::EMI94xx, "EMI94xx", 14, "NOT SPECIFIED");
    // The device's acknowledged set carries code 7, which the list shows as 40.
    acknowledged([](Rs485Encoder &e) { e.encodeSetData(14, 7); }); // 40
    TFormEMI94xxAspects dialog(nullptr, &m_aspects, &m_boxes);
    prepare(dialog, 14, false);
    EXPECT_EQ(dialog.ComboBoxMnemonic->currentText(), QStringLiteral("40"));
    EXPECT_EQ(dialog.EditSAC->text(), QStringLiteral("7"));
    // The header gives address 14 as 016 and as hex 0EH, then the type name.
    EXPECT_EQ(dialog.EMI94xxMimic->GetStrHeader(), QStringLiteral("016(0EH) EMI94xx"));
    EXPECT_EQ(dialog.EMI94xxMimic->GetStrFooter(), QStringLiteral("NOT SPECIFIED"))
        << "this picture keeps the text as it stands";
    // In IP mode the header drops the address and shows only the type name.
    prepare(dialog, 14, false, true);
    EXPECT_EQ(dialog.EMI94xxMimic->GetStrHeader(), QStringLiteral("EMI94xx"));

    activate(dialog);
    QTest::keyClick(dialog.ComboBoxMnemonic, Qt::Key_F2);
    EXPECT_TRUE(dialog.CheckBoxAutoStatus->hasFocus());
    EXPECT_TRUE(dialog.m_autoStatus) << "F2 focuses the box and toggles it at once";
    QTest::keyClick(dialog.CheckBoxAutoStatus, Qt::Key_M);
    EXPECT_TRUE(dialog.ComboBoxMnemonic->hasFocus());
    // Re-preparing, even into test mode, does not reset the auto flag set by F2.
    prepare(dialog, 14, true);
    EXPECT_TRUE(dialog.m_autoStatus) << "the flag stays from one showing to the next";
}

// OK used to close with nothing chosen, and the SAC getter then failed on the empty field.
TEST_F(EMI94xxAspectsformTest, OkIsRefusedUntilAnEntryIsChosen)
{
    add(Type::EMI94xx, "EMI94xx", 14);
    TFormEMI94xxAspects dialog(nullptr, &m_aspects, &m_boxes);
    int sac = -1;
    int delay = -1;
    // Read before any prepare, so the SAC field is still empty.
    dialog.GetSacSelection(sac, delay);
    EXPECT_EQ(sac, 0) << "an empty SAC field reads as no code, without failing";
    EXPECT_EQ(delay, 0);
    activate(dialog);
    // OK with no entry chosen leaves the dialog open and raises exactly one message box.
    dialog.ButtonOK->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].text, "Please select an aspect!");

    prepare(dialog, 14, false);
    choose(dialog, QStringLiteral("STOP"));
    dialog.ButtonOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The dialog used to keep the live device it was loaded with; a new configuration frees that
// device, and reading the selection afterwards read freed memory.
TEST_F(EMI94xxAspectsformTest, TheSelectionNeverReachesADeviceThatHasGone)
{
    add(Type::EMI94xx, "EMI94xx", 14);
    acknowledged([](Rs485Encoder &e) { e.encodeSetData(14, 7); });
    TFormEMI94xxAspects dialog(nullptr, &m_aspects, &m_boxes);
    prepare(dialog, 14, false);
    activate(dialog);
    choose(dialog, QStringLiteral("STOP"));

    // A configuration load replaces the site: the transponder goes and its devices with it.
    m_transponder.reset();
    // Drops the configuration singleton too, so nothing the dialog was loaded from remains; the
    // reads below come from the dialog's own copy of the choice, STOP's code 4.
    COBS::destroyInstance();
    int sac = -1;
    int delay = -1;
    dialog.GetSacSelection(sac, delay);
    EXPECT_EQ(sac, 4);
    EXPECT_EQ(delay, 0);
    EXPECT_EQ(dialog.lastCountDownDelay(), 0);
}
