/*
 * Checks the device-selection dialog against the address site fixture. F2 must step through one
 * transponder's devices and wrap back to "Select All", and OK must return the highlighted device.
 * A COBS, LCC or transponder with no devices must leave the dialog on address 255 and type
 * "UNKNOWN". Calling FormShow again must reread the site rather than keep the devices the list was
 * first filled from. Each test fills the list with FillDeviceList before it shows the dialog or
 * reads its getters.
 */
#include "forms/signs/TFormSetDevice.h"
#include "support/AddressSite.h"
#include "support/qt/QtTestApp.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct DeviceDialog {
    // The comma expression calls qtTestApp before site and dialog are built, because members are
    // initialised in declaration order and the dialog's widgets need the application object to
    // exist first.
    bool app = (qtTestApp(), true);
    AddressSite site;
    // The dialog is declared after the site, so it is built once the site is loaded and destroyed
    // before the site goes.
    TFormSetDevice dialog;

    // The key clicks in the tests go to the focused combo box, so the dialog must be active before
    // any F2 press can reach it.
    void showActive()
    {
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // A red type label is the dialog's mark for a type it could not match, as the table below
    // shows for the uncatalogued type and for "UNKNOWN".
    bool typeInRed() const
    {
        return dialog.stDevType->palette().color(QPalette::WindowText) == QColor(Qt::red);
    }
};

} // namespace

TEST(TFormSetDevice, SteppingWithF2ShowsEachDeviceAndOkReturnsTheOneSelected)
{
    DeviceDialog d;
    ASSERT_TRUE(d.site.loaded);
    // The preselection 255 starts the list on "Select All", and the count of 5 is the
    // transponder's four devices plus that row.
    d.dialog.FillDeviceList(AddressSite::cobs, AddressSite::lcc, AddressSite::transponder, 255);
    d.showActive();
    ASSERT_EQ(d.dialog.ComboBoxDeviceAddress->count(), 5);
    EXPECT_EQ(d.dialog.ComboBoxDeviceAddress->currentText(), "Select All");
    // Focus on the combo box is what lets the F2 clicks below be handled as they would be for the
    // engineer.
    EXPECT_TRUE(d.dialog.ComboBoxDeviceAddress->hasFocus());

    // Each press steps on, wrapping after "Select All", and shows what the engineer will get.
    struct Step {
        const char *entry, *type, *geographic, *serial;
        bool red;
        int address;
    };
    // The first F2 press moves off "Select All", so the table starts at the first device and ends
    // back on "Select All", where the getters give 255 and "UNKNOWN".
    const Step steps[] = {
        {"001/3/010/005", "EMS2x16", "M1/0500A", "SN5", false, 5},
        {"001/3/010/012", "EMI442", "M1/1000A", "SN10", false, 10},
        {"001/3/010/014", "EMI443", "M1/1200A", "SN12", false, 12},
        {"001/3/010/024", "EMI999", "M1/2000A", "SN20", true, 20}, // a type the catalogue lacks
        {"Select All", "UNKNOWN", "NOT SPECIFIED", "NOT SPECIFIED", true, 255},
    };
    for (const Step &step : steps) {
        QTest::keyClick(d.dialog.ComboBoxDeviceAddress, Qt::Key_F2);
        EXPECT_EQ(d.dialog.stElecAddr->text(), step.entry);
        EXPECT_EQ(d.dialog.stDevType->text(), step.type);
        EXPECT_EQ(d.dialog.stGeogAddr->text(), step.geographic);
        EXPECT_EQ(d.dialog.stSerialNum->text(), step.serial);
        // Streaming the entry names the failing row, because five rows share the same assertions.
        EXPECT_EQ(d.typeInRed(), step.red) << step.entry;
        EXPECT_EQ(d.dialog.GetDeviceAddress(), step.address);
        EXPECT_EQ(d.dialog.GetDeviceType(), step.type);
    }
    // Two presses from "Select All" wrap to the device at 5 and then the one at 10, which is why
    // OK returns 10 and "EMI442".
    QTest::keyClick(d.dialog.ComboBoxDeviceAddress, Qt::Key_F2);
    QTest::keyClick(d.dialog.ComboBoxDeviceAddress, Qt::Key_F2);
    QTest::mouseClick(d.dialog.ButtonOK, Qt::LeftButton);
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.dialog.GetDeviceAddress(), 10);
    EXPECT_EQ(d.dialog.GetDeviceType(), "EMI442");
}

TEST(TFormSetDevice, WithoutAUsableTransponderOkGivesNoDevice)
{
    DeviceDialog d;
    struct Case {
        int cobs, lcc, transponder;
        bool enabled;
        const char *elecAddr;
    };
    // Every case preselects address 0 and must still end disabled on "UNKNOWN" with address 255.
    const Case cases[] = {
        {2, 3, 010, false, "UNKNOWN"}, // another COBS
        {1, 5, 010, false, "UNKNOWN"}, // no such LCC
        {1, 3, 020, false, "UNKNOWN"}, // a transponder without devices
    };
    for (const Case &c : cases) {
        d.dialog.FillDeviceList(c.cobs, c.lcc, c.transponder, 0);
        EXPECT_EQ(d.dialog.ComboBoxDeviceAddress->isEnabled(), c.enabled) << c.lcc;
        EXPECT_EQ(d.dialog.stElecAddr->text(), c.elecAddr);
        EXPECT_EQ(d.dialog.GetDeviceAddress(), 255);
        EXPECT_EQ(d.dialog.GetDeviceType(), "UNKNOWN");
        EXPECT_TRUE(d.typeInRed());
    }
    // The same dialog, refilled with a usable transponder, recovers and honours the preselected
    // address 12.
    d.dialog.FillDeviceList(1, 3, 010, 12);
    EXPECT_EQ(d.dialog.GetDeviceAddress(), 12) << "the preselected device";
}

TEST(TFormSetDevice, ReadsTheSiteAfreshAfterAReload)
{
    DeviceDialog d;
    d.dialog.FillDeviceList(1, 3, 010, 10);
    EXPECT_EQ(d.dialog.GetDeviceType(), "EMI442");
    // The site is replaced: the devices the list was filled from are gone with their transponder.
    COBS::getInstance()->getLCC(3)->removeTransponder(010);
    // The transponder is added back under the same number but empty, so the only device at address
    // 10 is the one added next, with a new type and serial.
    COBS::getInstance()->getLCC(3)->addTransponder(010, "TPR10");
    d.site.add(DeviceFactory::DeviceType::EMS, sfEMS, "EMS3x18", 10, "M2/0001B", "SN99");
    // FormShow is called directly, without showing the dialog, to rebuild the list from the
    // current site while keeping address 10 selected.
    d.dialog.FormShow();
    EXPECT_EQ(d.dialog.GetDeviceType(), "EMS3x18");
    EXPECT_EQ(d.dialog.stSerialNum->text(), "SN99");
}
