/*
 * Builds, from the configuration catalogue, the map from a matrix indicator type's drive codes to
 * aspect mnemonics and the list of result-table keys for that type, then turns drive codes and
 * lantern states into status-window texts. load must run first: name and text read the map it
 * fills, and lanternsText looks the type up again by the mnemonic load stored.
 */
#include "devices/MatrixIndicatorAspects.h"

#include "core/catalogue/Aspect.h"
#include "core/catalogue/AspectDriveCode.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MatrixIndicator.h"
#include "devices/MatrixIndicatorRecords.h"

#include <cstdio>

namespace {

const char *const stopKey = "STOP";
// The amber aspect is shown through the lanterns and has no entry of its own.
const char *const amberName = "AMB";

} // namespace

std::vector<std::string> MatrixIndicatorAspects::load(const std::string &typeMnemonic)
{
    m_type = typeMnemonic;
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    const auto type = catalogue->findMatrixIndicator(typeMnemonic);
    std::vector<std::string> keys;
    // m_type is replaced even here, so after an unknown type lanternsText returns empty while the
    // old names stay readable.
    if (type == nullptr)
        return keys;
    if (type->hasAmberLanterns())
        keys.emplace_back(matrixIndicator::amberLanternsKey);
    if (type->hasRedLanterns())
        keys.emplace_back(matrixIndicator::redLanternsKey);
    // STOP is added when the catalogue holds the aspect at all, whether or not this type has a
    // drive code for it.
    if (catalogue->findAspect(stopKey) != nullptr)
        keys.emplace_back(stopKey);
    const int count = catalogue->getAspectDriveCodeCount();
    // Every drive-code entry in the whole catalogue is scanned and only those with this type's id
    // are kept; a later entry with the same drive code replaces the earlier name.
    for (int i = 0; i < count; ++i) {
        const auto driveCode = catalogue->getAspectDriveCode(i);
        if (driveCode == nullptr || driveCode->getIndicatorId() != type->getId())
            continue;
        const auto aspect = catalogue->getIndicatorAspect(type->getId(), driveCode->getAspectId());
        if (aspect == nullptr || aspect->getMnemonic() == amberName)
            continue;
        keys.push_back(aspect->getMnemonic());
        m_names[driveCode->getDriveCode()] = aspect->getMnemonic();
    }
    return keys;
}

std::string MatrixIndicatorAspects::name(uint8_t driveCode) const
{
    const auto found = m_names.find(driveCode);
    return found != m_names.end() ? found->second : std::string();
}

std::string MatrixIndicatorAspects::text(uint8_t driveCode) const
{
    char code[16];
    // E.g. drive code 10 named OFF gives "OFF (0AH)"; an unnamed code gives only " (0AH)".
    std::snprintf(code, sizeof code, " (%02XH)", driveCode);
    return name(driveCode) + code;
}

std::string MatrixIndicatorAspects::lanternsText(bool amberLanterns, bool on) const
{
    const auto type = ConfigurationManager::getInstance()->findMatrixIndicator(m_type);
    if (type == nullptr)
        return "";
    if (!(amberLanterns ? type->hasAmberLanterns() : type->hasRedLanterns()))
        return "NOT PRESENT";
    return on ? "ON" : "OFF";
}
