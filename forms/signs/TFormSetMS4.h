#pragma once
// The set and test dialog of an MS4 sign of the Normal kind: the text part with pictograms and test
// pictures, and the separate matrix indicator's aspect with its drive code, lanterns and dim or
// bright. The main window prepares it, shows it and reads the choice through the getters.
#include "forms/signs/TFormSetMS4Text.h"

class DynamicSign;
class QRadioButton;
class TAspectLookup;
class TMS4FontLookUp;
class TPictogramLookup;

class TFormSetMS4 : public TFormSetMS4Text {
public:
    TFormSetMS4(QWidget *owner, const TMS4FontLookUp *font, const TPictogramLookup *smallPictograms,
                const TPictogramLookup *largePictograms, const TBS4730LookUp *map,
                const TAspectLookup *aspects, MessageBox &boxes);

    void SetTestMode(bool test);
    void LoadStaticSign(const StaticSign *sign);
    void LoadDynamicSign(const DynamicSign *sign);
    // Amber and red lanterns, bright (1 when Dim is not selected) and the drive code.
    void GetAspectSelection(uint8_t &amber, uint8_t &red, int &bright, int &driveCode) const;

    TMS4Mimic *MS4Mimic = nullptr;
    QComboBox *ComboBoxDriveCode = nullptr;
    QRadioButton *RadioButDim = nullptr;
    QRadioButton *RadioButBright = nullptr;

    void ComboBoxMnemonicChange();
    void ComboBoxDriveCodeChange();
    void CheckBoxAmbClick();
    void CheckBoxRedClick();
    void CheckBoxMsgLanClick();
    void ActionDimBrightExecute();
    void ActionLanternsExecute();
    void UpdateAspect();

protected:
    void buildIndicatorPart(QGridLayout *grid, QGridLayout *right) override;
    void bindIndicatorKeys(DialogKeys &keys) override;
    bool aspectOff() const override;
    bool emiShown() const override;
    void showAspect() override;
    int previewLanterns() override;
    bool messageLanternsAllowed() const override;
    void EnableIndicatorPart(bool enable) override;
    void indicatorShown() override;
    bool aspectChosen() const override;
    void focusIndicator() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LoadAspects();
    void enableDimBright();
    int driveCode() const;
    void lanternClick(QCheckBox *box, QCheckBox *other, int lanterns);

    QLabel *m_labelMnemonic = nullptr;
    QLabel *m_labelDriveCode = nullptr;
    QLabel *m_labelSac = nullptr;
    QLabel *m_labelDimBright = nullptr;
    QLabel *m_labelLanterns = nullptr;
};
