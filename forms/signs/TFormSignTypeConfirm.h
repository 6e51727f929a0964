#pragma once
#include "configuration/SignTypeChooser.h"

#include <QDialog>
#include <map>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Sign Type Confirm": which protocol a VMS type code of the message device file stands for. The
// site-data loader asks through SignTypeChooser; an answer given with "Apply to All" is kept per
// code until the remembered types are reset.
class TFormSignTypeConfirm : public QDialog, public SignTypeChooser {
public:
    static constexpr int clientWidth = 313;
    static constexpr int clientHeight = 171;

    explicit TFormSignTypeConfirm(QWidget *parent = nullptr);

    // The code of the next question.
    void SetSignTypeCode(int code);
    // The protocol name remembered for the code; empty when there is none.
    std::string GetRememberedType(int code);
    // Back to code 0 and no remembered answer.
    void ResetRememberedTypes();

    Answer confirmSignType(const Question &question) override;

    void FormShow();
    void OKBtnClick();

    QLabel *Label1;
    QRadioButton *TR2095;
    QRadioButton *VMS_MM;
    QRadioButton *VMS_CIE;
    QCheckBox *ApplyToAll;
    QPushButton *OKBtn;
    QPushButton *Cancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The name of the checked choice.
    std::string checkedType() const;

    int m_code = 0;
    // Set per question by the loader, for the codes that cannot be multi-message signs.
    bool m_multiMessageAllowed = true;
    std::map<int, std::string> m_remembered;
};
