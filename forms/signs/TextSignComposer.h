#pragma once
#include "devices/TextSignMessage.h"

#include <QObject>

#include <array>
#include <functional>
#include <string>
#include <vector>

class IntegerField;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class Spinner;
class TBS4730LookUp;

// The text part that the message composer and the MS3 dialogs share: the edit lines, the fixed
// messages, Tx Caps, the recall of a stored message with its number and spinner, and the special
// characters drawn from the character map. The dialog places the controls and keeps the preview;
// the composer tells it of every change through onChanged.
class TextSignComposer : public QObject {
public:
    TextSignComposer(QWidget *owner, int editLines, const TBS4730LookUp *map);

    // The controls, with the names of the dialogs.
    std::array<QLineEdit *, 4> EditLine{};
    QComboBox *ComboBoxFixedMessages;
    QCheckBox *CheckBoxCapLock;
    QCheckBox *CheckBoxRecallMsg;
    IntegerField *iIntegerOutputMsgNo;
    Spinner *OvcSpinnerStoredMsg;
    QComboBox *ComboBoxSpecialChar;
    QLabel *LabelEdit;

    int editLines() const { return m_editLines; }
    int signLines() const { return m_signLines; }
    void setSignLines(int lines) { m_signLines = lines; }
    int currentLine() const { return m_currentLine; }
    void setCurrentLine(int line) { m_currentLine = line; }

    std::vector<std::string> lineTexts() const;
    void setLineTexts(const std::vector<std::string> &lines);
    // The text of the lines (or the recalled message's stand-in), before Tx Caps.
    std::string ComposeText() const;
    // Lines 1 and 2 always, the further lines when enabled.
    bool CheckLineSpaces() const;
    bool isRecall() const;
    int number() const;
    void setNumber(int number);
    bool isLineEnabled(int line) const;

    // Enables the lines, the fixed messages and the number as Recall Msg and `enabled` allow, and
    // colours the lines (window colour when enabled, grey when not).
    void applyEnabling(bool enabled = true);
    // Cleared, then the codes' glyphs and texts; item 0 selected.
    void rebuildSpecialChars(int count);
    // The edit key: the next line the sign has, else line 1; it becomes current and takes the focus.
    void ActionEditExecute();
    // Fills the lines for a fixed message (the dialog computes the lines).
    std::function<std::vector<std::string>(TextSignMessage::FixedMessage)> fixedMessageLines;

    // Called after every change the preview must follow.
    std::function<void()> onChanged;
    // Called after a spinner step with the new number.
    std::function<void(int)> onNumberStepped;

private:
    void changed();
    void ComboBoxSpecialCharChange(int index);
    void ComboBoxFixedMessagesChange();
    void OvcSpinnerStoredMsgClick(int step);

    int m_editLines;
    int m_signLines = 2;
    int m_currentLine = 1;
    const TBS4730LookUp *m_map;
    bool m_rebuilding = false;
};
