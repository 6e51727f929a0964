#pragma once
#include "devices/DynamicMS4.h"
#include "devices/NormalTwoPartSign.h"
#include "devices/StaticMS4Normal.h"

extern template class NormalTwoPartSign<DynamicMS4, StaticMS4Normal>;

// The live MS4 whose EMI part is a separate matrix indicator.
class DynamicMS4Normal : public NormalTwoPartSign<DynamicMS4, StaticMS4Normal> {
public:
    using NormalTwoPartSign::NormalTwoPartSign;
};
