#pragma once
#include <QDialog>

#include <cstdint>
#include <string>

class DialogKeys;
class DynamicSign;
class IntegerField;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class Spinner;
class StaticSign;
class TBS4730LookUp;
class TVMSMimic;

// "VMS Face Selection": the stored face (0 to 15) a SET shows on a variable message sign, with its
// lanterns, previewed on the sign's picture. The main window reads the choice after OK.
class TFormVMSFace : public QDialog {
public:
    static constexpr int clientWidth = 317;
    static constexpr int clientHeight = 207;

    explicit TFormVMSFace(QWidget *owner, const TBS4730LookUp *characters);
    ~TFormVMSFace() override;

    void SetIpMode(bool ip);
    void LoadStaticSign(const StaticSign *sign);
    void LoadDynamicSign(const DynamicSign *sign);
    // bright is always 0 (dim): the dim/bright choice is not offered.
    void GetFaceSelection(uint8_t &face, int &bright, bool &lanterns, int &protocol) const;

    // Handlers.
    void SetFace(int face);
    void FaceEditChange();
    void FaceEditKeyDown(int key);
    void OvcSpinnerFaceClick(int step);
    void ComboBoxDriveCodeChange();
    void CheckBoxLanternsClick();
    void ActionLanternsExecute();
    void ActionAutoStatusExecute();
    void CheckBoxAutoReplyClick();
    void FormShow();

    bool m_autoStatus = false;

    TVMSMimic *VMSMimic;
    IntegerField *FaceEdit;
    Spinner *OvcSpinnerFace;
    QComboBox *ComboBoxDriveCode;
    QLabel *LabelF2;
    QCheckBox *CheckBoxLanterns;
    QLabel *LabelF3;
    QRadioButton *RadioButDim;
    QRadioButton *RadioButBright;
    QCheckBox *CheckBoxAutoReply;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    int face() const { return m_face; }
    DialogKeys &keys() { return *m_keys; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centreOnOwner();
    void setLanternControlsEnabled(bool enabled);
    void setLanterns(bool on);

    std::string m_mnemonic;
    bool m_ipMode = false;
    int m_face = 0;
    bool m_lanternsEnabled = true; // ActionLanterns
    DialogKeys *m_keys;
};
