/*
 * Drives the script prompt dialogs through each kind of answer and checks the value, outcome and
 * widget state that each one leaves. answerLater queues a callback on the event loop, so it runs
 * only once exec or Ask has entered its own loop; the lambdas capture by reference and depend on
 * that. Across the forms a time-out answers -1 and a cancel answers -2, and a request made while
 * the form is already visible is also refused with -2. SinkFixture installs a RecordingSink on
 * Signaller so that the messages sent to the main window can be counted.
 */
#include "support/RecordingSink.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ScriptedMessageBox.h"

#include "core/settings/Messages.h"
#include "core/settings/Signaller.h"
#include "forms/script/TFormConfirm.h"
#include "forms/script/TFormInput.h"
#include "forms/script/TFormManualAdvance.h"
#include "forms/script/TFormProgress.h"
#include "forms/script/TFormPrompt.h"
#include "forms/script/TFormSelect.h"
#include "forms/script/TFormTestSequence.h"
#include "widgets/IntegerField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the next modal dialog from the event loop, as the engineer would.
void answerLater(const std::function<void()> &answer)
{
    // A zero-interval single shot fires only when control returns to the event loop, which for a
    // modal dialog is the loop that exec starts, so the callback acts on the open dialog.
    QTimer::singleShot(0, answer);
}

struct SinkFixture {
    // This comma expression creates the Qt application before the sink member is built and setSink
    // runs, because members are initialised in declaration order.
    bool app = (qtTestApp(), true);
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    SinkFixture() { Signaller::setSink(sink); }
    // Resetting the sink on destruction detaches this fixture's recorder, so later tests do not
    // send into it.
    ~SinkFixture() { Signaller::setSink(nullptr); }
};

TEST(ScriptPrompts, InputAnswersTheTypedNumberOrRefusesItOutsideTheRange)
{
    qtTestApp();
    ScriptedMessageBox boxes;
    TFormInput input(boxes);
    // For each case, shown is the default value formatted in the radix and padded to the field's
    // maximum length for radix 1 and 2. For example, a maximum of 256 in radix 1 widens the field
    // from 2 to 4 characters, so 0x1f shows as 001F; in radix 2 the same maximum widens it from 3
    // to 6 characters.
    const struct {
        int radix;
        int32_t minimum, maximum, defaultValue;
        const char *shown;
        const char *typed;
        int32_t answer;
        int maxLength;
    } cases[] = {
        {0, -10, 10, -3, "-3", "-7", -7, 9},
        {0, -10, 10, 0, "0", "-1", -1, 9}, // a valid -1, told apart from the time-out by the outcome
        {1, 0, 255, 0x1f, "1F", "a0", 0xa0, 2},
        {1, 0, 256, 0x1f, "001F", "0100", 0x100, 4},
        {2, 0, 255, 8, "010", "377", 255, 3},
        {2, 0, 256, 8, "000010", "400", 256, 6},
    };
    // Reusing one form for every case checks that PrepareNumber replaces the text and length left
    // by the case before it.
    for (const auto &c : cases) {
        ASSERT_TRUE(input.PrepareNumber(c.radix, "Enter", c.minimum, c.maximum, c.defaultValue, 0));
        EXPECT_EQ(input.iIntegerOutputValue->text().toStdString(), c.shown);
        EXPECT_EQ(input.iIntegerOutputValue->maxLength(), c.maxLength);
        // Typing into the field and pressing Return accepts the dialog with the typed value.
        answerLater([&] {
            input.iIntegerOutputValue->setText(QString::fromLatin1(c.typed));
            QTest::keyClick(&input, Qt::Key_Return);
        });
        EXPECT_EQ(input.exec(), QDialog::Accepted);
        // The value alone cannot tell a typed -1 from a time-out, so the outcome is checked as
        // well.
        EXPECT_EQ(input.GetValue(), c.answer) << c.typed;
        EXPECT_EQ(input.GetOutcome(), TFormInput::Outcome::Answered);
    }

    // One above the maximum: the error box with the bounds, the default put back, still open.
    input.PrepareNumber(0, "Enter", -5, 20, 4, 0);
    // The form is shown without exec so that ButtonOKClick can be called directly and its
    // visibility checked afterwards.
    input.show();
    input.iIntegerOutputValue->setText(QStringLiteral("21"));
    input.ButtonOKClick();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The message gives the bounds as minimum-maximum, so the range -5 to 20 reads (-5-20).
    EXPECT_EQ(boxes.shown[0].text, "Entered value out of (-5-20) range.\r\n\r\nError Code: (127)");
    EXPECT_EQ(input.iIntegerOutputValue->text(), QStringLiteral("4"));
    EXPECT_TRUE(input.isVisible());
    input.ButtonCancelClick();
    // Cancelling after the refused entry answers -2, not the restored default 4.
    EXPECT_EQ(input.GetValue(), -2);
}

TEST(ScriptPrompts, InputCancelAndTimeOutAnswersAndTheTimer)
{
    qtTestApp();
    ScriptedMessageBox boxes;
    TFormInput input(boxes);
    input.PrepareNumber(0, "Enter", 0, 10, 1, 0);
    // A time-out of 0 seconds starts no timer, while 5 seconds sets an interval of 5000 ms.
    EXPECT_FALSE(input.TimerDisplayTimeout->isActive()) << "no time-out of 0 seconds";
    input.PrepareNumber(0, "Enter", 0, 10, 1, 5);
    EXPECT_TRUE(input.TimerDisplayTimeout->isActive());
    EXPECT_EQ(input.TimerDisplayTimeout->interval(), 5000);
    // Calling the timer slot directly ends the dialog as a time-out does: it rejects with -1,
    // records TimedOut and stops the timer.
    answerLater([&] { input.TimerDisplayTimeoutTimer(); });
    EXPECT_EQ(input.exec(), QDialog::Rejected);
    EXPECT_EQ(input.GetValue(), -1);
    EXPECT_EQ(input.GetOutcome(), TFormInput::Outcome::TimedOut);
    EXPECT_FALSE(input.TimerDisplayTimeout->isActive());

    input.Prepare("NAME", "old", "Your name?", 0);
    answerLater([&] { QTest::keyClick(&input, Qt::Key_Escape); });
    input.exec();
    EXPECT_EQ(input.GetValue(), -2);

    int32_t answer = 5;
    std::string text;
    answerLater([&] {
        input.EditFieldValue->setText(QStringLiteral("new"));
        QTest::keyClick(&input, Qt::Key_Return);
    });
    // AskField runs the dialog itself; when it is accepted, it returns true, sets answer to 0 and
    // stores the typed text.
    EXPECT_TRUE(input.AskField("NAME", "old", "Your name?", 0, answer, text));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(text, "new");
}

TEST(ScriptPrompts, ARequestOverAVisiblePromptIsRefusedWithTheCancelAnswer)
{
    qtTestApp();
    ScriptedMessageBox boxes;
    TFormConfirm confirm;
    ASSERT_TRUE(confirm.Prepare("First question?", 1, 0));
    confirm.show();
    // Asking while the first question is visible returns -2 at once and neither replaces the
    // caption nor closes the dialog.
    EXPECT_EQ(confirm.Ask("Second question?", 1, 0), -2);
    EXPECT_EQ(confirm.LabelCaption->text(), QStringLiteral("First question?"));
    EXPECT_TRUE(confirm.isVisible());
    confirm.ButtonYesClick();
    EXPECT_EQ(confirm.GetAnswer(), 1) << "the first question keeps its own answer";

    TFormPrompt prompt;
    // ShowNotice opens the prompt without modality. While the notice is visible, AskModal rejects
    // and a second ShowNotice returns false, and both leave the first text in place.
    ASSERT_TRUE(prompt.ShowNotice("Notice text", 0));
    EXPECT_FALSE(prompt.isModal());
    EXPECT_EQ(prompt.AskModal("Prompt text", 0), QDialog::Rejected);
    EXPECT_EQ(prompt.LabelCaption->text(), QStringLiteral("Notice text"));
    EXPECT_FALSE(prompt.ShowNotice("Another notice", 0));
    prompt.ButtonOKClick();
    EXPECT_FALSE(prompt.isVisible());

    TFormInput input(boxes);
    input.Prepare("F", "kept", "Field?", 0);
    input.show();
    int32_t answer = 0;
    std::string text = "untouched";
    // A refused AskField sets answer to -2 and returns false, leaving text and the visible field
    // as they were.
    EXPECT_FALSE(input.AskField("F", "other", "Again?", 0, answer, text));
    EXPECT_EQ(answer, -2);
    EXPECT_EQ(text, "untouched") << "nothing to store";
    EXPECT_EQ(input.EditFieldValue->text(), QStringLiteral("kept"));
    // AskNumber is refused with -2 in the same way while the form is visible.
    EXPECT_EQ(input.AskNumber(0, "n?", 0, 9, 1, 0), -2);
    input.ButtonCancelClick();
}

TEST(ScriptPrompts, ConfirmFocusesTheDefaultAnswerAndAnswersEachWay)
{
    qtTestApp();
    TFormConfirm confirm;
    // Enter goes to the focused button once the dialog is the active window.
    auto pressEnter = [&] {
        confirm.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&confirm));
        QTest::keyClick(confirm.focusWidget(), Qt::Key_Return);
    };
    answerLater(pressEnter);
    // The default answer decides which button takes focus, so Enter answers with the default: 0
    // focuses No and 1 focuses Yes.
    EXPECT_EQ(confirm.Ask("Go?", 0, 0), 0) << "default 0 focuses No";
    EXPECT_EQ(confirm.focusWidget(), confirm.ButtonNo);
    answerLater(pressEnter);
    EXPECT_EQ(confirm.Ask("Go?", 1, 0), 1);
    answerLater([&] { QTest::keyClick(&confirm, Qt::Key_Escape); });
    // Escape answers -2, and the time-out slot answers -1 when a 3-second time-out is set.
    EXPECT_EQ(confirm.Ask("Go?", 1, 0), -2);
    answerLater([&] { confirm.TimerDisplayTimeoutTimer(); });
    EXPECT_EQ(confirm.Ask("Go?", 1, 3), -1);

    TFormPrompt prompt;
    answerLater([&] { QTest::keyClick(&prompt, Qt::Key_Escape); });
    // For the modal prompt, Escape counts as acknowledging it and accepts; only the time-out
    // rejects.
    EXPECT_EQ(prompt.AskModal("Read me", 0), QDialog::Accepted);
    answerLater([&] { prompt.TimerDisplayTimeoutTimer(); });
    EXPECT_EQ(prompt.AskModal("Read me", 2), QDialog::Rejected);
}

TEST(ScriptPrompts, ProgressClosesAtHundredAndAbortAsksTheMainWindow)
{
    SinkFixture f;
    TFormProgress progress;
    progress.SetProgress("Loading", "Step 1", true, 40);
    progress.show();
    EXPECT_EQ(progress.ProgressBar->value(), 40);
    EXPECT_EQ(progress.LabelStatusText->text(), QStringLiteral("Step 1"));
    // Reaching 100 hides the form without any button being pressed.
    progress.SetProgress("Loading", "Done", true, 100);
    EXPECT_FALSE(progress.isVisible());

    progress.show();
    // Escape on the progress form aborts it: the form hides and one halt request goes to the main
    // window.
    QTest::keyClick(&progress, Qt::Key_Escape);
    EXPECT_FALSE(progress.isVisible());
    ASSERT_EQ(f.sink->count(WM_REQUEST_HALT_SCRIPT), 1u);
    EXPECT_TRUE(f.sink->messages().back().sent) << "the halt runs before the dialog closes";

    // With the third argument false, Abort sends WM_COBS_LOAD_ABORT to the main window.
    progress.SetProgress("Site data", "COBS", false, 10);
    progress.show();
    progress.ButtonAbortClick();
    EXPECT_EQ(f.sink->count(WM_COBS_LOAD_ABORT), 1u);
}

TEST(ScriptPrompts, SelectionGrowsWithItsLongestItemAndPreselects)
{
    qtTestApp();
    TFormSelect select;
    select.Reset();
    select.SetCaption("Select Test Parameter");
    select.AddItem("0x00");
    // With the four-character item the combo box is 81 px and the dialog 206 px. The ten-character
    // item widens the combo box to 102 px, the dialog grows by the same 21 px to 227 px, and both
    // buttons move to x 134.
    EXPECT_EQ(select.ComboBoxSelection->width(), 81);
    EXPECT_EQ(select.dialogWidth(), 206);
    select.AddItemObject("0123456789", &select);
    EXPECT_EQ(select.ComboBoxSelection->width(), 102);
    EXPECT_EQ(select.dialogWidth(), 227);
    EXPECT_EQ(select.ButtonOK->x(), 134);
    EXPECT_EQ(select.ButtonCancel->x(), 134);

    for (const int preselected : {-1, 2}) { // 2: one past the last item
        // Both -1 and an index one past the end fall back to the first item.
        select.SetSelectedIndex(preselected);
        answerLater([&] { QTest::keyClick(&select, Qt::Key_Return); });
        EXPECT_EQ(select.exec(), QDialog::Accepted);
        EXPECT_EQ(select.GetSelectedIndex(), 0) << preselected;
    }
    select.SetSelectedIndex(1);
    answerLater([&] { select.ButtonOK->click(); });
    select.exec();
    // The object given to AddItemObject comes back from GetSelectedObject when its item is chosen.
    EXPECT_EQ(select.GetSelectedObject(), &select);

    select.CheckBoxAutoResult->show();
    select.CheckBoxAutoResult->click();
    EXPECT_TRUE(select.m_autoResult);
    // Reset hides the check box, empties the list and restores the 206 px width, but keeps the
    // checked state.
    select.Reset();
    EXPECT_TRUE(select.CheckBoxAutoResult->isChecked()) << "the last tick is kept";
    EXPECT_FALSE(select.CheckBoxAutoResult->isVisible());
    EXPECT_EQ(select.ComboBoxSelection->count(), 0);
    EXPECT_EQ(select.dialogWidth(), 206);
}

TEST(ScriptPrompts, ManualAdvanceAndTestStages)
{
    qtTestApp();
    TFormManualAdvance advance;
    // Member pointers pair each button with the result exec returns when it is clicked: Step gives
    // 1, Auto 4 and Abort 2.
    const std::pair<QPushButton * TFormManualAdvance::*, int> buttons[] = {
        {&TFormManualAdvance::BitBtnStep, 1},
        {&TFormManualAdvance::BitBtnAuto, 4},
        {&TFormManualAdvance::BitBtnAbort, 2}};
    for (const auto &[button, result] : buttons) {
        // The init-capture copies the structured binding, because lambdas cannot capture a
        // structured binding directly before C++20.
        answerLater([&, button = button] { (advance.*button)->click(); });
        EXPECT_EQ(advance.exec(), result);
    }
    answerLater([&] { QTest::keyClick(&advance, Qt::Key_Escape); });
    EXPECT_EQ(advance.exec(), 2) << "Escape aborts";

    TFormTestSequence stages;
    stages.show();
    stages.activateWindow();
    // The stage field needs an active window before the Up and Down key clicks below are sent to
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stages));
    stages.setValue(99);
    // Up from 99 gives 1, Down from 1 gives 99, and a spinner click with argument 1 also moves 99
    // to 1.
    QTest::keyClick(stages.iIntegerTestStages, Qt::Key_Up);
    EXPECT_EQ(stages.value(), 1);
    QTest::keyClick(stages.iIntegerTestStages, Qt::Key_Down);
    EXPECT_EQ(stages.value(), 99);
    stages.OvcSpinnerTestStagesClick(1);
    EXPECT_EQ(stages.value(), 1);
    stages.iIntegerTestStages->setText(QStringLiteral("300"));
    // commitTyped applies the typed text to the value, which is where the range limit is enforced.
    stages.iIntegerTestStages->commitTyped();
    EXPECT_EQ(stages.value(), 254) << "typed numbers stay within 1..254";
    stages.hide();
}

} // namespace
