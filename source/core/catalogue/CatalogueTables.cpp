#include "core/catalogue/CatalogueTables.h"

#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"

namespace catalogueTables {

namespace {

constexpr int highestStandardAspectCode = 255;

std::string number(int value)
{
    return std::to_string(value);
}

// Lines and widths of 0 are variable.
std::string sizeText(int value)
{
    return value == 0 ? std::string("Variable") : number(value);
}

} // namespace

std::string codeText(int code)
{
    return formatText("0x%02X (%d)", code, code);
}

std::string flagText(bool flag)
{
    return flag ? "Yes" : "No";
}

CatalogueTable standardAspectCodes(const ConfigurationManager &catalogue)
{
    CatalogueTable table;
    for (int code = 1; code <= highestStandardAspectCode; ++code) {
        const auto sac = catalogue.findStandardAspectCodeByCode(code);
        if (sac)
            table.push_back({number(code), sac->getMnemonic(), sac->getName()});
        else
            table.push_back({number(code), "", "Undefined"});
    }
    return table;
}

CatalogueTable aspects(const ConfigurationManager &catalogue)
{
    CatalogueTable table;
    for (int i = 0; i < catalogue.getAspectCount(); ++i) {
        const auto aspect = catalogue.getAspect(i);
        if (!aspect)
            continue;
        const auto sac = catalogue.findStandardAspectCodeByCode(aspect->getSac());
        table.push_back({number(i), number(aspect->getSac()), sac ? sac->getMnemonic() : std::string(),
                         aspect->getMnemonic(), aspect->getFileName()});
    }
    return table;
}

CatalogueTable pictograms(const ConfigurationManager &catalogue)
{
    CatalogueTable table;
    for (int i = 0; i < catalogue.getPictogramCount(); ++i) {
        const auto p = catalogue.getPictogram(i);
        if (!p)
            continue;
        table.push_back({number(i), toHex2(static_cast<uint8_t>(p->getCode())), p->getText(),
                         p->getLargeFileName(), p->getSmallFileName(),
                         flagText(p->isDisplaySettingString())});
    }
    return table;
}

CatalogueTable matrixIndicators(const ConfigurationManager &catalogue)
{
    CatalogueTable table;
    for (int i = 0; i < catalogue.getMatrixIndicatorCount(); ++i) {
        const auto m = catalogue.getMatrixIndicator(i);
        if (!m)
            continue;
        table.push_back({number(i), m->getMnemonic(), codeText(m->getStoresCode()),
                         flagText(m->hasAmberLanterns()), flagText(m->hasRedLanterns()),
                         flagText(m->hasFlasherDimBright()), flagText(m->hasLuminance())});
    }
    return table;
}

CatalogueTable driveCodes(const ConfigurationManager &catalogue, int indicatorIndex)
{
    CatalogueTable table;
    const auto indicator = catalogue.getMatrixIndicator(indicatorIndex);
    if (!indicator)
        return table;
    for (int i = 0; i < catalogue.getAspectDriveCodeCount(); ++i) {
        const auto code = catalogue.getAspectDriveCode(i);
        if (!code || code->getIndicatorId() != indicator->getId())
            continue;
        const auto aspect = catalogue.getAspect(code->getAspectId());
        table.push_back({number(static_cast<int>(table.size()) + 1),
                         aspect ? aspect->getMnemonic() : std::string(), codeText(code->getDriveCode()),
                         flagText(code->getAmberLanterns()), flagText(code->getRedLanterns())});
    }
    return table;
}

CatalogueTable messageSigns(const ConfigurationManager &catalogue)
{
    CatalogueTable table;
    for (int i = 0; i < catalogue.getMessageSignCount(); ++i) {
        const auto s = catalogue.getMessageSign(i);
        if (!s)
            continue;
        table.push_back({number(i), s->getMnemonic(), codeText(s->getStoresCode()), sizeText(s->getLines()),
                         sizeText(s->getWidth()), flagText(s->hasFlasherDimBright()),
                         flagText(s->hasLuminance()), number(s->getTest2Stages()),
                         flagText(s->hasLanternOverride()), flagText(s->hasPictograms())});
    }
    return table;
}

CatalogueTable variMessageSigns(const ConfigurationManager &catalogue)
{
    CatalogueTable table;
    for (int i = 0; i < catalogue.getVariMessageSignCount(); ++i) {
        const auto s = catalogue.getVariMessageSign(i);
        if (!s)
            continue;
        table.push_back({number(i), s->getMnemonic(), codeText(s->getStoresCode()), s->getProtocolName(),
                         flagText(s->hasLanterns()), flagText(s->hasFlasherDimBright()),
                         flagText(s->hasLuminance()), flagText(s->hasLanternOverride())});
    }
    return table;
}

CatalogueTable ms3Signs(const ConfigurationManager &catalogue)
{
    CatalogueTable table;
    for (int i = 0; i < catalogue.getMS3SignCount(); ++i) {
        const auto s = catalogue.getMS3Sign(i);
        if (!s)
            continue;
        table.push_back({number(i), s->getMnemonic(), codeText(s->getStoresCode()), sizeText(s->getLines()),
                         sizeText(s->getWidth()), sizeText(s->getTextWidth()), number(s->getTest2Stages()),
                         flagText(s->hasPictograms())});
    }
    return table;
}

CatalogueTable ms4Signs(const ConfigurationManager &catalogue)
{
    CatalogueTable table;
    for (int i = 0; i < catalogue.getMS4SignCount(); ++i) {
        const auto s = catalogue.getMS4Sign(i);
        if (!s)
            continue;
        table.push_back({number(i), s->getMnemonic(), codeText(s->getStoresCode()),
                         flagText(s->hasFlasherDimBright()), flagText(s->hasLuminance()),
                         number(s->getTest2Stages()), flagText(s->hasLanternOverride()),
                         flagText(s->hasPictograms()), number(s->getBlankMessageLines())});
    }
    return table;
}

CatalogueTable intelligentIndicators(const ConfigurationManager &catalogue)
{
    CatalogueTable table;
    for (int i = 0; i < catalogue.getIntelligentIndicatorCount(); ++i) {
        const auto s = catalogue.getIntelligentIndicator(i);
        if (!s)
            continue;
        table.push_back({number(i), s->getMnemonic(), codeText(s->getStoresCode()),
                         flagText(s->hasFlasherDimBright()), flagText(s->hasLuminance()),
                         number(s->getDefaultCountDownDelay())});
    }
    return table;
}

} // namespace catalogueTables
