/*
 * Drives the MS3 set and test dialogs, in both the normal and the integrated-indicator kind,
 * through the shared text-sign fixture. After the base SetUp, the fixture builds both dialogs over
 * its character map, aspect lookup and recording message boxes, and it destroys them before the
 * base TearDown. prepare replays the main window's order for each command: hide, mode flags,
 * static sign, then dynamic sign, caption, and finally show and wait for activation. The tests
 * then choose aspects, type lines and press keys, and they read the getters the main window builds
 * its commands from. They also check that OK refuses incomplete input, that message memory is kept
 * per sign, and that the getters still answer once the site has been destroyed.
 */
#include "TextSignDialogFixture.h"

#include "components/TMS3IntMimic.h"
#include "components/TMS3Mimic.h"
#include "devices/DynamicMS3Int.h"
#include "devices/DynamicMS3Normal.h"
#include "forms/signs/TFormSetMS3.h"
#include "forms/signs/TFormSetMS3Int.h"
#include "support/qt/Gallery.h"
#include "widgets/IntegerField.h"
#include "widgets/Spinner.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The caption names which parts of the sign a SET covers. The EMS-only caption later disables the
// EMI group, so this value enables both parts.
constexpr const char *bothParts = "Set MS3 Sign - EMI & EMS";

class Setms3formTest : public TextSignDialogTest {
protected:
    void SetUp() override
    {
        TextSignDialogTest::SetUp();
        // Both dialogs have no parent and share the fixture's lookups and message boxes.
        m_form = std::make_unique<TFormSetMS3>(nullptr, &m_map, &m_aspects, &m_boxes);
        m_int = std::make_unique<TFormSetMS3Int>(nullptr, &m_map, &m_aspects, &m_boxes);
    }
    void TearDown() override
    {
        // The dialogs hold pointers to fixture members, so they are destroyed before the base
        // TearDown tears those down.
        m_form.reset();
        m_int.reset();
        TextSignDialogTest::TearDown();
    }
    // What the main window does before a SET or TEST of an MS3, the caption naming the parts.
    template <class Form>
    void prepare(Form &form, uint8_t address, bool test = false, const char *caption = bothParts)
    {
        // Hiding first makes the show at the end run the dialog's show-time setup again for the
        // newly loaded sign.
        form.hide(); // each command shows the dialog afresh
        form.SetTestMode(test);
        form.SetIpMode(false);
        // The static sign is loaded before the dynamic one, in the same order the main window
        // uses.
        form.LoadStaticSign(m_transponder->getStaticSign(address));
        form.LoadDynamicSign(m_transponder->getDynamicSign(address));
        // In test mode the dialog keeps its own title ("Test MS3 Aspect Selection"), so only a SET
        // gets a caption.
        if (!test)
            form.setWindowTitle(QString::fromLatin1(caption));
        showActive(form);
    }
    // This helper only moves the current index. Unlike the MS4 fixture's helper it emits no
    // activated signal, so the dialog's reactions checked here follow index changes alone. A
    // missing text makes findText return -1, and the ASSERT then ends only this helper.
    static void choose(QComboBox *list, const char *text)
    {
        const int row = list->findText(QString::fromLatin1(text));
        ASSERT_GE(row, 0) << text;
        list->setCurrentIndex(row);
    }
    // Lines are numbered from 1 here to match the labels on the sign and map to EditLine[i - 1].
    QLineEdit *line(TFormSetMS3Base &form, int i) const { return form.m_composer->EditLine[i - 1]; }

    std::unique_ptr<TFormSetMS3> m_form;
    std::unique_ptr<TFormSetMS3Int> m_int;
};

TEST_F(Setms3formTest, DisplayStateFollowsTheAspectTheTextAndTheRecall)
{
    add(Type::MS3Normal, "MS3_2x16", 6, "EMI442", 7);
    prepare(*m_form, 6);
    TFormSetMS3 &f = *m_form;
    // A two-line sign leaves the third edit line disabled.
    EXPECT_EQ(f.m_composer->signLines(), 2);
    EXPECT_FALSE(line(f, 3)->isEnabled());
    EXPECT_EQ(f.ComboBoxMnemonic->count(), 6);
    EXPECT_EQ(f.ComboBoxDriveCode->itemText(2), QStringLiteral("03H"));

    struct Step {
        const char *aspect;
        const char *text;
        bool recall;
        int state;
        TMS3Mimic::MS3State mimic;
    };
    // In these rows, state 1 means both parts show, 2 means text only and 3 means the indicator
    // only. OFF always gives 2. Aspect 50 gives 3 without text and 1 with it. Recall forces 3
    // because the text then comes from a stored message rather than the edit lines.
    const Step steps[] = {
        {"OFF", "", false, 2, TMS3Mimic::MS3AllText},    {"OFF", "HELLO", false, 2, TMS3Mimic::MS3AllText},
        {"50", "", false, 3, TMS3Mimic::MS3PartEMI},     {"50", "HELLO", false, 1, TMS3Mimic::MS3Both},
        {"50", "HELLO", true, 3, TMS3Mimic::MS3PartEMI},
    };
    for (const Step &s : steps) {
        choose(f.ComboBoxMnemonic, s.aspect);
        type(line(f, 1), QString::fromLatin1(s.text));
        f.m_composer->CheckBoxRecallMsg->setChecked(s.recall);
        EXPECT_EQ(f.GetDisplayState(), s.state) << s.aspect << "/" << s.text;
        // ComposeText is compared only while recalling, where a two-line sign gives one CRLF per
        // empty line, "\r\n\r\n".
        EXPECT_EQ(f.m_composer->isRecall() ? f.ComposeText() : "", s.recall ? "\r\n\r\n" : "");
    }
    // Recall is still ticked from the last row, so stepping the stored-message spinner up selects
    // message 1. Its text is composed and the state returns to 1.
    QTest::mouseClick(f.m_composer->OvcSpinnerStoredMsg->upButton(), Qt::LeftButton);
    EXPECT_EQ(f.GetDisplayState(), 1);
    EXPECT_EQ(f.ComposeText(), "SIGN TEST\r\nMESSAGE\r\n");
    // Seeding the outputs with 9 and 99 proves that the getter writes both values.
    uint8_t lanterns = 9, number = 99;
    f.GetRecallSelection(lanterns, number);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(lanterns, 0) << "a drive code leaves the message lanterns off";
}

TEST_F(Setms3formTest, AspectRulesLanternKeysAndTheGetters)
{
    add(Type::MS3Normal, "MS3_3x18", 6, "EMI442", 7);
    prepare(*m_form, 6);
    TFormSetMS3 &f = *m_form;
    // OFF selects bright and SAC "1". AMB then ticks amber, selects dim and drive code 03H, which
    // the getter reports as amber 1, red 0, bright 0 and code 3.
    choose(f.ComboBoxMnemonic, "OFF");
    EXPECT_TRUE(f.RadioButBright->isChecked());
    EXPECT_EQ(f.EditSAC->text(), QStringLiteral("1"));
    choose(f.ComboBoxMnemonic, "AMB");
    EXPECT_TRUE(f.CheckBoxAmb->isChecked());
    EXPECT_TRUE(f.RadioButDim->isChecked());
    EXPECT_EQ(f.ComboBoxDriveCode->currentText(), QStringLiteral("03H"));
    uint8_t amber = 0, red = 0;
    int bright = -1, code = -1;
    f.GetAspectSelection(amber, red, bright, code);
    EXPECT_EQ(amber, 1);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(bright, 0);
    EXPECT_EQ(code, 3);

    // F9 steps none, amber, red, none.
    choose(f.ComboBoxMnemonic, "OFF");
    // Going back to OFF clears the amber box that AMB set, so the F9 cycle starts from no
    // lanterns.
    EXPECT_FALSE(f.CheckBoxAmb->isChecked());
    QTest::keyClick(&f, Qt::Key_F9);
    EXPECT_TRUE(f.CheckBoxAmb->isChecked());
    QTest::keyClick(&f, Qt::Key_F9);
    EXPECT_TRUE(f.CheckBoxRed->isChecked());
    EXPECT_FALSE(f.CheckBoxAmb->isChecked());
    QTest::keyClick(&f, Qt::Key_F9);
    EXPECT_FALSE(f.CheckBoxRed->isChecked());
    EXPECT_FALSE(f.CheckBoxAmb->isChecked());
    QTest::keyClick(&f, Qt::Key_F8);
    EXPECT_TRUE(f.RadioButDim->isChecked());

    // Message lanterns reach the caller only with drive code 0 and no indicator lanterns.
    f.CheckBoxMsgLan->setChecked(true);
    // With OFF (drive code 0) and no indicator lanterns, the message lanterns reach the caller as
    // 1 and the picture shows amber. Ticking red below drops them to 0.
    uint8_t lanterns = 0;
    std::string text;
    ASSERT_TRUE(f.GetMessageSelection(lanterns, text));
    EXPECT_EQ(lanterns, 1);
    EXPECT_EQ(f.MS3Mimic()->GetLanternState(), TMS3Mimic::lsMS3Amber);
    f.CheckBoxRed->setChecked(true);
    ASSERT_TRUE(f.GetMessageSelection(lanterns, text));
    EXPECT_EQ(lanterns, 0);

    // A test pattern leaves room for the indicator beside the text.
    f.CheckBoxRed->setChecked(false);
    choose(f.ComboBoxMnemonic, "50");
    f.m_composer->ComboBoxFixedMessages->setCurrentIndex(2);
    EXPECT_EQ(line(f, 1)->text().size(), 12 * 3);
    EXPECT_EQ(line(f, 3)->text(), line(f, 1)->text());

    // Tx Caps off: the text goes as typed.
    type(line(f, 1), QStringLiteral("lower"));
    // With Tx Caps off the lowercase text passes through, and lines are joined with CRLF.
    f.m_composer->CheckBoxCapLock->setChecked(false);
    ASSERT_TRUE(f.GetMessageSelection(lanterns, text));
    EXPECT_EQ(text.substr(0, 7), "lower\r\n");
}

// EMI443 has no red lanterns, so the red box is disabled and F9 cycles only between none and
// amber.
TEST_F(Setms3formTest, AnIndicatorWithoutRedLanternsStepsOnlyAmber)
{
    add(Type::MS3Normal, "MS3_2x16", 6, "EMI443", 7);
    prepare(*m_form, 6);
    TFormSetMS3 &f = *m_form;
    choose(f.ComboBoxMnemonic, "OFF");
    EXPECT_FALSE(f.CheckBoxRed->isEnabled());
    QTest::keyClick(&f, Qt::Key_F9);
    EXPECT_TRUE(f.CheckBoxAmb->isChecked());
    QTest::keyClick(&f, Qt::Key_F9);
    EXPECT_FALSE(f.CheckBoxAmb->isChecked());
    EXPECT_FALSE(f.CheckBoxRed->isChecked());
}

TEST_F(Setms3formTest, TestModeOffersOnlyTheIndicator)
{
    add(Type::MS3Normal, "MS3_2x16", 6, "EMI442", 7);
    prepare(*m_form, 6, true);
    TFormSetMS3 &f = *m_form;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Test MS3 Aspect Selection"));
    EXPECT_EQ(f.CheckBoxAutoStatus->text(), QStringLiteral("A&uto Result"));
    EXPECT_FALSE(f.GroupBoxEMS->isEnabled());
    EXPECT_FALSE(f.RadioButDim->isEnabled());
    choose(f.ComboBoxMnemonic, "AMB");
    // With AMB in test mode, the amber box may be enabled only if it is already ticked.
    EXPECT_FALSE(f.CheckBoxAmb->isEnabled() && !f.CheckBoxAmb->isChecked());
    choose(f.ComboBoxMnemonic, "50");
    EXPECT_FALSE(f.CheckBoxAmb->isEnabled()) << "lanterns only with a drive code 0 aspect";
    choose(f.ComboBoxMnemonic, "OFF");
    EXPECT_TRUE(f.CheckBoxAmb->isEnabled());
    // In test mode the picture shows only the EMI part, even with OFF chosen.
    EXPECT_EQ(f.MS3Mimic()->GetMS3State(), TMS3Mimic::MS3PartEMI);

    // The sign's last TEST was of an aspect with a drive code: shown for the next TEST with that
    // aspect chosen, its lanterns stay unavailable.
    choose(f.ComboBoxMnemonic, "50");
    // The case needs an aspect with a nonzero drive code, so the test stops if "50" has none.
    const uint8_t code = static_cast<uint8_t>(f.driveCode());
    ASSERT_NE(code, 0);
    f.reject();
    // A frame to the indicator at 7 carrying that drive code, followed by its acknowledgement, is
    // fed through the fixture so that the sign's last TEST is of this aspect.
    const DataPacket test = DeviceFixture::frame(7, 0x24, 0x00, code);
    feed(test);
    feed(DeviceFixture::ackOf(test));
    // Preparing again in test mode restores "50" from the sign, and with it the lanterns and the
    // lantern action stay disabled.
    prepare(f, 6, true);
    ASSERT_EQ(f.ComboBoxMnemonic->currentText(), QStringLiteral("50"));
    EXPECT_FALSE(f.CheckBoxAmb->isEnabled());
    EXPECT_FALSE(f.CheckBoxRed->isEnabled());
    EXPECT_FALSE(f.ActionLanterns->isEnabled());
}

TEST_F(Setms3formTest, OkWithoutAnAspectOrWithBlankEdgesIsRefused)
{
    add(Type::MS3Normal, "MS3_2x16", 6, "EMI442", 7);
    prepare(*m_form, 6);
    TFormSetMS3 &f = *m_form;
    // No aspect row chosen (the sign's last aspect is not in the list): OK used to send drive code 0.
    f.ComboBoxMnemonic->setCurrentIndex(-1);
    // The recording boxes count each refusal. The dialog must stay visible after a refused OK, so
    // the engineer can correct the input.
    f.ButtonOKClick();
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_TRUE(f.isVisible());

    choose(f.ComboBoxMnemonic, "50");
    type(line(f, 2), QStringLiteral(" LEAD"));
    f.ButtonOKClick();
    ASSERT_EQ(m_boxes.shown.size(), 2u);
    EXPECT_EQ(m_boxes.shown[1].text, "Input messages with leading or trailing space(s) are not allowed!");
    EXPECT_TRUE(f.isVisible());
    // Even while recalling, lines 1 and 2 are checked.
    f.m_composer->CheckBoxRecallMsg->setChecked(true);
    f.ButtonOKClick();
    EXPECT_EQ(m_boxes.shown.size(), 3u);

    f.m_composer->CheckBoxRecallMsg->setChecked(false);
    type(line(f, 2), QStringLiteral("LEAD"));
    f.ButtonOKClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(m_boxes.shown.size(), 3u);

    // An EMS-only SET needs no aspect.
    add(Type::MS3Normal, "MS3_2x16", 20, "EMI442", 21);
    // The sign at 20 is prepared with the EMS-only caption, which disables the EMI group, so OK is
    // accepted with no aspect chosen.
    prepare(*m_form, 20, false, "Set MS3 Sign - EMS only");
    EXPECT_FALSE(f.GroupBoxEMI->isEnabled());
    f.ButtonOKClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(Setms3formTest, TheMemoryKeepsEachSignsLinesAndNoDeviceIsHeldAfterLoading)
{
    add(Type::MS3Normal, "MS3_2x16", 6, "EMI442", 7);
    add(Type::MS3Normal, "MS3_3x18", 254, "EMI442", 253);
    prepare(*m_form, 6);
    choose(m_form->ComboBoxMnemonic, "50");
    type(line(*m_form, 1), QStringLiteral("SIX"));
    m_form->ButtonOKClick();
    prepare(*m_form, 254);
    choose(m_form->ComboBoxMnemonic, "50");
    type(line(*m_form, 3), QStringLiteral("THIRD"));
    m_form->ButtonOKClick();
    // After both multi-messages complete, reopening each sign shows its own lines. Only 254 comes
    // back with message lanterns ticked, matching the true passed for it here.
    completeMultiMessage(6);
    completeMultiMessage(254, true);
    prepare(*m_form, 6);
    EXPECT_EQ(line(*m_form, 1)->text(), QStringLiteral("SIX"));
    EXPECT_FALSE(m_form->CheckBoxMsgLan->isChecked());
    prepare(*m_form, 254);
    EXPECT_EQ(line(*m_form, 3)->text(), QStringLiteral("THIRD"));
    EXPECT_TRUE(m_form->CheckBoxMsgLan->isChecked());
    m_form->reject();

    // ClearMessages empties the remembered lines for every sign, so sign 6 reopens blank.
    m_form->ClearMessages();
    prepare(*m_form, 6);
    EXPECT_EQ(line(*m_form, 1)->text(), QString());

    // The sign goes away with its site (a reload): the dialog's getters still answer.
    m_transponder.reset();
    // The transponder is dropped before the COBS singleton. The getter and UpdatePreview must then
    // work without touching the sign.
    COBS::destroyInstance();
    uint8_t lanterns = 0;
    std::string text;
    EXPECT_TRUE(m_form->GetMessageSelection(lanterns, text));
    m_form->UpdatePreview();
}

TEST_F(Setms3formTest, TheIntegratedIndicatorIsChosenByItsCombination)
{
    add(Type::MS3Int, "MS3_3x18", 10, "EMI94xx", 11);
    prepare(*m_int, 10);
    TFormSetMS3Int &f = *m_int;
    // The EMI group takes the indicator type as its title, and the list offers all eight catalogue
    // combinations.
    EXPECT_EQ(f.GroupBoxEMI->title(), QStringLiteral("EMI94xx"));
    EXPECT_EQ(f.ComboBoxMnemonic->count(), 8) << "every combination of the catalogue";
    int sac = -1, delay = -1;

    choose(f.ComboBoxMnemonic, "BLANK");
    EXPECT_EQ(f.GetDisplayState(), 2);
    f.CheckBoxMsgLan->setChecked(true);
    uint8_t lanterns = 0;
    std::string text;
    ASSERT_TRUE(f.GetMessageSelection(lanterns, text));
    EXPECT_EQ(lanterns, 1);
    // UpdatePreview is called before reading the picture's lantern state.
    f.UpdatePreview();
    EXPECT_EQ(f.MS3IntMimic->GetLanternState(), TMS3Mimic::lsMS3Amber);

    choose(f.ComboBoxMnemonic, "STOP94");
    // STOP94 ticks red and locks the box, so the combination alone decides the indicator lanterns.
    EXPECT_TRUE(f.CheckBoxRed->isChecked());
    EXPECT_FALSE(f.CheckBoxRed->isEnabled());
    EXPECT_EQ(f.GetDisplayState(), 3);
    ASSERT_TRUE(f.GetMessageSelection(lanterns, text));
    EXPECT_EQ(lanterns, 0);
    ASSERT_TRUE(f.GetSacSelection(sac, delay));
    EXPECT_EQ(sac, 2);
    EXPECT_EQ(delay, 0);
    type(line(f, 1), QStringLiteral("GO"));
    EXPECT_EQ(f.GetDisplayState(), 1);

    // Keys: F7 message lanterns, F8 auto status.
    QTest::keyClick(line(f, 1), Qt::Key_F8);
    EXPECT_TRUE(f.m_autoStatus);
    f.ButtonOKClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);

    // Test mode ends the list with "Heater & Lanterns", which is SAC 0.
    prepare(f, 10, true);
    // Test mode adds "Heater & Lanterns" as the last row. Its SAC is 0 and it clears both lantern
    // boxes.
    ASSERT_EQ(f.ComboBoxMnemonic->itemText(f.ComboBoxMnemonic->count() - 1),
              QStringLiteral("Heater & Lanterns"));
    f.ComboBoxMnemonic->setCurrentIndex(f.ComboBoxMnemonic->count() - 1);
    ASSERT_TRUE(f.GetSacSelection(sac, delay));
    EXPECT_EQ(sac, 0);
    EXPECT_FALSE(f.CheckBoxAmb->isChecked());
    EXPECT_FALSE(f.CheckBoxRed->isChecked());
}

TEST_F(Setms3formTest, TheIntegratedDialogRefusesOkWithoutACombinationAndHoldsNoDevice)
{
    // An indicator type the catalogue lacks: no combination is listed.
    add(Type::MS3Int, "MS3_2x16", 10, "EMI9999", 11);
    // A second sign with a catalogued indicator is added so the same dialog can be checked with a
    // real combination after the unknown one.
    add(Type::MS3Int, "MS3_2x16", 12, "EMI94xx", 13);
    prepare(*m_int, 10);
    TFormSetMS3Int &f = *m_int;
    int sac = -1, delay = -1;
    // No combination was applied since start-up: the SAC field is empty, and reading it used to raise.
    EXPECT_EQ(f.EditSAC->text(), QString());
    // On failure the getter leaves sac at -1, and OK shows a box instead of accepting.
    EXPECT_FALSE(f.GetSacSelection(sac, delay));
    EXPECT_EQ(sac, -1);
    f.ButtonOKClick();
    EXPECT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_TRUE(f.isVisible());
    f.reject();

    prepare(f, 12);
    choose(f.ComboBoxMnemonic, "L40");
    // No row chosen: the SAC field still shows the last combination, but OK is refused.
    f.ComboBoxMnemonic->setCurrentIndex(-1);
    // Clearing the row keeps the last SAC text ("4" from L40) in the field. The refusal below
    // therefore depends on the chosen row, not on the field.
    EXPECT_EQ(f.EditSAC->text(), QStringLiteral("4"));
    f.ButtonOKClick();
    EXPECT_EQ(m_boxes.shown.size(), 2u);
    EXPECT_TRUE(f.isVisible());
    choose(f.ComboBoxMnemonic, "L40");
    // The dialog keeps no pointer to the sign: its getters answer after the site is gone.
    m_transponder.reset();
    // After the site is gone, the getter still answers 4 from the dialog's own state.
    COBS::destroyInstance();
    ASSERT_TRUE(f.GetSacSelection(sac, delay));
    EXPECT_EQ(sac, 4);
    f.ButtonOKClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(Setms3formTest, Gallery)
{
    add(Type::MS3Normal, "MS3_3x18", 6, "EMI442", 7);
    add(Type::MS3Int, "MS3_3x18", 10, "EMI94xx", 11);
    prepare(*m_form, 6);
    choose(m_form->ComboBoxMnemonic, "50");
    type(line(*m_form, 1), QStringLiteral("QUEUE"));
    type(line(*m_form, 2), QStringLiteral("AHEAD"));
    // Each call saves a picture of the dialog in its current state under the given name.
    EXPECT_TRUE(saveToGallery(*m_form, QStringLiteral("set_ms3_both")));
    prepare(*m_form, 6, true);
    EXPECT_TRUE(saveToGallery(*m_form, QStringLiteral("set_ms3_test")));
    prepare(*m_int, 10);
    choose(m_int->ComboBoxMnemonic, "STOP94");
    type(line(*m_int, 1), QStringLiteral("STOP"));
    EXPECT_TRUE(saveToGallery(*m_int, QStringLiteral("set_ms3int_both")));
}

} // namespace
