#pragma once
#include "devices/StaticMS4.h"
#include "devices/TwoPartSign.h"
#include "statistics/MS4Statistics.h"

// What makes a two-part sign an MS4.
struct MS4Traits {
    using Statistics = MS4Statistics;
    using Static = StaticMS4;
    static constexpr SignKind kind = SignKind::MS4;
    // Six letters, as stored data and the status window have always had it.
    static constexpr const char *unknownEmiMnemonic = "UNKNOW";
    static constexpr bool showsTestPictures = true;
    // The stages of test 2 and the blank-message CRC of the sign's type: by its blank message lines,
    // the two-line CRC for 2 (and without a type) and the four-line CRC for any other count.
    static TwoPartSignType lookUpType(const StaticMS4 *configured);
};

extern template class TwoPartSign<MS4Traits>;

// The live MS4 sign; DynamicMS4Normal and DynamicMS4Int give its EMI part. A completed
// multi-message of two characters 0x90 to 0x9B asks the sign for one of its twelve test pictures.
class DynamicMS4 : public TwoPartSign<MS4Traits> {
public:
    bool isMultiMessageTestBitmap() const { return isTestPicture(); }
    void clearMultiMessageTestBitmap()
    {
        Lock lock(m_lock);
        clearTestPicture();
    }

protected:
    using TwoPartSign::TwoPartSign;
};
