#pragma once
#include "forms/settings/SettingsDialogSupport.h"

#include <QDialog>

class DialogKeys;
class MessageBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsNumberField;
class Spinner;

// "Broadcast Configuration": whether the flasher synchronisation and luminance broadcasts are sent
// periodically, their periods, dim or bright states and level, and how IP broadcasts go out. OK
// stores them and writes the settings file. A stored state that the lists have no entry for (the
// "ntp" state, or a level outside the list) shows no entry and is kept as it is.
class TFormBdcastConfig : public QDialog {
public:
    // Without boxes the dialog shows Qt boxes of its own.
    explicit TFormBdcastConfig(QWidget *parent = nullptr, MessageBox *boxes = nullptr);

    void FormShow();
    // Stores every setting and writes the file; the OK button then closes the dialog.
    void OKBtnClick();
    void FocusOrStep(QWidget *control);

    QComboBox *ComboBoxLanternSyncBroadcast;
    SettingsNumberField *iIntegerOutputFlashSyncInterval;
    Spinner *OvcSpinnerFlashSyncInterval;
    QComboBox *ComboBoxLanternSyncDimBright;
    QComboBox *ComboBoxLuminanceBroadcast;
    SettingsNumberField *iIntegerOutputLumInterval;
    Spinner *OvcSpinnerLumInterval;
    QComboBox *ComboBoxLuminanceBroadcastLevel;
    QComboBox *ComboBoxLumDimBright;
    QComboBox *ComboBoxIpBdcastTxMethod;
    QLineEdit *MaskEditMulticastIpAddress;
    QLabel *LabelIpBdcastTxMethod;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    DialogKeys *keys;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SettingsBoxes m_boxes;
};
