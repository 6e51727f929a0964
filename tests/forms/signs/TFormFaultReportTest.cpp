/*
 * Tests the fault report dialog on an AddressSite, each case building a FaultDialog that creates
 * the app, the site and the dialog, points the dialog at a transponder, shows it and waits until
 * it is active. Lists are driven by their function keys through choose, and selection reads the
 * four request values and whether they are complete. The cases check how the chosen texts map to
 * request numbers, which aspects each indicator offers, F4 stepping, the empty-transponder and
 * removed-device cases, and the main window's names for the same calls.
 */
#include "forms/signs/TFormFaultReport.h"
#include "support/AddressSite.h"
#include "support/qt/QtTestApp.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Item texts in list order, for comparing a whole list at once.
QStringList entries(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

struct FaultDialog {
    // The comma expression runs qtTestApp() first; members are built in declaration order, so it
    // happens before the site and the dialog exist.
    bool app = (qtTestApp(), true);
    AddressSite site;
    TFormFaultReport dialog;

    explicit FaultDialog(int transponder = AddressSite::transponder)
    {
        dialog.setTransponder(AddressSite::lcc, transponder);
        dialog.show();
        dialog.activateWindow();
        // Waiting for activation makes the key clicks in the tests reach the dialog.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Presses the key until the list shows the text (the first press only focuses it).
    void choose(Qt::Key key, QComboBox *list, const QString &text)
    {
        // Allows one press to focus the list plus enough to step through all its entries; it stops
        // as soon as the list has focus and shows the text, and the assertion fails the case if
        // that never happens.
        for (int presses = 0;
             presses <= list->count() + 1 && !(list->hasFocus() && list->currentText() == text); ++presses)
            QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_EQ(list->currentText(), text);
    }
    struct Values {
        // The -1 defaults reveal any output getSelection leaves unwritten.
        int deviceType = -1, address = -1, faultType = -1, faultData = -1;
        bool complete = false;
    };
    Values selection() const
    {
        Values v;
        v.complete = dialog.getSelection(v.deviceType, v.address, v.faultType, v.faultData);
        return v;
    }
};

} // namespace

TEST(TFormFaultReport, AnswersGiveTheRequestValues)
{
    struct Case {
        const char *deviceType, *address, *faultType, *faultData;
        int expected[4];
        bool complete;
    };
    // Addresses in the list are octal, so 012 gives 10 and 014 gives 12; fault data is the
    // aspect's code, not its position, since 50 is second on 014's list yet gives 10.
    const Case cases[] = {
        {"Signal Driver", "001/3/010/012", "Single Lampe Failure", "0x00", {3, 10, 13, 0}, true},
        {"Signal Driver", "001/3/010/012", "Aspect Failed", "HSD", {3, 10, 3, 4}, true},
        {"Signal Driver", "001/3/010/014", "Aspect Failed", "50", {3, 12, 3, 10}, true},
        {"Signal Driver", "001/3/010/014", "Red Flasher Failed", "0x00", {3, 12, 10, 0}, true},
        {"MS", "001/3/010/005", "Unobtainable", "0x00", {64, 5, 1, 0}, true},
    };
    for (const Case &c : cases) {
        FaultDialog d;
        d.choose(Qt::Key_F2, d.dialog.ComboBoxDeviceType, c.deviceType);
        d.choose(Qt::Key_F3, d.dialog.ComboBoxDeviceAddress, c.address);
        d.choose(Qt::Key_F4, d.dialog.ComboBoxFaultType, c.faultType);
        d.choose(Qt::Key_F5, d.dialog.ComboBoxFaultData, c.faultData);
        QTest::mouseClick(d.dialog.ButtonOK, Qt::LeftButton);
        EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
        const FaultDialog::Values v = d.selection();
        EXPECT_EQ((std::vector<int>{v.deviceType, v.address, v.faultType, v.faultData}),
                  (std::vector<int>{c.expected, c.expected + 4}))
            << c.address << " " << c.faultType << " " << c.faultData;
        EXPECT_EQ(v.complete, c.complete);
    }
}

TEST(TFormFaultReport, AspectsAreThoseOfTheChosenIndicator)
{
    FaultDialog d;
    d.choose(Qt::Key_F2, d.dialog.ComboBoxDeviceType, "Signal Driver");
    // Only the signal driver addresses are offered once that type is chosen.
    EXPECT_EQ(entries(d.dialog.ComboBoxDeviceAddress),
              (QStringList{"001/3/010/012", "001/3/010/014", "001/3/010/024"}));
    // The first indicator, not the one at the highest address (whose type has no aspects at all).
    d.choose(Qt::Key_F4, d.dialog.ComboBoxFaultType, "Aspect Failed");
    EXPECT_EQ(entries(d.dialog.ComboBoxFaultData), (QStringList{"OFF", "REDX", "AMB", "50", "HSD", "FAR"}));
    d.choose(Qt::Key_F3, d.dialog.ComboBoxDeviceAddress, "001/3/010/014");
    d.choose(Qt::Key_F4, d.dialog.ComboBoxFaultType, "Aspect Failed");
    EXPECT_EQ(entries(d.dialog.ComboBoxFaultData), (QStringList{"OFF", "50"}));
    d.choose(Qt::Key_F3, d.dialog.ComboBoxDeviceAddress, "001/3/010/024");
    d.choose(Qt::Key_F4, d.dialog.ComboBoxFaultType, "Aspect Failed");
    // The indicator at 024 has a type with no aspects, so the data list is empty.
    EXPECT_EQ(d.dialog.ComboBoxFaultData->count(), 0);
}

TEST(TFormFaultReport, F4TwiceStepsTheFaultTypeAndRefillsTheFaultData)
{
    FaultDialog d;
    d.choose(Qt::Key_F2, d.dialog.ComboBoxDeviceType, "Signal Driver");
    // F4 from another list first focuses the fault type, which starts at Unobtainable with only
    // 0x00 as data; a second F4 steps to Aspect Failed and refills the data with six aspects.
    QTest::keyClick(d.dialog.ComboBoxDeviceType, Qt::Key_F4);
    EXPECT_TRUE(d.dialog.ComboBoxFaultType->hasFocus());
    EXPECT_EQ(d.dialog.ComboBoxFaultType->currentText(), "Unobtainable");
    EXPECT_EQ(entries(d.dialog.ComboBoxFaultData), QStringList{"0x00"});
    QTest::keyClick(d.dialog.ComboBoxFaultType, Qt::Key_F4);
    EXPECT_EQ(d.dialog.ComboBoxFaultType->currentText(), "Aspect Failed");
    EXPECT_EQ(d.dialog.ComboBoxFaultData->count(), 6);
    QTest::keyClick(d.dialog.ComboBoxFaultType, Qt::Key_Escape);
    // Escape rejects the dialog.
    EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
}

TEST(TFormFaultReport, WithoutADeviceThereIsNothingToSend)
{
    // Transponder 020 (octal) has no devices here, so the only address offered is the zero
    // placeholder and the selection is incomplete.
    FaultDialog d(020);
    for (const char *type : {"MS", "Signal Driver"}) {
        d.choose(Qt::Key_F2, d.dialog.ComboBoxDeviceType, type);
        EXPECT_EQ(entries(d.dialog.ComboBoxDeviceAddress), QStringList{"000/0/000/000"});
        const FaultDialog::Values v = d.selection();
        EXPECT_EQ(v.address, 0);
        EXPECT_FALSE(v.complete) << type;
    }

    // A device that went with a reload while the dialog was open is not sent to either.
    d.dialog.setTransponder(AddressSite::lcc, AddressSite::transponder);
    // FormShow refills the lists for the transponder that now has devices.
    d.dialog.FormShow();
    d.choose(Qt::Key_F2, d.dialog.ComboBoxDeviceType, "Signal Driver");
    ASSERT_TRUE(d.selection().complete);
    // The selection is checked against the site each time it is read, so removing the transponder
    // turns a complete selection incomplete.
    COBS::getInstance()->getLCC(AddressSite::lcc)->removeTransponder(AddressSite::transponder);
    EXPECT_FALSE(d.selection().complete);
}

TEST(TFormFaultReport, TheMainWindowsNamesSetTheSiteAndReadTheReport)
{
    FaultDialog d(020);
    // SetSite and GetFaultReport are the main window's names; with only the type chosen, the
    // defaults are the first indicator (10), the first fault type (1) and data 0.
    d.dialog.SetSite(AddressSite::lcc, AddressSite::transponder);
    d.dialog.FormShow();
    d.choose(Qt::Key_F2, d.dialog.ComboBoxDeviceType, "Signal Driver");
    int deviceType = -1, address = -1, faultType = -1, faultData = -1;
    ASSERT_TRUE(d.dialog.GetFaultReport(deviceType, address, faultType, faultData));
    EXPECT_EQ((std::vector<int>{deviceType, address, faultType, faultData}), (std::vector<int>{3, 10, 1, 0}));
}
