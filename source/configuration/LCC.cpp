/*
 * Keeps an LCC's transponders in two views that must stay in step under m_lock: a 256-slot table
 * by HDLC address, and a vector in registration order whose positions give each transponder its
 * number. Every add goes through registerTransponder, and every removal goes through
 * removeTransponder, which renumbers the rest. An incoming HDLC message is routed by destination
 * address to a transponder that is looked up under the lock and then handled outside it.
 */
#include "configuration/LCC.h"

#include "comms/codec/HDLCDecoder.h"
#include "configuration/COBS.h"
#include "configuration/StatusView.h"
#include "configuration/Transponder.h"
#include "core/base/Utilities.h"
#include "core/log/LinkType.h"
#include "core/settings/Signaller.h"
#include "core/threads/Lock.h"

#include <algorithm>

namespace {

constexpr int linkHdlc = ltRS232HDLC;

} // namespace

// Only whether a site made the LCC is kept; the COBS pointer itself is not stored.
LCC::LCC(COBS *cobs, uint8_t number) : m_inSite(cobs != nullptr), m_number(number) {}

LCC::~LCC()
{
    clear();
}

void LCC::clear()
{
    // The order vector is swapped out first. Every table entry is also held by dropped, so
    // resetting the entries under the lock never releases the last reference.
    std::vector<std::shared_ptr<Transponder>> dropped;
    {
        Lock lock(m_lock);
        dropped.swap(m_transponderOrder);
        for (std::shared_ptr<Transponder> &entry : m_transponders)
            entry.reset();
    }
    // The last reference may go here, outside the LCC's lock.
    dropped.clear();
}

void LCC::reset()
{
    if (const std::shared_ptr<Transponder> transponder = getTransponder(0)) {
        transponder->reset();
        return;
    }
    if (const std::shared_ptr<StatusView> view = StatusView::getInstance())
        view->UpdateStaticData(nullptr);
}

void LCC::registerTransponder(uint8_t address, std::shared_ptr<Transponder> transponder)
{
    Lock lock(m_lock);
    // An occupied address is unlinked first, which renumbers the rest; removeTransponder takes
    // m_lock again while this call holds it. Example: with numbers 1, 2, 3 and the address of 2
    // replaced, the others become 1 and 2 and the newcomer gets 3.
    if (m_transponders[address])
        removeTransponder(address);
    m_transponderOrder.push_back(transponder);
    transponder->setLccNumber(static_cast<uint8_t>(m_transponderOrder.size()));
    m_transponders[address] = std::move(transponder);
}

void LCC::addTransponder(uint8_t address, const std::string &name)
{
    registerTransponder(address, std::make_shared<Transponder>(address, name));
}

void LCC::addTransponder(uint8_t address, const SiteData &siteData)
{
    registerTransponder(address, std::make_shared<Transponder>(address, siteData));
}

void LCC::addTransponder(uint8_t address, std::shared_ptr<Transponder> transponder)
{
    if (transponder)
        registerTransponder(address, std::move(transponder));
}

std::shared_ptr<Transponder> LCC::getTransponder(uint8_t address) const
{
    Lock lock(m_lock);
    return m_transponders[address];
}

void LCC::removeTransponder(uint8_t address)
{
    std::shared_ptr<Transponder> removed;
    {
        Lock lock(m_lock);
        // removed is declared outside the locked block, so when this is called on its own the
        // reference is released after m_lock is.
        removed = std::move(m_transponders[address]);
        m_transponders[address].reset();
        if (!removed)
            return;
        std::erase(m_transponderOrder, removed);
        renumber();
    }
}

void LCC::renumber()
{
    // Callers hold m_lock. Position i gets number i + 1, which keeps the numbers contiguous after
    // an erase.
    for (size_t i = 0; i < m_transponderOrder.size(); ++i)
        m_transponderOrder[i]->setLccNumber(static_cast<uint8_t>(i + 1));
}

int LCC::getTransponderCount() const
{
    Lock lock(m_lock);
    return static_cast<int>(m_transponderOrder.size());
}

std::shared_ptr<Transponder> LCC::getTransponderByOrder(int registrationNumber) const
{
    Lock lock(m_lock);
    // Numbers are one-based: 1 reads position 0, and 0 or anything above the count gives nullptr.
    if (registrationNumber < 1 || registrationNumber > static_cast<int>(m_transponderOrder.size()))
        return nullptr;
    return m_transponderOrder[static_cast<size_t>(registrationNumber - 1)];
}

std::string LCC::getPathText() const
{
    // The site is reached afresh: this LCC may outlive the site object it was made by.
    const uint8_t cobsAddress = m_inSite ? COBS::getInstance()->getAddress() : 0;
    return toOctal3(cobsAddress) + "/" + std::to_string(m_number) + "/000/000";
}

void LCC::processHDLCMessage(const ByteSequence &message, int linkType, DateTimestamp timestamp)
{
    if (linkType != linkHdlc)
        return;
    const HDLCDecoder decoder(message);
    const uint8_t destination = decoder.getDestinationAddress();
    const CIMessageCode ci = decoder.getCI();
    // A message to the broadcast address is never passed to a transponder, even one registered at
    // that address. A message for an address with no transponder is dropped.
    if (destination != broadcastAddress) {
        // The transponder is entered outside the LCC's lock: a transponder that holds its own lock
        // may look up its neighbours through the LCC, so the LCC's lock is never held around it.
        if (const std::shared_ptr<Transponder> transponder = getTransponder(destination))
            transponder->processHDLCMessage(message, linkType, timestamp);
        return;
    }
    // Broadcasts reach no transponder; the three that every station obeys are shown.
    if (ci == CI_UPDATE_TIME || ci == CI_DIM_SIGNALS || ci == CI_BRIGHT_SIGNALS)
        Signaller::getInstance()->signalTransponderUpdate(broadcastAddress, ci);
}
