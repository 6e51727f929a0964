#pragma once
#include "devices/DynamicMS3.h"
#include "devices/NormalTwoPartSign.h"
#include "devices/StaticMS3Normal.h"

extern template class NormalTwoPartSign<DynamicMS3, StaticMS3Normal>;

// The live MS3 whose EMI part is a separate matrix indicator.
class DynamicMS3Normal : public NormalTwoPartSign<DynamicMS3, StaticMS3Normal> {
public:
    using NormalTwoPartSign::NormalTwoPartSign;
};
