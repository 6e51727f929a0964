#pragma once
#include <QDialog>
#include <string>

class DialogKeys;
class QComboBox;
class QPushButton;

// "Clear Fault Report": the device type, device of the current transponder, fault type and, for a
// failed aspect, the aspect of a request to clear a device fault. The main window sends it.
class TFormFaultReport : public QDialog {
public:
    explicit TFormFaultReport(QWidget *parent = nullptr);

    // The transponder whose devices are listed.
    void setTransponder(int lccNumber, int transponderAddress);
    // The operator's choice; true when it is complete (a real device among it).
    bool getSelection(int &deviceType, int &deviceAddress, int &faultType, int &faultData) const;

    // The same operations under the names the main window calls them by.
    void SetSite(int lccNumber, int transponderAddress) { setTransponder(lccNumber, transponderAddress); }
    bool GetFaultReport(int &deviceType, int &deviceAddress, int &faultType, int &faultData) const
    {
        return getSelection(deviceType, deviceAddress, faultType, faultData);
    }

    void FormShow();
    void ActionF2Execute();
    void ActionF3Execute();
    void ActionF4Execute();
    void ActionF5Execute();
    void ComboBoxDeviceTypeChange();
    void ComboBoxDeviceAddressChange();
    void ComboBoxFaultTypeChange();
    void ComboBoxFaultDataChange() {}

    // The sign type whose aspects are offered: that of the device chosen.
    std::string signType() const { return m_signType; }

    QComboBox *ComboBoxDeviceType;
    QComboBox *ComboBoxDeviceAddress;
    QComboBox *ComboBoxFaultType;
    QComboBox *ComboBoxFaultData;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    DialogKeys *keys;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void initialise();
    // The key pressed again on its list: the next entry (after the last the first) and the list's
    // change handler.
    void selectOrStep(QComboBox *list);
    void runChange(QComboBox *list);

    int m_lccNumber = 0;
    int m_transponderAddress = 0;
    std::string m_signType;
};
