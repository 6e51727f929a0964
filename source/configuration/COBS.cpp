/*
 * Keeps the process-wide site registry and runs every load of it. One function-static critical
 * section guards the registry and the progress texts. An atomic load flag, taken through runLoad,
 * lets only one loader run at a time. A site load is staged: loadSiteDataFile opens a pending
 * registry with a snapshot of the catalogue, the device file loads fill it, and commitSiteLoad
 * swaps it in under the lock, while a failure or discardSiteLoad puts the snapshot back. Shared
 * pointers to dropped LCCs are moved into locals that die after the lock is released.
 */
#include "configuration/COBS.h"

#include "configuration/DeviceDataFile.h"
#include "configuration/LCC.h"
#include "configuration/SiteDataFile.h"
#include "configuration/Transponder.h"
#include "core/settings/Signaller.h"
#include "core/threads/Lock.h"

namespace {

// Built on first use, so no start-up order can meet it unbuilt.
CriticalSection &cobsLock()
{
    static CriticalSection lock;
    return lock;
}

// Holds the load flag for one load; a second load meanwhile finds it held.
class LoadFlag {
public:
    // m_held is true only when exchange found the flag clear, so this object is the one that set
    // it; a second load gets true back from exchange and holds nothing.
    explicit LoadFlag(std::atomic<bool> &flag) : m_flag(flag), m_held(!flag.exchange(true)) {}
    ~LoadFlag()
    {
        if (m_held)
            m_flag.store(false);
    }
    LoadFlag(const LoadFlag &) = delete;
    LoadFlag &operator=(const LoadFlag &) = delete;
    bool held() const { return m_held; }

private:
    std::atomic<bool> &m_flag;
    const bool m_held;
};

} // namespace

COBS::COBS() {}

// m_loading is cleared before close because close refuses to run while it is set; the pending site
// is reset directly, without putting its catalogue snapshot back.
COBS::~COBS()
{
    m_pending.reset();
    m_loading.store(false);
    close();
}

std::shared_ptr<LCC> COBS::getLCC(int number) const
{
    Lock lock(cobsLock());
    return m_site.getLCC(number);
}

bool COBS::addLCC(int number, const std::string &)
{
    // Declared before the lock, so a replaced LCC that nobody else holds goes after it is released.
    std::shared_ptr<LCC> replaced;
    Lock lock(cobsLock());
    return m_site.addLCC(this, number, replaced);
}

void COBS::removeLCC(int number, const std::string &)
{
    // Declared before the lock for the same reason as in addLCC: locals die in reverse order, so
    // the removed LCC is released after the lock.
    std::shared_ptr<LCC> removed;
    Lock lock(cobsLock());
    removed = m_site.removeLCC(number);
}

int COBS::getLCCCount() const
{
    Lock lock(cobsLock());
    return m_site.getLCCCount();
}

std::shared_ptr<LCC> COBS::getLCCByOrder(int registrationNumber) const
{
    Lock lock(cobsLock());
    return m_site.getLCCByOrder(registrationNumber);
}

bool COBS::close()
{
    if (m_loading.load())
        return false;
    std::vector<std::shared_ptr<LCC>> dropped;
    {
        Lock lock(cobsLock());
        m_progressCaption = closingCaption;
        m_progressStatus = closingStatus;
        m_percentage.store(0);
        m_abort.store(false);
        dropped = m_site.takeAll();
    }
    // LCCs that no thread holds any more go here, with their transponders, outside the COBS lock.
    dropped.clear();
    return true;
}

void COBS::reset()
{
    // getLCC hands back its own reference, so LCC 0 stays alive through reset without the COBS
    // lock being held.
    if (const std::shared_ptr<LCC> lcc = getLCC(0))
        lcc->reset();
}

template <class Load> bool COBS::runLoad(std::string &message, Load load)
{
    const LoadFlag flag(m_loading);
    if (!flag.held()) {
        message = loadRunningMessage;
        return false;
    }
    return load();
}

bool COBS::loadConfiguration(CsvParser &parser, std::string &message, bool ipLayout)
{
    return runLoad(message, [&] {
        // A missing LCC 0 is made beside the site and registered only with a loaded configuration.
        std::shared_ptr<LCC> lcc = getLCC(0);
        const bool newLcc = !lcc;
        if (newLcc)
            lcc = std::make_shared<LCC>(this, 0);
        auto transponder = std::make_shared<Transponder>(0, Transponder::unknownName);
        int lineNumber = 0;
        const bool loaded = transponder->loadConfiguration(parser, message, ipLayout, lineNumber);
        // Stored even on failure, so the error box can name the line where reading stopped.
        m_lineNumber.store(lineNumber);
        if (!loaded)
            return false;
        lcc->addTransponder(0, std::move(transponder));
        if (newLcc) {
            std::shared_ptr<LCC> replaced;
            Lock lock(cobsLock());
            m_site.addLCC(std::move(lcc), replaced);
        }
        return true;
    });
}

bool COBS::loadSiteDataFile(CsvParser &parser, std::string &message)
{
    return runLoad(message, [&] {
        // An earlier pending site that was never committed is dropped first, so its catalogue is
        // put back before the new snapshot is taken; otherwise the new snapshot would keep the
        // sign types that site added.
        dropPending();
        m_pending = std::make_unique<PendingSite>();
        m_pending->catalogue = ConfigurationManager::getInstance()->takeSnapshot();
        m_pending->registry.setAddress(getAddress());
        const bool loaded = SiteDataFile::load(*this, m_pending->registry, parser, message);
        if (!loaded)
            dropPending();
        return loaded;
    });
}

bool COBS::loadDeviceFile(CsvParser &parser, std::string &message, bool signalDevices)
{
    return runLoad(message, [&] {
        if (!m_pending) {
            message = noSiteDataMessage;
            return false;
        }
        const bool loaded = DeviceDataFile::load(*this, m_pending->registry, parser, message, signalDevices);
        if (!loaded)
            dropPending();
        return loaded;
    });
}

bool COBS::loadSignalDeviceFile(CsvParser &parser, std::string &message)
{
    return loadDeviceFile(parser, message, true);
}

bool COBS::loadMessageDeviceFile(CsvParser &parser, std::string &message)
{
    return loadDeviceFile(parser, message, false);
}

bool COBS::commitSiteLoad()
{
    std::string ignored;
    return runLoad(ignored, [&] {
        if (!m_pending)
            return false;
        std::vector<std::shared_ptr<LCC>> dropped;
        {
            Lock lock(cobsLock());
            dropped = m_site.takeAll();
            // After the swap the pending registry holds the emptied old one and goes with
            // m_pending; its catalogue snapshot is not restored, so the sign types the load added
            // stay.
            std::swap(m_site, m_pending->registry);
            m_address.store(m_site.getAddress());
        }
        m_pending.reset();
        // The old site's LCCs go here, or when the last thread that holds one lets it go.
        dropped.clear();
        return true;
    });
}

void COBS::discardSiteLoad()
{
    std::string ignored;
    // Through runLoad, a discard asked for while another load runs does nothing and leaves that
    // load's pending site alone.
    runLoad(ignored, [this] {
        dropPending();
        return true;
    });
}

void COBS::dropPending()
{
    if (!m_pending)
        return;
    ConfigurationManager::getInstance()->restoreSnapshot(m_pending->catalogue);
    m_pending.reset();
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
