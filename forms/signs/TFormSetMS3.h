#pragma once
#include "forms/signs/TFormSetMS3Base.h"

class DynamicSign;
class QAction;
class QRadioButton;
class StaticSign;
class TAspectLookup;

// "Set MS3 Sign": what a SET or TEST sends to an MS3 of the Normal kind, a message sign with a
// separate matrix indicator: the message (typed, fixed or recalled) with its lanterns, and the
// indicator's aspect with its drive code, amber or red lanterns and dim or bright. In test mode
// ("Test MS3 Aspect Selection") only the aspect the indicator is to test.
class TFormSetMS3 : public TFormSetMS3Base {
public:
    TFormSetMS3(QWidget *parent, const TBS4730LookUp *map, const TAspectLookup *aspects, MessageBox *boxes);

    void SetTestMode(bool test) override;
    void LoadStaticSign(const StaticSign *sign);
    // Used when the device is a DynamicMS3Normal; read at once, nothing of it is kept.
    void LoadDynamicSign(const DynamicSign *sign);
    void GetAspectSelection(uint8_t &amber, uint8_t &red, int &bright, int &driveCode) const;

    QComboBox *ComboBoxDriveCode;
    QRadioButton *RadioButDim;
    QRadioButton *RadioButBright;
    QAction *ActionDimBright;
    QAction *ActionLanterns;

    void LoadAspects();
    void UpdateAspect();
    void ActionLanternsExecute();
    void ActionDimBrightExecute();
    int driveCode() const;

protected:
    bool indicatorChosen() const override;
    bool messageLanternsAllowed() const override;
    bool messageLanternsClickAllowed() const override;
    uint8_t messageLanterns() const override;
    void EnableIndicatorPart(bool enable) override;
    bool indicatorChoiceValid() const override;

private:
    void enableDimBright();
    void lanternClicked(bool amber);
    bool testLanternsAllowed() const;
    void selectLastAspect();

    QLabel *LabelF8;
    QLabel *LabelF9;
    bool m_applying = false;
};
