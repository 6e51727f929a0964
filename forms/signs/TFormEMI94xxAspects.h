#pragma once
#include "configuration/AspectDeviceLocation.h"
#include "devices/AspectFaceChoice.h"

#include <QDialog>

#include <memory>
#include <string>

class DialogKeys;
class DynamicSign;
class MessageBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StaticSign;
class TAspectLookup;
class TEMI94xxMimic;

// "EMI94xx Aspect Selection": the standard aspect code a SET or TEST sends to an intelligent
// indicator, chosen by the mnemonic of the catalogue's aspect/lantern combinations and previewed
// on the indicator's picture. The main window reads the code, the count-down delay and the auto
// flag after OK.
class TFormEMI94xxAspects : public QDialog {
public:
    static constexpr int clientWidth = 315;
    static constexpr int clientHeight = 216;
    static constexpr const char *noAspectMessage = aspectFaceChoice::noAspectMessage;

    TFormEMI94xxAspects(QWidget *owner, const TAspectLookup *aspects, MessageBox *boxes = nullptr);
    ~TFormEMI94xxAspects() override;

    void SetTestMode(bool test);
    void SetIpMode(bool ip);
    void LoadStaticSign(const StaticSign *sign);
    void LoadDynamicSign(const DynamicSign *sign);
    // The SAC of the chosen entry (0 while none was ever applied) and the count-down delay from the
    // device's acknowledged SET aspect to it, which the picture gives (0: its count-down is off).
    void GetSacSelection(int &sac, int &countDownDelay);
    bool hasValidChoice() const;

    // Handlers.
    void FillAspectList();
    void UpdateAspect();
    void ActionAutoStatusExecute();
    void CheckBoxAutoStatusClick();
    void ComboBoxMnemonicChange();
    void FormShow();
    void ButtonOKClick();

    void accept() override;

    bool m_autoStatus = false;

    TEMI94xxMimic *EMI94xxMimic;
    QComboBox *ComboBoxMnemonic;
    QLineEdit *EditSAC;
    QCheckBox *CheckBoxAmb;
    QCheckBox *CheckBoxRed;
    QLabel *LabelF2;
    QCheckBox *CheckBoxAutoStatus;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;

    const std::string &currentAspect() const { return m_currentAspect; }
    int lastCountDownDelay() const { return m_countDownDelay; }
    DialogKeys &keys() { return *m_keys; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void centreOnOwner();
    void setLanternBoxes(bool amber, bool red);

    std::string m_mnemonic;
    std::string m_currentAspect;
    bool m_testMode = false;
    bool m_ipMode = false;
    int m_countDownDelay = 0;
    // Where the live device stands: it is looked up again when needed, never kept.
    AspectDeviceLocation m_device;
    MessageBox *m_boxes;
    std::unique_ptr<MessageBox> m_ownBoxes;
    DialogKeys *m_keys;
};
