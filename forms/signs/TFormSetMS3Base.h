#pragma once
#include "devices/TextSignMessage.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class DialogKeys;
class DynamicMS3;
class MessageBox;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StaticTwoPartSign;
class TBS4730LookUp;
class TMS3Mimic;
class TextSignComposer;

// What the two MS3 set and test dialogs share: the text part (three lines, special characters,
// fixed messages, recall of a stored message, Tx Caps, message lanterns), the message memory per
// device, the preview's display state and lanterns, OK and Cancel. The Normal and the Int dialog add
// their indicator part.
class TFormSetMS3Base : public QDialog {
public:
    ~TFormSetMS3Base() override;

    virtual void SetTestMode(bool test);
    void SetIpMode(bool ip) { m_ipMode = ip; }
    // False (nothing filled) when a line begins or ends with a blank.
    bool GetMessageSelection(uint8_t &lanterns, std::string &message) const;
    // message: 0 for C0 up to 47 for EF.
    void GetRecallSelection(uint8_t &lanterns, uint8_t &message) const;
    int GetDisplayState() const { return m_displayState; }
    void ClearMessages();
    bool isRecallMsgChecked() const;
    std::string ComposeText() const;
    bool CheckLineSpaces() const;

    // Public: read by the main window after OK.
    bool m_autoStatus = false;

    TextSignComposer *m_composer;
    QGroupBox *GroupBoxEMS;
    QGroupBox *GroupBoxPreDef;
    QGroupBox *GroupBoxEMI;
    QCheckBox *CheckBoxMsgLan;
    QCheckBox *CheckBoxAutoStatus;
    QComboBox *ComboBoxMnemonic;
    QLineEdit *EditSAC;
    QCheckBox *CheckBoxAmb;
    QCheckBox *CheckBoxRed;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    DialogKeys *m_keys;

    void ButtonOKClick();
    void UpdatePreview();
    void ActionRecallMsgExecute();
    void ActionMsgLanExecute();
    const std::string &lastAspect() const { return m_lastAspect; }
    TMS3Mimic *MS3Mimic() const { return m_mimic; }

protected:
    TFormSetMS3Base(QWidget *parent, const TBS4730LookUp *map, MessageBox *boxes, TMS3Mimic *mimic,
                    const QString &msgLanKey, const QString &autoKey);

    // An aspect or lanterns of the indicator are chosen (the text then shares the board).
    virtual bool indicatorChosen() const = 0;
    // The message lanterns show while no indicator lanterns are on.
    virtual bool messageLanternsAllowed() const = 0;
    virtual bool messageLanternsClickAllowed() const = 0;
    virtual uint8_t messageLanterns() const = 0;
    virtual void EnableIndicatorPart(bool enable) = 0;
    // OK needs an aspect (or combination) chosen while the indicator part is offered.
    virtual bool indicatorChoiceValid() const = 0;

    // The text part of a configured MS3: its memory slot, header, footer and line count.
    void loadTextPart(const StaticTwoPartSign &sign);
    // What the sign last showed of its text; true when its multi-message is complete.
    void loadDynamicText(const DynamicMS3 &sign);
    void EnableTextPart(bool enable);
    void FormShow();
    void showEvent(QShowEvent *event) override;
    // The mimic lanterns from the boxes (0 off, 1 red, 2 amber).
    int lanternState(bool messageLanternsShown) const;
    void showAspectFailure(const std::string &message) const;
    void setMimicState(int displayState);

    TMS3Mimic *m_mimic;
    QGridLayout *m_emiLayout;
    const TBS4730LookUp *m_map;
    MessageBox *m_boxes;
    std::string m_signMnemonic;
    std::string m_emiMnemonic;
    int m_emiAddress = 0;
    std::string m_lastAspect;
    int m_displayState = TextSignMessage::displayTextOnly;
    bool m_testMode = false;
    bool m_ipMode = false;
    bool m_txCaps = true;
    TextSignMessage::MessageMemory<TextSignMessage::TextSlot> m_memory;

private:
    std::vector<std::string> fixedMessage(TextSignMessage::FixedMessage message) const;
};
