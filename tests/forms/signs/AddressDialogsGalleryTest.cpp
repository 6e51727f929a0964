/*
 * Builds the address, device, sign type and fault report dialogs over the shared address site,
 * puts each in a typical state and saves a picture of it to the gallery. Each EXPECT fails the
 * test if a picture can't be written.
 */
#include "forms/signs/TFormAddress.h"
#include "forms/signs/TFormFaultReport.h"
#include "forms/signs/TFormSetDevice.h"
#include "forms/signs/TFormSignTypeConfirm.h"
#include "support/AddressSite.h"
#include "support/qt/Gallery.h"
#include "support/qt/QtTestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

// The address, device, sign type and fault report dialogs in their main states.
TEST(AddressDialogsGallery, WritesTheDialogs)
{
    // The QApplication has to exist before any widget is built.
    qtTestApp();
    AddressSite site;

    TFormAddress address;
    address.SetCobsDataLoaded(true);
    address.SetAddresses(AddressSite::cobs, AddressSite::lcc);
    address.FillCobsList();
    // Selecting the second transponder enables OK, as the address tests show, so the picture shows
    // a dialog that is ready to accept.
    address.ListBoxTPRAddress->item(1)->setSelected(true);
    address.show();
    EXPECT_TRUE(saveToGallery(address, QStringLiteral("address_transponders")));

    TFormSetDevice device;
    device.FillDeviceList(AddressSite::cobs, AddressSite::lcc, AddressSite::transponder, 10);
    device.show();
    EXPECT_TRUE(saveToGallery(device, QStringLiteral("address_device")));
    // The same dialog is pictured a second time after the device selection moves, giving the
    // unknown-type state that the name records.
    device.ComboBoxDeviceAddress->setCurrentIndex(3);
    EXPECT_TRUE(saveToGallery(device, QStringLiteral("address_device_unknown_type")));

    TFormSignTypeConfirm confirm;
    SignTypeChooser::Question question;
    question.code = 221;
    question.label = "Please confirm sign type: 221\n\rGeographic Address: M25/4321B on line number 12\n\r";
    question.applyToAllCaption = "&Apply to All following 221";
    // The timer is queued before confirmSignType, which does not return until the dialog closes.
    // So the picture is taken from inside the dialog's own loop while it is shown, and reject()
    // then ends that loop.
    QTimer::singleShot(0, &confirm, [&confirm] {
        EXPECT_TRUE(saveToGallery(confirm, QStringLiteral("sign_type_confirm")));
        confirm.reject();
    });
    confirm.confirmSignType(question);

    TFormFaultReport fault;
    fault.setTransponder(AddressSite::lcc, AddressSite::transponder);
    fault.show();
    // Setting both lists to their second entries means the picture shows a filled-in report rather
    // than empty lists.
    fault.ComboBoxDeviceType->setCurrentIndex(1);
    fault.ComboBoxFaultType->setCurrentIndex(1);
    EXPECT_TRUE(saveToGallery(fault, QStringLiteral("clear_fault_report")));
}
