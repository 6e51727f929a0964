#pragma once
#include <QDialog>

class DialogKeys;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Serial Configuration": comms mode, port and line of the serial link, and the engineer's name and
// test location. OK stores them and writes the settings file; storing the line marks it changed, so
// that a running RS485 driver reopens its port.
class TFormBasicConfig : public QDialog {
public:
    explicit TFormBasicConfig(QWidget *parent = nullptr);

    void FormShow();
    void OKBtnClick();
    // The key of a list: focus it, or when it has the focus already step it to its next entry.
    void FocusOrStep(QWidget *control);

    QComboBox *ComboBoxCommsMode;
    QComboBox *ComboBoxSerialPort;
    QComboBox *ComboBoxBaudRate;
    QComboBox *ComboBoxParity;
    QComboBox *ComboBoxStopBits;
    QLineEdit *MaskEditYourName;
    QLineEdit *MaskEditTestLocation;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    DialogKeys *keys;

protected:
    void showEvent(QShowEvent *event) override;
};
