#pragma once
#include "core/base/Singleton.h"
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ConfigurationManager;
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
    static constexpr int lccSlots = 8;
    static constexpr const char *closingCaption = "\n\nClosing COBS data files: ";
    static constexpr const char *closingStatus = "Closing...";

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

    // Drops every LCC with its transponders; the COBS address stays.
    void close();
    // Resets LCC 0 and its transponder 0 (mode entry, and after a failed site load).
    void reset();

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

    static bool hasSlot(int number) { return number >= 0 && number < lccSlots; }

    // Loading order; an LCC's registration number is its position + 1.
    std::vector<std::shared_ptr<LCC>> m_lccOrder;
    std::array<std::shared_ptr<LCC>, lccSlots> m_lccs;
    std::atomic<uint8_t> m_address{0};
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_lineNumber{0};
    std::string m_progressCaption;
    std::string m_progressStatus;
    std::atomic<int> m_percentage{0};
};
