#pragma once
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Configuration.h"
#include "statistics/CommsStatistics.h"

#include <memory>

// What the link fixtures of the integration tests share: fresh program-wide objects at the start
// and end of a test, and the site's LCC 0 with its transponder 0, where configured devices live.
namespace linksite {

inline void destroySingletons()
{
    Configuration::destroyInstance();
    CommsStatistics::destroyInstance();
    COBS::destroyInstance();
    ConfigurationManager::destroyInstance();
}

// Transponder 0 of LCC 0, made (with its LCC) when missing, as a configuration file makes them.
inline std::shared_ptr<Transponder> transponder()
{
    COBS *site = COBS::getInstance();
    if (!site->getLCC(0))
        site->addLCC(0, Transponder::unknownName);
    std::shared_ptr<LCC> lcc = site->getLCC(0);
    if (!lcc->getTransponder(0))
        lcc->addTransponder(0, Transponder::unknownName);
    return lcc->getTransponder(0);
}

} // namespace linksite
