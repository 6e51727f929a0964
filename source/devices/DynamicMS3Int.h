#pragma once
#include "devices/DynamicMS3.h"
#include "devices/IntegratedTwoPartSign.h"
#include "devices/StaticMS3Int.h"

class DynamicMS3Int;
extern template class IntegratedTwoPartSign<DynamicMS3, StaticMS3Int, DynamicMS3Int>;

// The live MS3 whose EMI part is an integrated intelligent indicator.
class DynamicMS3Int : public IntegratedTwoPartSign<DynamicMS3, StaticMS3Int, DynamicMS3Int> {
public:
    using IntegratedTwoPartSign::IntegratedTwoPartSign;
};
