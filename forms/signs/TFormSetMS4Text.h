#pragma once
// The text part that the two MS4 set and test dialogs share: four lines, pictograms by name or
// symbol code, the twelve test pictures, special characters, message lanterns, Tx Caps, the memory
// per device, the preview on the dialog's MS4 picture, and validation on OK. The Normal and the Int
// dialog add their indicator part.
#include "devices/TextSignMessage.h"
#include "devices/TextSignMessageMS4.h"
#include "forms/common/MS4MessageLayout.h"

#include <QDialog>
#include <QImage>

#include <array>
#include <cstdint>
#include <map>
#include <string>

class ConfigurationManager;
class DialogKeys;
class DynamicMS4;
class IntegerField;
class MessageBox;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Spinner;
class StaticSign;
class TBS4730LookUp;
class TMS4Mimic;

// What the dialogs remember of one device.
struct MS4TextSlot {
    std::array<std::string, TextSignMessageMS4::editLineCount> lines;
    int pictogramIndex = 0;
    int pictogramCode = 0;
    bool testPicture = false;
    int testPictureCode = TextSignMessageMS4::firstTestPicture;
};

class TFormSetMS4Text : public QDialog {
public:
    ~TFormSetMS4Text() override;

    void SetTestMode(bool test);
    void SetIpMode(bool ip) { m_ip = ip; }
    // False (nothing filled) while a line has a leading or trailing blank.
    bool GetMessageSelection(uint8_t &lanterns, std::string &text);
    int GetTestBitmapNumber() const;
    int GetPictogramCode() const;
    int GetLineCount() const { return m_lineCount; }
    int GetDisplayState() const { return m_displayState; }
    void ClearMessages();
    // The text as it is handed over (ComposeText): the test picture's text while Test Bitmap is
    // ticked, else the lines that are not blank.
    std::string ComposeText() const;

    bool m_autoStatus = false;
    bool m_testBitmap = false;

    // The form's controls, by their names.
    QComboBox *ComboBoxTextType = nullptr;
    QLineEdit *EditPicHexCode = nullptr;
    QComboBox *ComboBoxPictogram = nullptr;
    std::array<QLineEdit *, 4> EditLine{};
    QCheckBox *CheckBoxCapLock = nullptr;
    QCheckBox *CheckBoxTestBitmap = nullptr;
    IntegerField *iIntegerOutputTestBitmap = nullptr;
    Spinner *OvcSpinnerTestBitmap = nullptr;
    QComboBox *ComboBoxSpecialChar = nullptr;
    QComboBox *ComboBoxMnemonic = nullptr;
    QLineEdit *EditSAC = nullptr;
    QCheckBox *CheckBoxAmb = nullptr;
    QCheckBox *CheckBoxRed = nullptr;
    QCheckBox *CheckBoxMsgLan = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QCheckBox *CheckBoxAutoStatus = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QGroupBox *GroupBoxText = nullptr;
    QGroupBox *GroupBoxSpecial = nullptr;
    QGroupBox *GroupBoxEmi = nullptr;

    // Handlers.
    void EditLineChange(int line);
    void ComboBoxTextTypeChange();
    void ComboBoxPictogramChange();
    void CheckBoxTestBitmapClick();
    void OvcSpinnerTestBitmapClick(int step);
    void CheckBoxCapLockClick();
    void CheckBoxAutoStatusClick();
    void ComboBoxSpecialCharChange(int index);
    void ButtonOKClick();
    void ActionEditExecute();
    // The memory of the device loaded last.
    const MS4TextSlot &currentSlot() { return m_memory.current(); }
    const TextSignMessage::MessageMemoryKey &currentKey() const { return m_memory.selected(); }

protected:
    TFormSetMS4Text(QWidget *owner, TMS4Mimic *mimic, const TBS4730LookUp *map, MessageBox &boxes);

    // Builds the form; the kind fills the indicator group and names its keys.
    void buildForm(const char *indicatorCaption, const char *msgLanKey, const char *autoKey);
    // The indicator group, and the rows beside it on the right above the message lanterns.
    virtual void buildIndicatorPart(QGridLayout *grid, QGridLayout *right) = 0;
    virtual void bindIndicatorKeys(DialogKeys &keys) = 0;

    // Header of the picture and the slot of the sign (steps 1 and 2 of loading).
    void loadSignHeader(const StaticSign &sign, const std::string &emiMnemonic, int emiAddress);
    // Lines, pictogram and test picture from the slot when the sign's message is complete, else
    // emptied; resetTextType also puts the text type list back to "No Pictogram".
    void loadSlotText(const DynamicMS4 &sign, bool resetTextType);

    void UpdatePreview();
    void UpdateDisplayState();
    void DrawPreview();
    void EnableTextPart(bool enable);
    bool textPartOffered() const;
    void setWarningsVisible();

    // The indicator part.
    virtual bool aspectOff() const = 0;
    virtual bool emiShown() const = 0;
    virtual void showAspect() = 0;
    // Sets the lantern boxes for the preview and gives the picture's lantern value.
    virtual int previewLanterns() = 0;
    virtual bool messageLanternsAllowed() const = 0;
    virtual void EnableIndicatorPart(bool enable) = 0;
    virtual void indicatorShown() {}
    virtual void testBitmapChanged() {}
    // Whether a valid aspect is chosen; OK is refused while the indicator part is used without one.
    virtual bool aspectChosen() const = 0;
    bool indicatorPartUsed() const;
    virtual void focusIndicator() = 0;

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    void SyncPictogramList();
    void ApplyPictogram();
    void setLine(int index, const std::string &text);
    std::array<std::string, 4> lines() const;
    void setTestPictureCode(int code);
    void buildSpecialChars();
    QImage specialCharBitmap(uint8_t code) const;

    TMS4Mimic *m_mimic;
    ConfigurationManager *m_catalogue;
    const TBS4730LookUp *m_map;
    MessageBox &m_boxes;
    DialogKeys *m_keys = nullptr;

    bool m_test = false;
    // Whether showing the dialog in test mode turns the picture to the test state; the Int kind
    // keeps the aspect it previews.
    bool m_testShowsTestState = true;
    bool m_ip = false;
    bool m_txCaps = false;
    int m_currentLine = 1;
    int m_textTypeLast = 0;
    std::string m_token;
    std::string m_mimicMessage;
    int m_lineCount = 0;
    int m_displayState = 2;
    std::string m_lastAspect;
    std::string m_signMnemonic;
    std::string m_emiMnemonic;
    int m_emiAddress = 0;
    int m_testPictureCode = TextSignMessageMS4::firstTestPicture;
    TextSignMessage::MessageMemory<MS4TextSlot> m_memory;

    QLabel *m_labelEdit = nullptr;
    QLabel *m_labelCaps = nullptr;
    QLabel *m_labelTestBitmap = nullptr;
    QLabel *m_labelSpecial = nullptr;
    QLabel *m_labelMsgLan = nullptr;
    QLabel *m_labelAuto = nullptr;
};
