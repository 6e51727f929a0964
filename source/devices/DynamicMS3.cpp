#include "devices/DynamicMS3.h"

#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MS3Sign.h"
#include "devices/DynamicEMS.h"

namespace {

// The line counts an MS3 knows the blank message of.
constexpr int twoLines = 2;
constexpr int threeLines = 3;

} // namespace

std::shared_ptr<MS3Sign> MS3Traits::findType(const std::string &mnemonic)
{
    return ConfigurationManager::getInstance()->findMS3Sign(mnemonic);
}

uint16_t MS3Traits::blankCrc(const MS3Sign *type)
{
    if (type == nullptr || (type->getLines() != twoLines && type->getLines() != threeLines))
        return 0;
    return DynamicEMS::blankCrc(type->getLines());
}
