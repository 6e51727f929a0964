/*
 * Drives the transponder address dialog by mouse and keys against the address site. The tests
 * check which COBS, LCC and transponder entries it offers, when OK is enabled, what
 * chooseTransponders returns, how the function keys move focus and step the lists, and what the
 * alternative setter and getter names give. The AddressDialog helper creates the Qt application
 * before the site and the dialog. Where the dialog runs modally, a zero timer is queued before the
 * call so that the checks run inside the dialog's own loop.
 */
#include "forms/signs/TFormAddress.h"
#include "support/AddressSite.h"
#include "support/qt/QtTestApp.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Returns the texts in list order, so comparing against a QStringList checks their order as well
// as their content.
QStringList entries(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// Same as the combo box overload, in row order.
QStringList entries(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Clicks a transponder entry as the engineer does, adding to the selection with Ctrl.
void clickEntry(QListWidget *list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Clicks the centre of the row's visible rectangle, so the selection goes through the view's
    // own mouse handling and honours Ctrl.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

struct AddressDialog {
    // The comma expression calls qtTestApp and stores true. Members are built in declaration
    // order, so the application exists before the site and the dialog.
    bool app = (qtTestApp(), true);
    AddressSite site;
    TFormAddress dialog;

    void showActive()
    {
        dialog.show();
        dialog.activateWindow();
        // Waits until the dialog is active so that the key clicks below reach it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

} // namespace

TEST(TFormAddress, OffersTheSiteAndReturnsTheSelectedTransponders)
{
    AddressDialog d;
    // Without the site loaded, the lists checked below would be empty.
    ASSERT_TRUE(d.site.loaded);
    d.dialog.SetCobsDataLoaded(true);
    TransponderChooser::Choice choice;
    // Runs once chooseTransponders has started the dialog's loop, and ends that loop with the OK
    // click.
    QTimer::singleShot(0, &d.dialog, [&] {
        EXPECT_EQ(entries(d.dialog.ComboBoxCOBSAddress), QStringList{"001/0/000/000"});
        EXPECT_EQ(entries(d.dialog.ComboBoxLCCAddress), (QStringList{"001/2/000/000", "001/3/000/000"}));
        // The LCC the main window works on is preselected.
        EXPECT_EQ(d.dialog.ComboBoxLCCAddress->currentText(), "001/3/000/000");
        EXPECT_EQ(entries(d.dialog.ListBoxTPRAddress), (QStringList{"001/3/020/000", "001/3/010/000"}));
        EXPECT_FALSE(d.dialog.ButtonOK->isEnabled()) << "nothing selected yet";
        // Clicking row 1 and then Ctrl-clicking row 0 selects both rows in reverse order.
        clickEntry(d.dialog.ListBoxTPRAddress, 1);
        clickEntry(d.dialog.ListBoxTPRAddress, 0, Qt::ControlModifier);
        EXPECT_TRUE(d.dialog.ButtonOK->isEnabled());
        QTest::mouseClick(d.dialog.ButtonOK, Qt::LeftButton);
    });
    // The 3 is the LCC that the main window works on, which the dialog preselects.
    ASSERT_TRUE(d.dialog.chooseTransponders(3, choice));
    EXPECT_EQ(choice.lcc, 3);
    // In list order, whatever order they were clicked in.
    EXPECT_EQ(choice.transponders, (std::vector<int32_t>{020, 010}));

    // Chosen again, the LCC last chosen is preselected; Esc cancels.
    QTimer::singleShot(0, &d.dialog, [&] {
        EXPECT_EQ(d.dialog.ComboBoxLCCAddress->currentText(), "001/3/000/000");
        QTest::keyClick(&d.dialog, Qt::Key_Escape);
    });
    // Escape cancels, so the call returns false.
    EXPECT_FALSE(d.dialog.chooseTransponders(d.dialog.GetLccNumber(), choice));
}

TEST(TFormAddress, FunctionKeysFocusThenStepTheLists)
{
    AddressDialog d;
    d.dialog.SetCobsDataLoaded(true);
    d.dialog.ClearLists();
    // LCC 2 holds a single transponder, 030.
    d.dialog.SetAddresses(AddressSite::cobs, 2);
    d.dialog.FillCobsList();
    d.showActive();
    EXPECT_EQ(entries(d.dialog.ListBoxTPRAddress), QStringList{"001/2/030/000"});
    d.dialog.ListBoxTPRAddress->setFocus();

    // The first F2 only moves focus to the COBS list.
    QTest::keyClick(d.dialog.ListBoxTPRAddress, Qt::Key_F2);
    EXPECT_TRUE(d.dialog.ComboBoxCOBSAddress->hasFocus());
    d.dialog.ListBoxTPRAddress->item(0)->setSelected(true);
    // Again, with one entry: the entry stays and the lists below are filled afresh.
    QTest::keyClick(d.dialog.ComboBoxCOBSAddress, Qt::Key_F2);
    EXPECT_EQ(d.dialog.ComboBoxCOBSAddress->currentText(), "001/0/000/000");
    EXPECT_EQ(d.dialog.ComboBoxLCCAddress->currentText(), "001/2/000/000");
    EXPECT_TRUE(d.dialog.ListBoxTPRAddress->selectedItems().isEmpty());
    EXPECT_FALSE(d.dialog.ButtonOK->isEnabled()) << "the choice went with the refreshed list";

    // F3 behaves the same way for the LCC list: the first press focuses it, and later presses step
    // it. With the two LCCs the steps go 2, then 3, then back to 2.
    QTest::keyClick(d.dialog.ComboBoxCOBSAddress, Qt::Key_F3);
    EXPECT_TRUE(d.dialog.ComboBoxLCCAddress->hasFocus());
    QTest::keyClick(d.dialog.ComboBoxLCCAddress, Qt::Key_F3);
    EXPECT_EQ(d.dialog.GetLccNumber(), 3);
    EXPECT_EQ(entries(d.dialog.ListBoxTPRAddress), (QStringList{"001/3/020/000", "001/3/010/000"}));
    QTest::keyClick(d.dialog.ComboBoxLCCAddress, Qt::Key_F3);
    EXPECT_EQ(d.dialog.GetLccNumber(), 2) << "after the last entry the first";

    // F4 focuses the transponder list. Return is then ignored until a row is selected and OK is
    // enabled.
    QTest::keyClick(d.dialog.ComboBoxLCCAddress, Qt::Key_F4);
    EXPECT_TRUE(d.dialog.ListBoxTPRAddress->hasFocus());
    QTest::keyClick(d.dialog.ListBoxTPRAddress, Qt::Key_Return);
    EXPECT_TRUE(d.dialog.isVisible()) << "Enter does nothing while OK is disabled";
    clickEntry(d.dialog.ListBoxTPRAddress, 0);
    QTest::keyClick(d.dialog.ListBoxTPRAddress, Qt::Key_Return);
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    // The array is sized to the dialog's maximum, and count is written by the call.
    int addresses[TFormAddress::maxTprAddresses];
    int count = 0;
    d.dialog.GetTprAddresses(addresses, count);
    ASSERT_EQ(count, 1);
    // 030 is octal for 24.
    EXPECT_EQ(addresses[0], 030);
}

TEST(TFormAddress, OffersNothingWithoutDataOrForAnAddressThatDoesNotParse)
{
    AddressDialog d;
    // Without COBS data the COBS list stays empty and disabled, and OK stays off.
    d.dialog.SetCobsDataLoaded(false);
    d.dialog.SetAddresses(AddressSite::cobs, 3);
    d.dialog.FillCobsList();
    EXPECT_EQ(d.dialog.ComboBoxCOBSAddress->count(), 0);
    EXPECT_FALSE(d.dialog.ComboBoxCOBSAddress->isEnabled());
    EXPECT_FALSE(d.dialog.ButtonOK->isEnabled());

    // LCC 1 has no electronic address: its entry is offered, but nothing below it.
    COBS::getInstance()->addLCC(1, "LCC1");
    // 040 is octal for 32. The transponder is added but not listed, and the LCC number reads 0.
    COBS::getInstance()->getLCC(1)->addTransponder(040, "TPR40");
    d.dialog.SetCobsDataLoaded(true);
    d.dialog.SetAddresses(AddressSite::cobs, 1);
    d.dialog.FillCobsList();
    EXPECT_EQ(d.dialog.ComboBoxLCCAddress->currentText(), "001/1/000/000");
    EXPECT_EQ(d.dialog.ListBoxTPRAddress->count(), 0);
    EXPECT_EQ(d.dialog.GetLccNumber(), 0);
}

TEST(TFormAddress, TheMainWindowsNamesPrepareItAndReadTheChoice)
{
    AddressDialog d;
    d.dialog.SetCobsDataLoaded(true);
    // These names lead to the same state as ClearLists, SetAddresses and FillCobsList above: LCC 3
    // is preselected and its two transponders are listed.
    d.dialog.Clear();
    d.dialog.SetCobsAndLcc(AddressSite::cobs, 3);
    d.dialog.FillCobsAddresses();
    EXPECT_EQ(d.dialog.ComboBoxLCCAddress->currentText(), "001/3/000/000");
    d.dialog.ListBoxTPRAddress->item(1)->setSelected(true);
    EXPECT_TRUE(d.dialog.ButtonOK->isEnabled());
    EXPECT_EQ(d.dialog.GetLcc(), 3);
    int addresses[TFormAddress::maxTprAddresses];
    int count = 0;
    d.dialog.GetSelectedTransponders(addresses, count);
    ASSERT_EQ(count, 1);
    // The second row of LCC 3 is 010, which is octal for 8.
    EXPECT_EQ(addresses[0], 010);

    // Clear empties the transponder list and disables OK again.
    d.dialog.Clear();
    EXPECT_EQ(d.dialog.ListBoxTPRAddress->count(), 0);
    EXPECT_FALSE(d.dialog.ButtonOK->isEnabled());
}
