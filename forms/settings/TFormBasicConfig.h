#pragma once
#include "forms/settings/SettingsDialogSupport.h"

#include "core/settings/SerialPortChoices.h"

#include <QDialog>

#include <filesystem>
#include <string>
#include <vector>

class DialogKeys;
class MessageBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Serial Configuration": comms mode, port and line of the serial link, and the engineer's name and
// test location. OK stores them and writes the settings file; storing the line marks it changed, so
// that a running RS485 driver reopens its port. Each port shows its number and its device path, the
// ports present first and marked, with the by-id and by-path names of the devices there now; the
// device path of a number can be edited, and OK writes every path typed, for the chosen number and
// for any other stepped past, to the settings' [Ports] section.
class TFormBasicConfig : public QDialog {
public:
    // Without boxes the dialog shows Qt boxes of its own.
    explicit TFormBasicConfig(QWidget *parent = nullptr, MessageBox *boxes = nullptr);

    void FormShow();
    void OKBtnClick();
    void ComboBoxSerialPortChange();
    void EditDevicePathChange();
    // Where the ports present are read: "/" in the program, a fixture tree in the tests.
    void SetPortsRoot(const std::filesystem::path &root) { m_portsRoot = root; }
    // The key of a list: focus it, or when it has the focus already step it to its next entry.
    void FocusOrStep(QWidget *control);

    QComboBox *ComboBoxCommsMode;
    QComboBox *ComboBoxSerialPort;
    QComboBox *ComboBoxBaudRate;
    QComboBox *ComboBoxParity;
    QComboBox *ComboBoxStopBits;
    QLineEdit *MaskEditYourName;
    QLineEdit *MaskEditTestLocation;
    QLineEdit *EditDevicePath;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    DialogKeys *keys;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Whether the path of the entry differs from the one it showed when the dialog opened.
    bool isEdited(int index) const;

    SettingsBoxes m_boxes;
    std::filesystem::path m_portsRoot = "/";
    std::vector<SerialPortChoice> m_portChoices;
    std::vector<std::string> m_shownPaths;
};
