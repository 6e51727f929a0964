/*
 * Keeps each LCC in a fixed slot by its number and in a vector in the order it was added. Every
 * add, remove and take updates both.
 */
#include "configuration/SiteRegistry.h"

#include "configuration/LCC.h"

#include <algorithm>

std::shared_ptr<LCC> SiteRegistry::getLCC(int number) const
{
    return hasSlot(number) ? m_lccs[static_cast<size_t>(number)] : nullptr;
}

bool SiteRegistry::addLCC(COBS *site, int number, std::shared_ptr<LCC> &replaced)
{
    return hasSlot(number) && addLCC(std::make_shared<LCC>(site, static_cast<uint8_t>(number)), replaced);
}

bool SiteRegistry::addLCC(std::shared_ptr<LCC> lcc, std::shared_ptr<LCC> &replaced)
{
    // A null LCC maps to -1, which has no slot, so it is refused.
    const int number = lcc ? lcc->getNumber() : -1;
    if (!hasSlot(number))
        return false;
    // The old LCC of that number leaves the order first and the new one goes to the end, so adding
    // 3 again after 1, 3, 5 gives the order 1, 5, 3, and LCC 5's registration number changes from
    // 3 to 2.
    replaced = removeLCC(number);
    m_order.push_back(lcc);
    m_lccs[static_cast<size_t>(number)] = std::move(lcc);
    return true;
}

std::shared_ptr<LCC> SiteRegistry::removeLCC(int number)
{
    if (!hasSlot(number))
        return nullptr;
    std::shared_ptr<LCC> removed = std::move(m_lccs[static_cast<size_t>(number)]);
    m_lccs[static_cast<size_t>(number)].reset();
    if (removed)
        std::erase(m_order, removed);
    return removed;
}

std::shared_ptr<LCC> SiteRegistry::getLCCByOrder(int registrationNumber) const
{
    if (registrationNumber < 1 || registrationNumber > getLCCCount())
        return nullptr;
    return m_order[static_cast<size_t>(registrationNumber - 1)];
}

std::vector<std::shared_ptr<LCC>> SiteRegistry::takeAll()
{
    std::vector<std::shared_ptr<LCC>> taken;
    taken.swap(m_order);
    for (std::shared_ptr<LCC> &slot : m_lccs) {
        // An LCC found in a slot but not in the order is still handed back, once.
        if (slot && std::find(taken.begin(), taken.end(), slot) == taken.end())
            taken.push_back(slot);
        slot.reset();
    }
    return taken;
}
