/*
 * Checks DialogKeys and the always-on-top menu item. A shared fixture builds a shown, active
 * dialog with a check box, a three-entry list and a line edit. It binds F2 and S to the box, F3 to
 * the list and M to the edit. The tests drive this with QTest key clicks and with press(), whose
 * result tells whether a key was handled.
 */
#include "forms/common/DialogKeys.h"
#include "forms/common/AlwaysOnTop.h"
#include "support/qt/QtTestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct KeyedDialog {
    // Members are built in declaration order, so this comes first to make the test application
    // exist before the dialog and its widgets.
    bool app = (qtTestApp(), true);
    QDialog dialog;
    QCheckBox *box = new QCheckBox(QStringLiteral("Auto Status"), &dialog);
    QComboBox *list = new QComboBox(&dialog);
    QLineEdit *edit = new QLineEdit(&dialog);
    DialogKeys keys{&dialog};

    KeyedDialog()
    {
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(box);
        layout->addWidget(list);
        layout->addWidget(edit);
        list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        keys.bind(Qt::Key_F2, box);
        keys.bind(Qt::Key_F3, list);
        keys.bind(Qt::Key_M, edit);
        // S is also bound to the box, so the typing test shows that a bound letter typed into the
        // edit stays there.
        keys.bind(Qt::Key_S, box);
        dialog.show();
        // Focus moves only inside the active window.
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

} // namespace

TEST(DialogKeys, ACheckBoxIsFocusedAndToggledAListIsFocusedThenStepped)
{
    KeyedDialog d;
    d.edit->setFocus();
    QTest::keyClick(d.edit, Qt::Key_F2);
    EXPECT_TRUE(d.box->hasFocus());
    EXPECT_TRUE(d.box->isChecked());
    QTest::keyClick(d.box, Qt::Key_F2);
    EXPECT_FALSE(d.box->isChecked());

    QTest::keyClick(d.box, Qt::Key_F3);
    EXPECT_TRUE(d.list->hasFocus());
    // The first F3 moves the focus without stepping the list.
    EXPECT_EQ(d.list->currentIndex(), 0);
    QTest::keyClick(d.list, Qt::Key_F3);
    QTest::keyClick(d.list, Qt::Key_F3);
    // With three entries, two steps take the index from 0 to 2.
    EXPECT_EQ(d.list->currentIndex(), 2);
    QTest::keyClick(d.list, Qt::Key_F3);
    EXPECT_EQ(d.list->currentIndex(), 0) << "the step wraps to the first entry";
}

TEST(DialogKeys, LettersTypedIntoAFieldStayThereAndDisabledControlsIgnoreTheirKey)
{
    KeyedDialog d;
    d.edit->setFocus();
    QTest::keyClicks(d.edit, QStringLiteral("ms"));
    EXPECT_EQ(d.edit->text(), QStringLiteral("ms"));
    EXPECT_TRUE(d.edit->hasFocus());

    QTest::keyClick(d.edit, Qt::Key_F3);
    EXPECT_TRUE(d.list->hasFocus());
    QTest::keyClick(d.list, Qt::Key_M);
    EXPECT_TRUE(d.edit->hasFocus()) << "a letter key moves the focus from a list";

    d.box->setEnabled(false);
    EXPECT_FALSE(d.keys.press(Qt::Key_F2));
    EXPECT_FALSE(d.keys.press(Qt::Key_F9)) << "an unbound key";
}

TEST(AlwaysOnTop, TheItemSwitchesTheWindowAndShowsItsState)
{
    qtTestApp();
    // The window starts with the stay-on-top hint, so the item starts checked, and each trigger
    // flips both the flag and the check.
    QWidget window(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    QAction *item = addAlwaysOnTopItem(&window);
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
