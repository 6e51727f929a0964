#pragma once
#include "comms/manager/BasicModeManager.h"
#include "comms/manager/IpModeManager.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/SignFamily.h"
#include "devices/DynamicMS3.h"
#include "devices/DynamicMS4.h"
#include "devices/StaticMS3.h"
#include "devices/StaticMS4.h"
#include "forms/main/TFormMain.h"
#include "modes/ModeMachine.h"

#include <memory>

// What the SET and status command files share: the site lookups and the hand-over of one call to
// the manager of the mode, the serial one with addresses, the IP one with names.
namespace setcalls {

inline std::shared_ptr<Transponder> siteTransponder(int lcc, int tpr)
{
    std::shared_ptr<LCC> l = COBS::getInstance()->getLCC(lcc);
    return l ? l->getTransponder(tpr) : nullptr;
}

// The device on display: its address in TPR mode, its name in IP mode.
inline TFormMain::SignPart deviceOnDisplay(const TFormMain &w)
{
    return {w.m_deviceAddress, w.m_ipStation};
}

// Its configured and live description in transponder 0 of LCC 0 (null when missing).
inline const StaticSign *configuredOnDisplay(const TFormMain &w)
{
    std::shared_ptr<Transponder> t = siteTransponder(0, 0);
    if (!t)
        return nullptr;
    return w.mode() == modeIp ? t->getStaticSignByName(w.m_ipStation) : t->getStaticSign(w.m_deviceAddress);
}

inline DynamicSign *liveOnDisplay(const TFormMain &w)
{
    std::shared_ptr<Transponder> t = siteTransponder(0, 0);
    if (!t)
        return nullptr;
    return w.mode() == modeIp ? t->getDynamicSignByName(w.m_ipStation) : t->getDynamicSign(w.m_deviceAddress);
}

// An MS3 or MS4 on display whose descriptions are both of its kind: its two parts and live device.
struct TwoPartOnDisplay {
    const StaticTwoPartSign *configured = nullptr;
    DynamicSign *live = nullptr;
    TFormMain::SignPart own;
    TFormMain::SignPart emi;
};
inline bool twoPartOnDisplay(const TFormMain &w, TwoPartOnDisplay &found)
{
    const StaticSign *configured = configuredOnDisplay(w);
    DynamicSign *live = liveOnDisplay(w);
    const StaticTwoPartSign *sign = nullptr;
    if (w.m_deviceKind == sfMS3 && dynamic_cast<DynamicMS3 *>(live))
        sign = dynamic_cast<const StaticMS3 *>(configured);
    else if (w.m_deviceKind == sfMS4 && dynamic_cast<DynamicMS4 *>(live))
        sign = dynamic_cast<const StaticMS4 *>(configured);
    if (!sign)
        return false;
    found.configured = sign;
    found.live = live;
    found.own = {static_cast<uint8_t>(sign->getEmsAddress()), sign->getEmsName()};
    found.emi = {static_cast<uint8_t>(sign->getEmiAddress()), sign->getEmiName()};
    return true;
}

// call(manager, device): the IP manager with the name in IP mode, the serial one with the address.
template <class Call> void toManager(ModeMachine &modes, bool ip, const TFormMain::SignPart &part, Call call)
{
    if (ip)
        call(modes.ipManager(), part.name);
    else
        call(modes.basicManager(), part.address);
}

// call(manager, own, companion) for the pair operations.
template <class Call>
void toManager(ModeMachine &modes, bool ip, const TFormMain::SignPart &own, const TFormMain::SignPart &other,
               Call call)
{
    if (ip)
        call(modes.ipManager(), own.name, other.name);
    else
        call(modes.basicManager(), own.address, other.address);
}

} // namespace setcalls
