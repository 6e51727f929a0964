#pragma once
#include "configuration/SiteRegistry.h"
#include "core/base/Singleton.h"
#include "core/catalogue/ConfigurationManager.h"
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CsvParser;
class LCC;
class Signaller;

// The process-wide root of the site model: the LCCs by number, each with its transponders. Every
// link driver, the replayer, the script engine, the HDLC link and the windows reach a transponder
// through getInstance, getLCC and LCC::getTransponder.
//
// Ownership: LCCs are handed out as shared pointers. close, removal and replacement drop the
// registry's references only, so a thread that looked an LCC up keeps a live object until it lets
// it go. LCC numbers 0 to 7 have a slot (every number an electronic address can name); any other
// number is refused.
class COBS : public Singleton<COBS> {
public:
    static constexpr int lccSlots = SiteRegistry::lccSlots;
    static constexpr const char *closingCaption = "\n\nClosing COBS data files: ";
    static constexpr const char *closingStatus = "Closing...";
    static constexpr const char *loadRunningMessage = "another load is running.";
    static constexpr const char *noSiteDataMessage = "no outstation site data file loaded.";

    // Closes the site and deletes the instance (program exit).

    virtual ~COBS();
    COBS(const COBS &) = delete;
    COBS &operator=(const COBS &) = delete;

    // The LCC of that number, or null (also for a number without a slot).
    std::shared_ptr<LCC> getLCC(int number) const;
    // Creates and registers an LCC of that number, replacing one there; false (nothing made) for a
    // number without a slot. The name is not used.
    bool addLCC(int number, const std::string &name);
    // Unlinks the LCC of that number; nothing happens when there is none.
    void removeLCC(int number, const std::string &name);

    // The registry in loading order: numbers 1 to the count.
    int getLCCCount() const;
    std::shared_ptr<LCC> getLCCByOrder(int registrationNumber) const;

    // Drops every LCC with its transponders; the COBS address stays. Refused (false) while a load
    // runs: the loaders hand the GUI its messages, so the operator could ask for it mid-load.
    bool close();
    // Resets LCC 0 and its transponder 0 (mode entry, and after a failed site load).
    void reset();

    // Loads. Each builds into objects of its own and swaps them in whole on success, so a load that
    // fails or is aborted leaves the site as it was, and the drivers keep working on it throughout.
    // Only one load runs at a time: another asked for meanwhile is refused with a message.
    //
    // The tester configuration file: a new transponder 0 of LCC 0 (LCC 0 made when missing).
    bool loadConfiguration(CsvParser &parser, std::string &message, bool ipLayout);
    // The site data files of LCC mode, in this order: the outstation site data file begins a new
    // site, the signal and message device files add its devices, and commitSiteLoad swaps the
    // whole site in. A failing file discards the new site and the sign types it added.
    bool loadSiteDataFile(CsvParser &parser, std::string &message);
    bool loadSignalDeviceFile(CsvParser &parser, std::string &message);
    bool loadMessageDeviceFile(CsvParser &parser, std::string &message);
    bool commitSiteLoad();
    void discardSiteLoad();
    bool isLoading() const { return m_loading.load(); }

    // The COBS group of the electronic addresses of the last site data file read; 0 until then.
    uint8_t getAddress() const { return m_address.load(); }
    void setAddress(uint8_t address) { m_address.store(address); }

    // State that the site data loaders share with the main window, which shows the progress, sets
    // the abort flag when the operator aborts and names the line in its error box.
    void getProgressTexts(std::string &caption, std::string &status) const;
    void setProgressTexts(const std::string &caption, const std::string &status);
    int getProgressPercentage() const { return m_percentage.load(); }
    void setProgressPercentage(int percentage) { m_percentage.store(percentage); }
    bool isAborted() const { return m_abort.load(); }
    void setAborted(bool aborted) { m_abort.store(aborted); }
    int getLineNumber() const { return m_lineNumber.load(); }
    void setLineNumber(int lineNumber) { m_lineNumber.store(lineNumber); }

private:
    friend class Singleton<COBS>;
    COBS();

    // A site being loaded, and the catalogue as it was before, to put back when it fails.
    struct PendingSite {
        SiteRegistry registry;
        ConfigurationManager::Snapshot catalogue;
    };
    // Runs one loader with the load flag held; false with a message when a load already runs.
    template <class Load> bool runLoad(std::string &message, Load load);
    // Drops the pending site and puts the catalogue back as it was before it; the caller holds the
    // load flag.
    void dropPending();
    // The device files go into the pending site; a failure discards it.
    bool loadDeviceFile(CsvParser &parser, std::string &message, bool signalDevices);

    SiteRegistry m_site;
    std::unique_ptr<PendingSite> m_pending;
    std::atomic<bool> m_loading{false};
    std::atomic<uint8_t> m_address{0};
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_lineNumber{0};
    std::string m_progressCaption;
    std::string m_progressStatus;
    std::atomic<int> m_percentage{0};
};
