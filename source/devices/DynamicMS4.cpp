#include "devices/DynamicMS4.h"

#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MS4Sign.h"
#include "devices/DynamicEMS.h"

namespace {

constexpr int twoLines = 2;
// Every count but two takes the blank message of four lines, three included.
constexpr int otherLines = 4;

} // namespace

TwoPartSignType MS4Traits::lookUpType(const StaticMS4 *configured)
{
    TwoPartSignType type;
    int lines = twoLines;
    if (configured != nullptr)
        if (const auto sign = ConfigurationManager::getInstance()->findMS4Sign(configured->getMnemonic())) {
            type.test2Stages = sign->getTest2Stages();
            lines = sign->getBlankMessageLines();
        }
    type.blankCrc = DynamicEMS::blankCrc(lines == twoLines ? twoLines : otherLines);
    return type;
}
