/*
 * Drives the sign-type confirmation dialog through its SignTypeChooser interface as an engineer
 * would, by clicking and pressing keys inside it. ConfirmDialog::ask builds a question from a
 * code, then queues a zero-delay callback that waits for the dialog to become active and runs the
 * scripted answer. The blocking confirmSignType call returns an Answer once that script closes the
 * dialog. The tests check how the dialog opens for each code, and that only answers given with
 * Apply to All are remembered per code, until a reset.
 */
#include "forms/signs/TFormSignTypeConfirm.h"
#include "support/qt/QtTestApp.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct ConfirmDialog {
    // Members are initialised in declaration order, so this comma expression creates the test
    // application before the dialog is constructed. The bool itself is never read.
    bool app = (qtTestApp(), true);
    TFormSignTypeConfirm dialog;

    // Asks about the code and answers from inside the dialog as the engineer would.
    SignTypeChooser::Answer ask(int code, std::function<void()> answer)
    {
        SignTypeChooser::Question question;
        question.code = code;
        question.label = "Please confirm sign type: " + std::to_string(code);
        question.applyToAllCaption = "&Apply to All following " + std::to_string(code);
        // The dialog is the timer's context object, so the callback is dropped if the dialog is
        // destroyed. It can only run once confirmSignType is processing events with the dialog
        // open.
        QTimer::singleShot(0, &dialog, [this, answer] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            answer();
        });
        // The call goes through the base interface, as the dialog's callers use it.
        return static_cast<SignTypeChooser &>(dialog).confirmSignType(question);
    }
};

} // namespace

TEST(TFormSignTypeConfirm, OpensOnTheSetProtocolWithMultiMessageOnlyWhereTheCodeAllowsIt)
{
    ConfirmDialog d;
    // Each pair is a code and whether VMS_MM must be enabled for it. For example, 216 leaves
    // multi-message disabled and 220 enables it.
    const std::pair<int, bool> codes[] = {{216, false}, {220, true}, {221, false}, {222, true}, {224, true}};
    for (const auto &[code, multiMessage] : codes) {
        // Before C++20 a structured binding cannot be captured by name, so multiMessage is copied
        // in through an init-capture.
        const SignTypeChooser::Answer answer = d.ask(code, [&, multiMessage = multiMessage] {
            EXPECT_TRUE(d.dialog.TR2095->isChecked());
            EXPECT_TRUE(d.dialog.TR2095->hasFocus());
            EXPECT_FALSE(d.dialog.ApplyToAll->isChecked());
            EXPECT_EQ(d.dialog.VMS_MM->isEnabled(), multiMessage);
            EXPECT_EQ(d.dialog.ApplyToAll->text(), QStringLiteral("&Apply to All following %1").arg(code));
            QTest::mouseClick(d.dialog.OKBtn, Qt::LeftButton);
        });
        EXPECT_TRUE(answer.confirmed);
        EXPECT_EQ(answer.choice, "TR2095");
        EXPECT_FALSE(answer.applyToAll);
        // The same dialog is reused for every code, so this also shows that no earlier iteration
        // left a remembered type behind.
        EXPECT_EQ(d.dialog.GetRememberedType(code), "") << "remembered only with Apply to All";
    }
}

TEST(TFormSignTypeConfirm, RemembersAnAnswerAppliedToAllUntilReset)
{
    ConfirmDialog d;
    SignTypeChooser::Answer answer = d.ask(222, [&] {
        QTest::mouseClick(d.dialog.VMS_CIE, Qt::LeftButton);
        QTest::mouseClick(d.dialog.ApplyToAll, Qt::LeftButton);
        QTest::mouseClick(d.dialog.OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(answer.confirmed);
    EXPECT_EQ(answer.choice, "VMS_CIE");
    EXPECT_TRUE(answer.applyToAll);
    EXPECT_EQ(d.dialog.GetRememberedType(222), "VMS_CIE");
    // Remembering is per code: 220 gets nothing from an answer given for 222.
    EXPECT_EQ(d.dialog.GetRememberedType(220), "");

    // A second answer for the code replaces the first; Cancel (Esc) remembers nothing.
    answer = d.ask(222, [&] {
        QTest::mouseClick(d.dialog.VMS_MM, Qt::LeftButton);
        QTest::mouseClick(d.dialog.ApplyToAll, Qt::LeftButton);
        // Return on the ticked checkbox confirms the dialog just as OK does.
        QTest::keyClick(d.dialog.ApplyToAll, Qt::Key_Return);
    });
    EXPECT_EQ(answer.choice, "VMS_MM");
    EXPECT_EQ(d.dialog.GetRememberedType(222), "VMS_MM");
    answer = d.ask(220, [&] {
        QTest::mouseClick(d.dialog.VMS_CIE, Qt::LeftButton);
        QTest::mouseClick(d.dialog.ApplyToAll, Qt::LeftButton);
        // Escape cancels even though Apply to All was ticked.
        QTest::keyClick(&d.dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(answer.confirmed);
    EXPECT_EQ(d.dialog.GetRememberedType(220), "");

    d.dialog.ResetRememberedTypes();
    EXPECT_EQ(d.dialog.GetRememberedType(222), "");
}
