#pragma once
#include "forms/settings/SettingsDialogSupport.h"

#include <QDialog>

class DialogKeys;
class MessageBox;
class QComboBox;
class QLabel;
class QPushButton;
class SettingsNumberField;
class Spinner;

// "Performance Configuration": timer resolution, priority class and the thread priorities of the
// GUI, script and comms threads. OK stores them and writes the settings file; they act at the next
// mode entry and thread start.
class TFormAdvancedConfig : public QDialog {
public:
    // Without boxes the dialog shows Qt boxes of its own.
    explicit TFormAdvancedConfig(QWidget *parent = nullptr, MessageBox *boxes = nullptr);

    void FormShow();
    void OKBtnClick();
    void FocusOrStep(QWidget *control);

    QLabel *LabelWarning;
    SettingsNumberField *iIntegerOutputTimerRes;
    Spinner *OvcSpinnerTimerRes;
    QComboBox *ComboBoxAppClass;
    QComboBox *ComboBoxAppPriority;
    QComboBox *ComboBoxScriptPriority;
    QComboBox *ComboBoxCommsPriority;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    DialogKeys *keys;

protected:
    void showEvent(QShowEvent *event) override;

private:
    SettingsBoxes m_boxes;
};
