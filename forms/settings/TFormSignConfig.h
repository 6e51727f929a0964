#pragma once
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class DialogKeys;
class IntegerField;
class MessageBox;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Spinner;

namespace signConfig {
struct Request;
struct Result;
} // namespace signConfig

// "Sign Configuration": configures one device of transponder 0 of LCC 0 by hand, by RS485 address
// or by IP address and port, and shows what is configured at an address or name while the engineer
// moves through them. OK and Apply make the pair of the chosen sign type (or remove the device for
// "Not Configured"); the main window then reads GetAddress and RadioButtonIPInfo.
class TFormSignConfig : public QDialog {
public:
    TFormSignConfig(MessageBox &boxes, QWidget *parent = nullptr);

    // The main window's mode code, before every showing.
    void SetMode(int mode);
    // The electronic address of the octal field.
    uint8_t GetAddress() const;

    // What the dialog reads of the main window when it shows: its address display ("12 Dec", or the
    // IP address and port of the chosen device) and whether its IP configuration button is checked.
    std::function<std::string()> mainAddressText;
    std::function<bool()> mainIpConfigChecked;

    void FormShow();
    void OKBtnClick();
    void ButtonApplyClick();
    void UpdateControls();
    void ResetFields();
    void ShowSerialConfiguration();
    void ShowIpConfiguration();
    void ListConfiguredIps();
    bool FindConfiguredIp(const QString &text, int &index);
    void ShowDeviceAtAddress(int address);
    void ShowDeviceByName(const std::string &name);
    bool ConfigureDeviceAtAddress(int address);
    bool ConfigureDeviceByName(const std::string &name);
    void RadioButtonIPInfoClick();
    void RadioButtonSerialInfoClick();
    void ComboBoxConfiguredIPAndPortChange();
    void ComboBoxSignTypeChange();
    // The address: arrows and spinner go round within 1..254, a typed address outside it keeps the
    // nearest bound; either way the device there is shown.
    void OvcSpinnerHexAddressClick(int delta);
    void iIntegerOutputHexAddressKeyDown(int delta);
    void iIntegerOutputHexAddressChangeUser(int value);
    void iIntegerOutputOctAddressChangeUser(int value);
    // The EMI part's address steps, goes round and keeps its bounds the same way, without a lookup.
    void OvcSpinnerMS3MS4HexAddrClick(int delta);
    void iIntegerOutputMS3MS4HexAddrKeyDown(int delta);
    void iIntegerOutputMS3MS4HexAddrChangeUser(int value);
    void iIntegerOutputMS3MS4OctAddrChangeUser(int value);
    void Action12Execute();

    int family() const { return m_family; }

    QComboBox *ComboBoxSignType;
    IntegerField *iIntegerOutputHexAddress;
    Spinner *OvcSpinnerHexAddress;
    IntegerField *iIntegerOutputOctAddress;
    QComboBox *ComboBoxConfiguredIPAndPort;
    QLineEdit *MaskEditIPandPort;
    QLineEdit *MaskEditGeographicAddress;
    QLineEdit *MaskEditSerialNumber;
    QComboBox *ComboBoxCIEMode;
    QComboBox *ComboBoxMS3MS4EMIType;
    IntegerField *iIntegerOutputMS3MS4HexAddr;
    Spinner *OvcSpinnerMS3MS4HexAddr;
    IntegerField *iIntegerOutputMS3MS4OctAddr;
    QLineEdit *MaskEditMS3MS4EMIIPandPort;
    QRadioButton *RadioButtonIPInfo;
    QRadioButton *RadioButtonSerialInfo;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *ButtonApply;
    DialogKeys *keys;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillSignTypes();
    void selectMnemonic(const std::string &mnemonic);
    void showNothingConfigured();
    void setAddress(int address);
    void setEmiAddress(int address);
    signConfig::Request request() const;
    // Shows the message of a refused request; true when the request went through.
    bool report(const signConfig::Result &result);
    static void setGroupEnabled(const std::vector<QWidget *> &group, bool enabled);

    MessageBox &m_boxes;
    int m_mode = 11;
    int m_family = 8;
    QAction *m_linkAction;
    std::vector<QWidget *> m_addressGroup;
    std::vector<QWidget *> m_ipGroup;
    std::vector<QWidget *> m_cieGroup;
    std::vector<QWidget *> m_emiTypeGroup;
    std::vector<QWidget *> m_emiAddressGroup;
    std::vector<QWidget *> m_emiIpGroup;
    std::vector<QWidget *> m_linkGroup;
};
