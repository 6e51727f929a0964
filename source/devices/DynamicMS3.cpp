/*
 * Looks up the MS3 catalogue type by the configured sign's mnemonic. It fills the number of test 2
 * stages and, for a two- or three-line sign only, the blank-message CRC. With no configured sign
 * or no catalogue entry, the type keeps its defaults.
 */
#include "devices/DynamicMS3.h"

#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MS3Sign.h"
#include "devices/DynamicEMS.h"

namespace {

// The line counts an MS3 knows the blank message of.
constexpr int twoLines = 2;
constexpr int threeLines = 3;

} // namespace

TwoPartSignType MS3Traits::lookUpType(const StaticMS3 *configured)
{
    TwoPartSignType type;
    if (configured == nullptr)
        return type;
    const auto sign = ConfigurationManager::getInstance()->findMS3Sign(configured->getMnemonic());
    // An unknown mnemonic leaves the stage count unset as well as the CRC.
    if (sign == nullptr)
        return type;
    type.test2Stages = sign->getTest2Stages();
    if (sign->getLines() == twoLines || sign->getLines() == threeLines)
        type.blankCrc = DynamicEMS::blankCrc(sign->getLines());
    return type;
}
