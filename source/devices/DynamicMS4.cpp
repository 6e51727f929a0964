#include "devices/DynamicMS4.h"

#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MS4Sign.h"
#include "devices/DynamicEMS.h"

namespace {

constexpr int twoLines = 2;
// Every count but two takes the blank message of four lines, three included.
constexpr int otherLines = 4;

} // namespace

std::shared_ptr<MS4Sign> MS4Traits::findType(const std::string &mnemonic)
{
    return ConfigurationManager::getInstance()->findMS4Sign(mnemonic);
}

uint16_t MS4Traits::blankCrc(const MS4Sign *type)
{
    const bool twoLineBlank = type == nullptr || type->getBlankMessageLines() == twoLines;
    return DynamicEMS::blankCrc(twoLineBlank ? twoLines : otherLines);
}
