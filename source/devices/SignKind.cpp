/*
 * Maps a configured description or a live device to its SignKind by runtime type checks: a class
 * implementing the Kinded interface reports its own kind, otherwise the EMI, EMS and VMS classes
 * are tried in that order, and anything else or null gives None.
 */
#include "devices/SignKind.h"

#include "devices/KindedDynamicSign.h"
#include "devices/KindedStaticSign.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicVMS.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"
#include "devices/StaticVMS.h"

SignKind signKindOf(const StaticSign *sign)
{
    if (sign == nullptr)
        return SignKind::None;
    // A kind that names itself wins over the class it may derive from.
    if (const auto *kinded = dynamic_cast<const KindedStaticSign *>(sign))
        return kinded->getSignKind();
    if (dynamic_cast<const StaticEMI *>(sign) != nullptr)
        return SignKind::EMI;
    if (dynamic_cast<const StaticEMS *>(sign) != nullptr)
        return SignKind::EMS;
    if (dynamic_cast<const StaticVMS *>(sign) != nullptr)
        return SignKind::VMS;
    return SignKind::None;
}

// Mirrors the overload above for live devices, so pairing compares kinds found the same way on
// both sides.
SignKind signKindOf(const DynamicSign *sign)
{
    if (sign == nullptr)
        return SignKind::None;
    if (const auto *kinded = dynamic_cast<const KindedDynamicSign *>(sign))
        return kinded->getSignKind();
    if (dynamic_cast<const DynamicEMI *>(sign) != nullptr)
        return SignKind::EMI;
    if (dynamic_cast<const DynamicEMS *>(sign) != nullptr)
        return SignKind::EMS;
    if (dynamic_cast<const DynamicVMS *>(sign) != nullptr)
        return SignKind::VMS;
    return SignKind::None;
}
