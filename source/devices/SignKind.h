#pragma once

class DynamicSign;
class StaticSign;

// The device kinds that the site model tells apart when it pairs a configured description with
// its live device and when it resets a live device. EMI, EMS and VMS are known by their classes;
// the kinds built on top of the device model (MS3, MS4, EMI94xx) say which they are through
// KindedStaticSign and KindedDynamicSign.
enum class SignKind : int {
    None,
    EMI,
    EMS,
    VMS,
    MS3,
    MS4,
    EMI94xx,
};

// The kind of a configured description or of a live device; None for null or an unknown class.
SignKind signKindOf(const StaticSign *sign);
SignKind signKindOf(const DynamicSign *sign);
