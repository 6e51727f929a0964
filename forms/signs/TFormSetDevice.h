#pragma once
#include <QDialog>
#include <string>

class DialogKeys;
class QComboBox;
class QLabel;
class QPushButton;

// "Device Address Selection": before an LCC-mode command the engineer picks one device of the
// current transponder, or all of them, and sees its type, addresses and serial number.
class TFormSetDevice : public QDialog {
public:
    static constexpr int clientWidth = 198;
    static constexpr int clientHeight = 215;

    explicit TFormSetDevice(QWidget *parent = nullptr);

    // Lists the devices of the transponder (preselect: a device address, or 255 to offer
    // "Select All").
    void FillDeviceList(int cobs, int lcc, int transponder, int preselect);
    // The chosen device's address; 255 for "Select All" or no choice.
    int GetDeviceAddress() const;
    // The sign type shown for the chosen device; "UNKNOWN" for "Select All" or no device.
    std::string GetDeviceType() const;

    void ComboBoxDeviceAddressChange();
    void ActionF2Execute();
    void FormShow();

    QComboBox *ComboBoxDeviceAddress;
    QLabel *stDevType;
    QLabel *stElecAddr;
    QLabel *stGeogAddr;
    QLabel *stSerialNum;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    DialogKeys *keys;

protected:
    void showEvent(QShowEvent *event) override;
};
