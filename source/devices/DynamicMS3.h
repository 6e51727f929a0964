#pragma once
#include "devices/StaticMS3.h"
#include "devices/TwoPartSign.h"
#include "statistics/MS3Statistics.h"

// What makes a two-part sign an MS3.
struct MS3Traits {
    using Statistics = MS3Statistics;
    using Static = StaticMS3;
    static constexpr SignKind kind = SignKind::MS3;
    static constexpr const char *unknownEmiMnemonic = "UNKNOWN";
    static constexpr bool showsTestPictures = false;
    // The stages of test 2 and the blank-message CRC of the sign's type: by its line count, 2 or 3;
    // any other count, or no type, gives 0.
    static TwoPartSignType lookUpType(const StaticMS3 *configured);
};

extern template class TwoPartSign<MS3Traits>;

// The live MS3 sign; DynamicMS3Normal and DynamicMS3Int give its EMI part.
class DynamicMS3 : public TwoPartSign<MS3Traits> {
protected:
    using TwoPartSign::TwoPartSign;
};
