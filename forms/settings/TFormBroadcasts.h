#pragma once
#include <QDialog>

class DialogKeys;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Asks, before the main window sends a flasher synchronisation or luminance broadcast by hand, for
// the dim or bright state and, for luminance, the level and whether to keep them in the settings.
// After OK the caller reads RadioButDim, the index of ComboBoxLumLevel (0 not available) and
// CheckBox1.
class TFormBroadcasts : public QDialog {
public:
    static constexpr int luminanceTop = 22;
    static constexpr int flasherTop = 36;

    explicit TFormBroadcasts(QWidget *parent = nullptr);

    // State 1 bright, any other dim; level -1 (LCC mode), 0..15 or 255 (not available).
    void Prepare(int dimBright, int level, bool luminance);

    void FormShow();
    void ActionDimBrightExecute();
    void ActionLuminanceExecute();

    QLabel *LabelF2;
    QRadioButton *RadioButDim;
    QRadioButton *RadioButBright;
    QLabel *LabelLumLevel;
    QComboBox *ComboBoxLumLevel;
    QCheckBox *CheckBox1;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    DialogKeys *keys;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
