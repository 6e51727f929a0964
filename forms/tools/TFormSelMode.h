#pragma once
#include "forms/common/LinkChooser.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

// "Select Link": which link a mode works on. The main window says which choices are offered and
// preselected, shows the dialog and asks which one was checked; the dialog starts nothing. Its
// settings last from one showing to the next.
class TFormSelMode : public QDialog, public LinkChooser {
public:
    static constexpr int clientWidth = 301;
    static constexpr int clientHeight = 126;

    explicit TFormSelMode(QWidget *parent = nullptr);

    void SetLccTprAvailable(bool available);
    void SetIpSsSignAvailable(bool available);
    void SetIpSsSignChecked(bool checked);
    void SetTprSignChecked(bool checked);
    bool IsLccTprChecked() const;
    bool IsIpSsSignChecked() const;

    void FormShow();

    // The settings of an offer, the dialog shown modally and the choice read back.
    int chooseLink(const Offer &offer) override;
    // Takes an offer's settings without showing the dialog.
    void prepare(const Offer &offer);

    QRadioButton *RadioButtonTPRSIGN = nullptr;
    QRadioButton *RadioButtonIPSSSIGN = nullptr;
    QRadioButton *RadioButtonLCCTPR = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_lccAvailable = false;
    bool m_ipAvailable = true;
    bool m_ipChecked = false;
    bool m_tprChecked = false;
};
