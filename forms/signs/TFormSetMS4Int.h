#pragma once
// The set and test dialog of an MS4 sign with an integrated intelligent indicator: the text part of
// the Normal kind, and the indicator's aspect chosen as one aspect/lantern combination of the
// catalogue, handed back as a standard aspect code with its count-down delay.
#include "forms/signs/TFormSetMS4Text.h"

class DynamicSign;
class TAspectLookup;
class TMS4FontLookUp;
class TMS4IntMimic;
class TPictogramLookup;

class TFormSetMS4Int : public TFormSetMS4Text {
public:
    static constexpr const char *heaterAndLanterns = "Heater & Lanterns";

    TFormSetMS4Int(QWidget *owner, const TMS4FontLookUp *font, const TPictogramLookup *smallPictograms,
                   const TPictogramLookup *largePictograms, const TBS4730LookUp *map,
                   const TAspectLookup *aspects, MessageBox &boxes);

    void LoadStaticSign(const StaticSign *sign);
    void LoadDynamicSign(const DynamicSign *sign);
    // The SAC shown and the count-down delay to it from the sign's last acknowledged SET. False
    // (SAC and delay 0) while no combination has been chosen.
    bool GetSacSelection(int &sac, int &delay);

    TMS4IntMimic *MS4IntMimic = nullptr;

    void ComboBoxMnemonicChange();
    void CheckBoxMsgLanClick();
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
    bool aspectChosen() const override;
    void focusIndicator() override;

private:
    void LoadAspects();

    int m_sac = 0;
    int m_delay = 0;
    int m_lanternState = 0;
    // The code of the loaded sign's last acknowledged SET, read when it was loaded; the dialog keeps
    // no pointer to the live device, which may be gone by the time the getter is called.
    int m_acknowledgedSac = 1;
    QLabel *m_labelMnemonic = nullptr;
    QLabel *m_labelSac = nullptr;
};
