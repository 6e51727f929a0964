#pragma once
#include "forms/signs/TFormSetMS3Base.h"

class DynamicSign;
class StaticSign;
class TAspectLookup;
class TMS3IntMimic;

// "Set MS3 Sign" of the Int kind: an MS3 whose indicator part is an integrated intelligent
// indicator. The indicator part is one aspect/lantern combination of the catalogue, chosen by its
// standard aspect code (SAC); the lanterns come with the combination. The text part is that of the
// Normal kind.
class TFormSetMS3Int : public TFormSetMS3Base {
public:
    static constexpr const char *heaterAndLanterns = "Heater & Lanterns";

    TFormSetMS3Int(QWidget *parent, const TBS4730LookUp *map, const TAspectLookup *aspects,
                   MessageBox *boxes);

    void LoadStaticSign(const StaticSign *sign);
    // Used when the device is a DynamicMS3Int. The code of its last acknowledged SET is read here
    // and kept as a value, so no device is held after the call.
    void LoadDynamicSign(const DynamicSign *sign);
    // The SAC shown and the count-down delay from the sign's acknowledged code to it. False (outputs
    // untouched) while no combination has been applied.
    bool GetSacSelection(int &sac, int &delay);

    TMS3IntMimic *MS3IntMimic;

    void LoadAspects();
    void UpdateAspect();
    int sac() const { return m_sac; }

protected:
    bool indicatorChosen() const override;
    bool messageLanternsAllowed() const override;
    bool messageLanternsClickAllowed() const override;
    uint8_t messageLanterns() const override;
    void EnableIndicatorPart(bool enable) override;
    bool indicatorChoiceValid() const override;

private:
    void selectLastAspect();

    int m_sac = TextSignMessage::blankSac;
    bool m_sacValid = false;
    int m_acknowledgedCode = TextSignMessage::blankSac;
    bool m_applying = false;
};
