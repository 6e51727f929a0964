#pragma once
#include "devices/TextSignMessage.h"

#include <QDialog>

#include <cstdint>
#include <string>

class DialogKeys;
class DynamicSign;
class MessageBox;
class QCheckBox;
class QLabel;
class StaticSign;
class TBS4730LookUp;
class TEMSMimic;
class TextSignComposer;

// "Message": the text a SET puts on a message sign (EMS): up to four typed lines with special and
// test characters, fixed messages, the lanterns, or the recall of a stored message by its number.
// The picture previews the message as the sign shows it. The dialog remembers per device the last
// message confirmed for it. It sends nothing: the main window reads the getters after OK.
class TFormMessage : public QDialog {
public:
    TFormMessage(QWidget *parent, const TBS4730LookUp *map, MessageBox *boxes);
    ~TFormMessage() override;

    void SetIpMode(bool ip) { m_ipMode = ip; }
    void LoadStaticSign(const StaticSign *sign);
    // Used when the device is a DynamicEMS; read at once, nothing of it is kept.
    void LoadDynamicSign(const DynamicSign *sign);
    void SetRecallMsgLock(bool state, bool lock);
    // Ends a lock of SetRecallMsgLock: Recall Msg follows the device's slot and the user again.
    void UnlockRecallMsg();
    // False (outputs untouched) when a line begins or ends with a blank.
    bool GetMessageSelection(bool &lanterns, std::string &message) const;
    // The stored message's number as the sign takes it: 0 for C0 up to 47 for EF.
    void GetRecallSelection(bool &lanterns, uint8_t &number) const;
    void ClearStoredMessages();
    void ClearMessages() { ClearStoredMessages(); }
    bool isRecallMsgChecked() const;

    std::string ComposeText() const;
    bool ValidateLines() const;
    int signLines() const;

    // Public: read by the main window after OK.
    bool m_autoStatus = false;

    TEMSMimic *EMSMimic;
    TextSignComposer *m_composer;
    QCheckBox *CheckBoxLanterns;
    QCheckBox *CheckBoxAutoStatus;
    DialogKeys *m_keys;

    void ButtonOKClick();
    void RefreshPreview();
    void ActionRecallMsgExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    std::vector<std::string> fixedMessage(TextSignMessage::FixedMessage message) const;
    // The Recall Msg state to show for a remembered flag: the locked state while locked.
    bool recallToShow(bool remembered) const { return m_recallLocked ? m_lockedRecall : remembered; }

    const TBS4730LookUp *m_map;
    MessageBox *m_boxes;
    bool m_ipMode = false;
    bool m_txCaps = true;
    // Set by SetRecallMsgLock: Recall Msg then keeps the locked state whatever the device's slot says.
    bool m_recallLocked = false;
    bool m_lockedRecall = false;
    TextSignMessage::MessageMemory<TextSignMessage::TextSlot> m_memory;
};
