#pragma once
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
class QRadioButton;
class StaticSign;
class TAspectLookup;
class TEMIMimic;

// "Aspect Selection": the aspect a SET or TEST puts on a matrix indicator, chosen from the drive
// codes the catalogue gives the device's type, previewed on the sign's picture with its lanterns.
// The main window loads it, shows it modally and reads the choice through the getters after OK.
class TFormAspects : public QDialog {
public:
    static constexpr int clientWidth = 281;
    static constexpr int clientHeight = 235;
    static constexpr const char *noAspectMessage = aspectFaceChoice::noAspectMessage;

    // The picture draws from the main window's aspect lookup; boxes shows the messages (a Qt box
    // over this dialog when none is given).
    TFormAspects(QWidget *owner, const TAspectLookup *aspects, MessageBox *boxes = nullptr);
    ~TFormAspects() override;

    void SetTestMode(bool test);
    void SetIpMode(bool ip);
    void LoadStaticSign(const StaticSign *sign);
    void LoadDynamicSign(const DynamicSign *sign);
    void GetAspectSelection(bool &amber, bool &red, int &bright, int &driveCode) const;
    // The standard aspect code of the chosen aspect; 0 while none was ever applied.
    int GetSac() const;
    // Whether OK may close the dialog: an aspect of the list is chosen and applied.
    bool hasValidChoice() const;

    // Handlers.
    void FillAspectLists();
    void UpdateAspect();
    void CheckBoxAmbClick();
    void CheckBoxRedClick();
    void ActionLanternsExecute();
    void ActionDimBrightExecute();
    void ActionAutoStatusExecute();
    void CheckBoxAutoStatusClick();
    void ComboBoxMnemonicChange();
    void ComboBoxDriveCodeChange();
    void FormShow();
    void ButtonOKClick();

    // OK closes only with a valid choice; otherwise a box says why and the dialog stays.
    void accept() override;

    // Mirrors CheckBoxAutoStatus; read by the main window after OK.
    bool m_autoStatus = false;

    TEMIMimic *EMIMimic;
    QComboBox *ComboBoxMnemonic;
    QComboBox *ComboBoxDriveCode;
    QLineEdit *EditSAC;
    QLabel *LabelF2;
    QCheckBox *CheckBoxAmb;
    QCheckBox *CheckBoxRed;
    QLabel *LabelF3;
    QRadioButton *RadioButDim;
    QRadioButton *RadioButBright;
    QCheckBox *CheckBoxAutoStatus;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;

    const std::string &signMnemonic() const { return m_mnemonic; }
    const std::string &currentAspect() const { return m_currentAspect; }
    bool testMode() const { return m_testMode; }
    DialogKeys &keys() { return *m_keys; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void centreOnOwner();
    void preview(int lanterns);
    void reportPicture(const std::string &message);
    // The F2 and F3 keys go to the lantern box or dim/bright button that has the focus now.

    std::string m_mnemonic;
    std::string m_currentAspect;
    bool m_testMode = false;
    bool m_ipMode = false;
    bool m_lanternsEnabled = true; // ActionLanterns
    MessageBox *m_boxes;
    std::unique_ptr<MessageBox> m_ownBoxes;
    DialogKeys *m_keys;
};
