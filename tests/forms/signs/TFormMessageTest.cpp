/*
 * Tests the EMS free-text message dialog. The fixture creates a fresh dialog per test, loads the
 * configured and live sign by address or by IP name and shows it; line() maps 1-based line numbers
 * onto the composer's edits and message() reads the composed text. The cases cover which lines a
 * sign size enables, the F-key shortcuts, capitals, refusing lines with edge blanks, recall
 * numbers kept within C0 to EF, the recall lock, fixed messages and special characters, each
 * device getting back its own stored lines, and gallery screenshots.
 */
#include "TextSignDialogFixture.h"

#include "components/TEMSMimic.h"
#include "devices/DynamicEMS.h"
#include "devices/StaticEMS.h"
#include "forms/common/DialogKeys.h"
#include "forms/signs/TFormMessage.h"
#include "support/qt/Gallery.h"
#include "widgets/IntegerField.h"
#include "widgets/Spinner.h"

#include <QToolButton>

namespace {

class MessageformTest : public TextSignDialogTest {
protected:
    void SetUp() override
    {
        TextSignDialogTest::SetUp();
        m_form = std::make_unique<TFormMessage>(nullptr, &m_map, &m_boxes);
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base teardown, so it goes while the devices it was
        // loaded with still exist.
        m_form.reset();
        TextSignDialogTest::TearDown();
    }
    // What the main window does before a SET: load the configured and the live device, then show.
    void prepare(uint8_t address, bool ip = false, const char *name = "")
    {
        m_form->SetIpMode(ip);
        // IP devices are looked up by name, the others by address.
        m_form->LoadStaticSign(ip ? m_transponder->getStaticSignByName(name)
                                  : m_transponder->getStaticSign(address));
        m_form->LoadDynamicSign(ip ? m_transponder->getDynamicSignByName(name)
                                   : m_transponder->getDynamicSign(address));
        showActive(*m_form);
    }
    QLineEdit *line(int i) const { return m_form->m_composer->EditLine[i - 1]; }
    std::string message() const
    {
        bool lanterns = false;
        std::string text;
        // A failed composition is reported here, so callers can compare the text directly.
        EXPECT_TRUE(m_form->GetMessageSelection(lanterns, text));
        return text;
    }

    std::unique_ptr<TFormMessage> m_form;
};

TEST_F(MessageformTest, ATwoLineSignComposesTwoLinesInCapitalsUnlessTxCapsIsOff)
{
    add(Type::EMS, "EMS2x16", 2);
    prepare(2);
    EXPECT_TRUE(line(1)->isEnabled());
    EXPECT_TRUE(line(2)->isEnabled());
    EXPECT_FALSE(line(3)->isEnabled());
    EXPECT_FALSE(line(4)->isEnabled());
    EXPECT_EQ(line(3)->palette().color(QPalette::Base), QColor(Qt::lightGray));
    EXPECT_EQ(m_form->EMSMimic->GetStrHeader(), QStringLiteral("002(02H) EMS2x16"));
    EXPECT_EQ(m_form->EMSMimic->GetStrFooter(), QStringLiteral("M1/1234A"));

    type(line(1), QStringLiteral("signal"));
    // F2 moves to the next enabled line.
    QTest::keyClick(line(1), Qt::Key_F2);
    EXPECT_TRUE(line(2)->hasFocus());
    QTest::keyClicks(line(2), QStringLiteral("Test"));
    QTest::keyClick(line(2), Qt::Key_F2);
    EXPECT_TRUE(line(1)->hasFocus()) << "F2 wraps to line 1 on a two-line sign";
    // Capitals are applied and each line ends in CR LF.
    EXPECT_EQ(message(), "SIGNAL\r\nTEST\r\n");

    // F6 and F7 focus and toggle their boxes.
    QTest::keyClick(line(1), Qt::Key_F7);
    EXPECT_TRUE(m_form->CheckBoxAutoStatus->hasFocus());
    EXPECT_TRUE(m_form->m_autoStatus);
    QTest::keyClick(m_form->CheckBoxAutoStatus, Qt::Key_F6);
    EXPECT_TRUE(m_form->EMSMimic->GetLanternsOn());

    // With capitals off the text keeps the case it was typed in, and F6 has turned the lanterns
    // on.
    m_form->m_composer->CheckBoxCapLock->setChecked(false);
    bool lanterns = false;
    std::string text;
    ASSERT_TRUE(m_form->GetMessageSelection(lanterns, text));
    EXPECT_EQ(text, "signal\r\nTest\r\n");
    EXPECT_TRUE(lanterns);
    m_form->ButtonOKClick();
    EXPECT_EQ(m_form->result(), QDialog::Accepted);
    EXPECT_TRUE(m_boxes.shown.empty());
}

TEST_F(MessageformTest, ALineWithABlankAtEitherEndKeepsTheDialogOpen)
{
    add(Type::EMS, "EMS3x18", 3);
    prepare(3);
    type(line(1), QStringLiteral("OK"));
    type(line(3), QStringLiteral("TRAIL "));
    bool lanterns = false;
    std::string text = "untouched";
    // Failure leaves the output string as it was.
    EXPECT_FALSE(m_form->GetMessageSelection(lanterns, text));
    EXPECT_EQ(text, "untouched");
    m_form->ButtonOKClick();
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].text, "Input messages with leading or trailing space(s) are not allowed!");
    EXPECT_EQ(m_boxes.shown[0].icon, MessageBox::Icon::Warning);
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_EQ(line(3)->text(), QStringLiteral("TRAIL ")) << "everything stays as typed";

    type(line(3), QStringLiteral("TRAIL"));
    m_form->ButtonOKClick();
    // With the blank removed, OK accepts and closes.
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(m_form->result(), QDialog::Accepted);
}

TEST_F(MessageformTest, RecallNumbersStayWithinC0ToEF)
{
    add(Type::EMS, "EMS2x16", 2);
    prepare(2);
    TextSignComposer &c = *m_form->m_composer;
    // The recall number field is disabled until F4 switches to recall.
    EXPECT_FALSE(c.iIntegerOutputMsgNo->isEnabled());
    QTest::keyClick(line(1), Qt::Key_F4);
    EXPECT_TRUE(m_form->isRecallMsgChecked());
    EXPECT_TRUE(c.iIntegerOutputMsgNo->isEnabled());
    EXPECT_FALSE(line(1)->isEnabled());
    // In recall mode no free text is composed, only the two empty lines of this sign.
    EXPECT_EQ(m_form->ComposeText(), "\r\n\r\n");

    bool lanterns = true;
    uint8_t number = 99;
    // Down from the start wraps to EF, which gives number 47 (0xEF minus 0xC0), clears the
    // lanterns and previews that slot's stored text.
    QTest::mouseClick(c.OvcSpinnerStoredMsg->downButton(), Qt::LeftButton);
    EXPECT_EQ(c.iIntegerOutputMsgNo->text(), QStringLiteral("EF"));
    m_form->GetRecallSelection(lanterns, number);
    EXPECT_EQ(number, 47);
    EXPECT_FALSE(lanterns);
    EXPECT_EQ(m_form->ComposeText(), "SIGN TEST\r\nMESSAGE\r\n");
    // Up from EF wraps back to C0, number 0.
    QTest::mouseClick(c.OvcSpinnerStoredMsg->upButton(), Qt::LeftButton);
    m_form->GetRecallSelection(lanterns, number);
    EXPECT_EQ(number, 0);

    // A number typed below C0 used to reach the sign as 64..255; it becomes C0.
    c.iIntegerOutputMsgNo->setFocus();
    c.iIntegerOutputMsgNo->selectAll();
    // Typed 5 is below C0 and is raised to C0 on Return.
    QTest::keyClicks(c.iIntegerOutputMsgNo, QStringLiteral("5"));
    QTest::keyClick(c.iIntegerOutputMsgNo, Qt::Key_Return);
    EXPECT_EQ(c.iIntegerOutputMsgNo->value(), 0xC0);
    m_form->GetRecallSelection(lanterns, number);
    EXPECT_EQ(number, 0);
}

TEST_F(MessageformTest, ALockedRecallMsgKeepsTheLockedStateWhenShown)
{
    // In LCC mode the recall command locks Recall Msg on and the free-text command locks it off; the
    // device's remembered flag must not undo the lock when the dialog shows.
    add(Type::EMS, "EMS2x16", 2);
    completeMultiMessage(2);
    for (const bool state : {true, false}) {
        TFormMessage form(nullptr, &m_map, &m_boxes);
        form.LoadStaticSign(m_transponder->getStaticSign(2));
        form.LoadDynamicSign(m_transponder->getDynamicSign(2));
        if (!state) {
            // The device's slot remembers a recall (F4 records it at once).
            showActive(form);
            form.ActionRecallMsgExecute();
            form.hide();
            form.LoadDynamicSign(m_transponder->getDynamicSign(2));
            ASSERT_TRUE(form.isRecallMsgChecked());
        }
        // Locks Recall Msg to the given state; in the off case the device's slot remembers a
        // recall, and the lock must still win.
        form.SetRecallMsgLock(state, true);
        showActive(form);
        TextSignComposer &c = *form.m_composer;
        EXPECT_EQ(form.isRecallMsgChecked(), state) << state;
        EXPECT_FALSE(c.CheckBoxRecallMsg->isEnabled());
        EXPECT_EQ(c.iIntegerOutputMsgNo->isEnabled(), state);
        EXPECT_EQ(c.EditLine[0]->isEnabled(), !state);
        // Under the lock F4 is not handled and the state does not change.
        EXPECT_FALSE(form.m_keys->press(Qt::Key_F4));
        EXPECT_EQ(form.isRecallMsgChecked(), state);
    }
}

TEST_F(MessageformTest, FixedMessagesAndSpecialCharactersFillTheLines)
{
    add(Type::EMS, "EMS3x18", 3);
    prepare(3);
    TextSignComposer &c = *m_form->m_composer;
    // Index 2 fills each of the three 18-character lines with the 0x90 special character, written
    // as #90.
    c.ComboBoxFixedMessages->setCurrentIndex(2); // TEST PATTERN 1
    std::string pattern;
    for (int i = 0; i < 18; ++i)
        pattern += "#90";
    EXPECT_EQ(message(), pattern + "\r\n" + pattern + "\r\n" + pattern + "\r\n");
    c.ComboBoxFixedMessages->setCurrentIndex(1);
    // Index 1 puts its text on the middle line only; index 0 empties all lines.
    EXPECT_EQ(message(), "\r\nSIGNAL UNDER TEST\r\n\r\n");

    c.ComboBoxFixedMessages->setCurrentIndex(0);
    EXPECT_EQ(message(), "\r\n\r\n\r\n");
    line(2)->setFocus();
    QTest::keyClicks(line(2), QStringLiteral("A"));
    ASSERT_EQ(c.ComboBoxSpecialChar->count(), 7);
    EXPECT_EQ(c.ComboBoxSpecialChar->itemText(4), QStringLiteral(" 0x90"));
    // Activating a special character appends its #-coded form to the line being edited.
    c.ComboBoxSpecialChar->activated(4);
    EXPECT_EQ(line(2)->text(), QStringLiteral("A#90"));
}

TEST_F(MessageformTest, EachDeviceGetsBackItsOwnLinesAddress255AndIpDevicesIncluded)
{
    // The memory used to be 255 slots indexed by the address: address 255 ran past its end and every
    // IP device shared the slot of address 0.
    add(Type::EMS, "EMS2x16", 0);
    addIp(Type::EMS, "EMS2x16", "127.0.0.1:5001");
    addIp(Type::EMS, "EMS2x16", "127.0.0.1:5002");
    // The site keeps no device at 255 (its broadcast address); the dialog is handed one all the same.
    StaticEMS top(m_transponder.get(), 255, "NOT SPECIFIED", 1, "EMS2x16", "");
    // The 255 device is not in the site, so its live part is built here and fed its command frames
    // directly below.
    DynamicEMS topLive(m_transponder.get(), 255);
    struct Device {
        const StaticSign *configured;
        const DynamicSign *live;
        bool ip;
        const char *text;
    };
    const Device devices[] = {
        {m_transponder->getStaticSign(0), m_transponder->getDynamicSign(0), false, "ZERO"},
        {&top, &topLive, false, "TOP"},
        {m_transponder->getStaticSignByName("127.0.0.1:5001"),
         m_transponder->getDynamicSignByName("127.0.0.1:5001"), true, "FIRST"},
        {m_transponder->getStaticSignByName("127.0.0.1:5002"),
         m_transponder->getDynamicSignByName("127.0.0.1:5002"), true, "SECOND"},
    };
    auto load = [this](const Device &d) {
        m_form->SetIpMode(d.ip);
        m_form->LoadStaticSign(d.configured);
        m_form->LoadDynamicSign(d.live);
        showActive(*m_form);
    };
    // Each device first accepts its own text, so every one has lines stored under it.
    for (const Device &d : devices) {
        load(d);
        type(line(1), QString::fromLatin1(d.text));
        m_form->ButtonOKClick();
        ASSERT_EQ(m_form->result(), QDialog::Accepted);
    }
    completeMultiMessage(0);
    const DataPacket command = DeviceFixture::frame(255, 0x2C, 0x00, 0x00);
    const DataPacket ack = DeviceFixture::ackOf(command);
    // A 0x2C command for address 255 and its acknowledgement complete the multi-message for the
    // device outside the site.
    topLive.processRs485Message(&command, ltRS485, DateTimestamp());
    topLive.processRs485Message(&ack, ltRS485, DateTimestamp());
    completeIpMultiMessage("127.0.0.1:5001");
    completeIpMultiMessage("127.0.0.1:5002");
    for (const Device &d : devices) {
        type(line(1), QStringLiteral("OTHER"));
        // Reloading a device replaces the lines with those stored for it, whatever was typed
        // before.
        load(d);
        EXPECT_EQ(line(1)->text(), QString::fromLatin1(d.text)) << d.text;
        m_form->reject();
    }

    // Without a complete multi-message the lines are emptied.
    add(Type::EMS, "EMS2x16", 9);
    prepare(9);
    EXPECT_EQ(line(1)->text(), QString());

    // After clearing the stored messages, even device 0 comes back empty.
    m_form->ClearStoredMessages();
    load(devices[0]);
    EXPECT_EQ(line(1)->text(), QString());
}

TEST_F(MessageformTest, Gallery)
{
    add(Type::EMS, "EMS3x18", 3);
    prepare(3);
    m_form->m_composer->ComboBoxFixedMessages->setCurrentIndex(1);
    // Saves the free-text view and then the recall view to the gallery.
    EXPECT_TRUE(saveToGallery(*m_form, QStringLiteral("message_text")));
    m_form->ActionRecallMsgExecute();
    EXPECT_TRUE(saveToGallery(*m_form, QStringLiteral("message_recall")));
}

} // namespace
