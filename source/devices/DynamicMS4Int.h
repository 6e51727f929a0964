#pragma once
#include "devices/DynamicMS4.h"
#include "devices/IntegratedTwoPartSign.h"
#include "devices/StaticMS4Int.h"

class DynamicMS4Int;
extern template class IntegratedTwoPartSign<DynamicMS4, StaticMS4Int, DynamicMS4Int>;

// The live MS4 whose EMI part is an integrated intelligent indicator.
class DynamicMS4Int : public IntegratedTwoPartSign<DynamicMS4, StaticMS4Int, DynamicMS4Int> {
public:
    using IntegratedTwoPartSign::IntegratedTwoPartSign;
};
