#pragma once
#include "comms/codec/ControlField.h"
#include "core/base/ByteSequence.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/DateTimestamp.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COBS;
class SiteData;
class Signaller;
class Transponder;

// One LCC of the site model: the controller at the head of an SDLC link, with the transponders
// behind it by HDLC address. Outside LCC mode the program uses LCC 0 and its transponder 0 only.
//
// Ownership: the LCC shares its transponders with whoever looked one up. clear, removal and
// replacement drop the LCC's references only, so a driver thread that still holds a transponder
// keeps using a live object, and the transponder goes when the last holder lets it go.
//
// Locking: the LCC's lock guards its tables; processHDLCMessage holds it while the transponder
// handles the message (LCC, then transponder, then device).
class LCC {
public:
    static constexpr int transponderCount = 256;
    static constexpr uint8_t broadcastAddress = nmcs2BroadcastAddress;

    LCC(COBS *cobs, uint8_t number);
    virtual ~LCC();

    LCC(const LCC &) = delete;
    LCC &operator=(const LCC &) = delete;

    // Drops every transponder; afterwards no address holds one.
    void clear();
    // Resets transponder 0 (mode entry), or empties the status window's message grid without one.
    void reset();

    // Builds a transponder at the address, replacing any there (the replaced one is only unlinked).
    void addTransponder(uint8_t address, const std::string &name);
    void addTransponder(uint8_t address, const SiteData &siteData);
    // Registers a transponder built beforehand (a loaded configuration), replacing any there.
    void addTransponder(uint8_t address, std::shared_ptr<Transponder> transponder);
    std::shared_ptr<Transponder> getTransponder(uint8_t address) const;
    // Unlinks the transponder at the address; nothing happens for an empty address.
    void removeTransponder(uint8_t address);

    // The registry in the order the transponders were added: numbers 1 to the count.
    int getTransponderCount() const;
    std::shared_ptr<Transponder> getTransponderByOrder(int registrationNumber) const;

    uint8_t getNumber() const { return m_number; }
    // The LCC's electronic address: COBS address in octal, "/", LCC number, "/000/000".
    std::string getPathText() const;

    // An HDLC message seen on the link (link type 3), passed to the transponder it is addressed to.
    void processHDLCMessage(const ByteSequence &message, int linkType, DateTimestamp timestamp);

private:
    void registerTransponder(uint8_t address, std::shared_ptr<Transponder> transponder);
    void renumber();

    mutable CriticalSection m_lock;
    // Registration order; a transponder's registration number is its position + 1, so the numbers
    // always run from 1 to the count.
    std::vector<std::shared_ptr<Transponder>> m_transponderOrder;
    std::array<std::shared_ptr<Transponder>, transponderCount> m_transponders;
    // Made by the site (the COBS) rather than on its own.
    const bool m_inSite;
    const uint8_t m_number;
};
