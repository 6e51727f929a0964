#include "configuration/COBS.h"

#include "configuration/LCC.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Signaller.h"
#include "core/threads/Lock.h"

#include <algorithm>

namespace {

// Built on first use, so no start-up order can meet it unbuilt.
CriticalSection &cobsLock()
{
    static CriticalSection lock;
    return lock;
}

} // namespace

COBS::COBS() {}

COBS::~COBS()
{
    close();
}

std::shared_ptr<LCC> COBS::getLCC(int number) const
{
    if (!hasSlot(number))
        return nullptr;
    Lock lock(cobsLock());
    return m_lccs[static_cast<size_t>(number)];
}

bool COBS::addLCC(int number, const std::string &name)
{
    if (!hasSlot(number))
        return false;
    auto lcc = std::make_shared<LCC>(this, static_cast<uint8_t>(number));
    // Declared before the lock, so a replaced LCC that nobody else holds goes after it is released.
    std::shared_ptr<LCC> replaced;
    Lock lock(cobsLock());
    replaced = m_lccs[static_cast<size_t>(number)];
    if (replaced)
        removeLCC(number, name);
    m_lccOrder.push_back(lcc);
    m_lccs[static_cast<size_t>(number)] = std::move(lcc);
    return true;
}

void COBS::removeLCC(int number, const std::string &)
{
    if (!hasSlot(number))
        return;
    std::shared_ptr<LCC> removed;
    {
        Lock lock(cobsLock());
        removed = std::move(m_lccs[static_cast<size_t>(number)]);
        m_lccs[static_cast<size_t>(number)].reset();
        if (removed)
            std::erase(m_lccOrder, removed);
    }
}

int COBS::getLCCCount() const
{
    Lock lock(cobsLock());
    return static_cast<int>(m_lccOrder.size());
}

std::shared_ptr<LCC> COBS::getLCCByOrder(int registrationNumber) const
{
    Lock lock(cobsLock());
    if (registrationNumber < 1 || registrationNumber > static_cast<int>(m_lccOrder.size()))
        return nullptr;
    return m_lccOrder[static_cast<size_t>(registrationNumber - 1)];
}

void COBS::close()
{
    std::vector<std::shared_ptr<LCC>> dropped;
    {
        Lock lock(cobsLock());
        m_progressCaption = closingCaption;
        m_progressStatus = closingStatus;
        m_percentage.store(0);
        m_abort.store(false);
        dropped.swap(m_lccOrder);
        for (std::shared_ptr<LCC> &slot : m_lccs) {
            if (slot && std::find(dropped.begin(), dropped.end(), slot) == dropped.end())
                dropped.push_back(slot);
            slot.reset();
        }
    }
    // LCCs that no thread holds any more go here, with their transponders, outside the COBS lock.
    dropped.clear();
}

void COBS::reset()
{
    if (const std::shared_ptr<LCC> lcc = getLCC(0))
        lcc->reset();
}

void COBS::getProgressTexts(std::string &caption, std::string &status) const
{
    Lock lock(cobsLock());
    caption = m_progressCaption;
    status = m_progressStatus;
}

void COBS::setProgressTexts(const std::string &caption, const std::string &status)
{
    Lock lock(cobsLock());
    m_progressCaption = caption;
    m_progressStatus = status;
}
