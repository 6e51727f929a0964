/*
 * Holds one transponder's view of the outstation: its devices by address and by name, the last
 * message received per device and control code, the broadcast luminance and flasher state, the
 * station faults and status, and the site data it reports. Serial (RS485) and IP messages go first
 * to the device registered for them and then into the message tables. HDLC messages are dispatched
 * by their CI to the fault, station status and per-device result handlers. The handlers take the
 * transponder's lock, which is re-entrant, and call the lookups and each other while holding it.
 * After a store the Signaller is told which address or name and which code changed, and a reset
 * refreshes the installed status view.
 */
#include "configuration/Transponder.h"

#include "comms/codec/ControlField.h"
#include "comms/codec/HDLCDecoder.h"
#include "comms/codec/Rs485Decoder.h"
#include "configuration/ConfigurationFile.h"
#include "configuration/StatusView.h"
#include "core/base/Utilities.h"
#include "core/log/LinkType.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "core/threads/Lock.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicSign.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/DynamicVMSMM.h"
#include "devices/DynamicVMSSET.h"
#include "devices/FaultReport.h"
#include "devices/StaticSign.h"
#include "devices/TwoPartDynamicSign.h"
#include "devices/TwoPartStaticSign.h"
#include "statistics/TPRStatistics.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

constexpr int linkRs485 = ltRS485;
constexpr int linkIp = ltIP;
constexpr int linkHdlc = ltRS232HDLC;
constexpr int udpBroadcast = 1;

// Site data buffers.
constexpr int resultBuffer = 0;
// Indices into m_siteData: getSiteData rebuilds buffer 0 from the header, the address rows and the
// finished blocks, in that order, and the open block (4) is moved into the finished blocks when it
// closes.
constexpr int headerBuffer = 1;
constexpr int addressRowBuffer = 2;
constexpr int finishedBlocksBuffer = 3;
constexpr int openBlockBuffer = 4;

// Station text states.
constexpr int stateNormal = 0;
// The values the station text methods return: 0 for a normal state, 1 for a state that needs
// attention, and 2 for a link the station does not have.
constexpr int stateAttention = 1;
constexpr int stateNoLink = 2;

// Station status flag bits.
constexpr int programCrcCompleted = 0x01;
constexpr int programCrcPassed = 0x02;
constexpr int siteDataCrcCompleted = 0x04;
constexpr int siteDataCrcPassed = 0x08;
// Bits 4 and up of the station flags are the per-link retries-exceeded flags, link n at bit 4 + n,
// so link 2 is tested with 0x40.
constexpr int firstRetriesExceededBit = 4;

// The line hogging fault data that names no link.
constexpr uint8_t noLink = 255;

// The slot of each checked control field in a serial row; noSlot for a code that is never stored.
constexpr uint8_t noSlot = 0xFF;
// Maps each of the 256 control codes to a dense slot, built at compile time: the codes of
// allControlFields get 0, 1, 2 and so on in their listed order, and every other code gets noSlot.
// A serial row therefore needs only one record per checked code.
struct CodeSlots {
    uint8_t slot[256];
    constexpr CodeSlots() : slot()
    {
        for (uint8_t &s : slot)
            s = noSlot;
        uint8_t next = 0;
        for (ControlField field : allControlFields)
            slot[field] = next++;
    }
};
constexpr CodeSlots codeSlots;

// Null when the sign is not a two-part sign; the result is used to reach the EMI and EMS parts'
// names and addresses.
const TwoPartStaticSign *twoPart(const StaticSign *sign)
{
    return dynamic_cast<const TwoPartStaticSign *>(sign);
}

const TwoPartDynamicSign *twoPart(const DynamicSign *sign)
{
    return dynamic_cast<const TwoPartDynamicSign *>(sign);
}

bool isTableAddress(int address)
{
    // The address tables hold addressCount entries, and the add, lookup and remove methods ignore
    // any address outside that range.
    return address >= 0 && address < Transponder::addressCount;
}

bool isBlockCode(int32_t code)
{
    // Codes firstBlockCode to lastBlockCode inclusive are the block sections of the site data;
    // values under any other code are not gathered.
    return code >= Transponder::firstBlockCode && code <= Transponder::lastBlockCode;
}

std::string decimal(int value)
{
    return std::to_string(value);
}

std::string hexText(const char *pattern, int value)
{
    char text[64];
    // Output is cut off at 63 characters; the station patterns used here stay well under that.
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace

// ---- Message --------------------------------------------------------------------------------

Transponder::Message::Message() = default;

// A message of two data bytes, valid from construction; the other form keeps a decoded payload
// instead of the bytes.
Transponder::Message::Message(uint8_t data1, uint8_t data2) : m_data1(data1), m_data2(data2), m_valid(true) {}

Transponder::Message::Message(const std::string &payload) : m_payload(payload), m_valid(true) {}

void Transponder::Message::reset()
{
    m_data1 = 0;
    m_data2 = 0;
    m_payload.clear();
    m_valid = false;
}

Transponder::FaultTable::FaultTable()
{
    // Every noFault entry starts at 1, so an entry that no report has filled reads as no fault.
    std::fill(std::begin(noFault), std::end(noFault), 1);
}

// ---- Construction and lifetime --------------------------------------------------------------

Transponder::Transponder(uint8_t address, const std::string &name)
    : m_address(address), m_name(name), m_created(DateTimestamp::localNow())
{
    // The transponder statistics live from their first use, which is here.
    TPRStatistics::getInstance();
}

// A transponder made from site data alone takes the unknown name and keeps that data as its
// header, which is the first part of what getSiteData returns.
Transponder::Transponder(uint8_t address, const SiteData &siteData) : Transponder(address, unknownName)
{
    m_siteData[headerBuffer] = siteData;
}

Transponder::~Transponder()
{
    clear();
}

void Transponder::clear()
{
    Lock lock(m_lock);
    // Devices are only unregistered here; the ones handed over through adoptDevices stay owned by
    // this transponder.
    m_staticSignsByName.clear();
    m_dynamicSignsByName.clear();
    m_staticSigns.fill(nullptr);
    m_dynamicSigns.fill(nullptr);
    // With the count back at 0, the ordinals start again from 1 for the devices added after a
    // clear.
    m_signCount = 0;
    m_lccNumber = 0;
    m_linkConnected = 0;
    m_linkResponding = 0;
    // The finished blocks and the current block code stay.
    for (int buffer : {resultBuffer, headerBuffer, addressRowBuffer, openBlockBuffer})
        m_siteData[buffer].clear();
    m_valueCount = 0;
}

void Transponder::resetSiteData()
{
    // Clears all five buffers, unlike clear, which keeps the finished blocks. It is called from
    // reset with the lock already held.
    for (SiteData &buffer : m_siteData)
        buffer.clear();
    m_valueCount = 0;
}

void Transponder::resetMessages()
{
    // IP records are dropped whole, but serial rows are kept and only marked invalid with zeroed
    // data, so each record keeps its last receive time.
    m_ipMessages.clear();
    for (const auto &row : m_messages) {
        if (!row)
            continue;
        for (SerialRecord &record : *row) {
            record.data1 = 0;
            record.data2 = 0;
            record.valid = false;
        }
    }
}

void Transponder::reset()
{
    Lock lock(m_lock);
    // The device tables and names are kept: a reset clears only received state, from the luminance
    // and faults to the message tables.
    resetSiteData();
    m_luminance = LuminanceState();
    m_flasherBright = 0;
    m_faultTable = FaultTable();
    m_stationFaults = StationFaults();
    m_stationStatus = StationStatus();
    resetMessages();

    // The view is refreshed while this lock is held, which the StatusView contract allows.
    const std::shared_ptr<StatusView> view = StatusView::getInstance();
    if (view) {
        view->UpdateMessageGrid(this);
        view->ResetDisplay();
    }
    // A device registered both by address and by name is reset once for each registration, and
    // each reset sends the view another update.
    for (DynamicSign *sign : m_dynamicSigns)
        resetSign(sign);
    // A reset device may not change the map, but copy the entries so that it could.
    std::vector<DynamicSign *> byName;
    byName.reserve(m_dynamicSignsByName.size());
    for (const auto &entry : m_dynamicSignsByName)
        byName.push_back(entry.second);
    for (DynamicSign *sign : byName)
        resetSign(sign);
}

void Transponder::resetSign(DynamicSign *sign)
{
    if (sign == nullptr)
        return;
    bool known = true;
    // The first cast that matches chooses the reset. A sign of none of these types is not reset,
    // and the view is given null, which empties its message grid.
    if (auto *emi = dynamic_cast<DynamicEMI *>(sign))
        emi->reset();
    else if (auto *ems = dynamic_cast<DynamicEMS *>(sign))
        ems->reset();
    else if (auto *set = dynamic_cast<DynamicVMSSET *>(sign))
        set->reset();
    else if (auto *mm = dynamic_cast<DynamicVMSMM *>(sign))
        mm->reset();
    else if (auto *cie = dynamic_cast<DynamicVMSCIE *>(sign))
        cie->reset();
    else if (auto *kinded = dynamic_cast<KindedDynamicSign *>(sign))
        kinded->reset();
    else
        known = false;
    if (const std::shared_ptr<StatusView> view = StatusView::getInstance())
        view->UpdateDynamicData(known ? sign : nullptr);
}

void Transponder::adoptDevices(std::unique_ptr<StaticSign> configured, std::unique_ptr<DynamicSign> live)
{
    Lock lock(m_lock);
    // This only takes ownership; registering the devices in the tables is a separate call. Null
    // pointers are skipped.
    if (configured)
        m_ownedStaticSigns.push_back(std::move(configured));
    if (live)
        m_ownedDynamicSigns.push_back(std::move(live));
}

bool Transponder::loadConfiguration(CsvParser &parser, std::string &message, bool ipLayout, int &lineNumber)
{
    return ConfigurationFile::load(*this, parser, message, ipLayout, lineNumber);
}

bool Transponder::saveConfiguration(const std::string &fileName, std::string &message) const
{
    return ConfigurationFile::save(*this, fileName, message);
}

// ---- Registration by address ----------------------------------------------------------------

void Transponder::addStaticSign(StaticSign *sign)
{
    if (sign == nullptr)
        return;
    Lock lock(m_lock);
    const uint8_t address = sign->getAddress();
    if (!isTableAddress(address))
        return;
    // Replacing the configured device at an address also drops the live device there, so the old
    // live device is not left paired with the new configuration.
    if (m_staticSigns[address] != nullptr) {
        removeStaticSign(address);
        if (m_dynamicSigns[address] != nullptr)
            removeDynamicSign(address);
    }
    // The ordinal is the count after the add, so signs added one by one to an empty table get 1,
    // 2, 3. A replacement is first counted down in removeStaticSign, so in a table of three it
    // also gets 3.
    ++m_signCount;
    m_staticSigns[address] = sign;
    sign->setOrdinal(m_signCount);
}

void Transponder::addDynamicSign(DynamicSign *sign)
{
    if (sign == nullptr)
        return;
    Lock lock(m_lock);
    const uint8_t address = sign->getAddress();
    if (!isTableAddress(address))
        return;
    m_dynamicSigns[address] = sign;
    // A live device adds nothing to the count: its ordinal is the count as it stands, which equals
    // its configured device's ordinal when that device was the last one added.
    sign->setOrdinal(m_signCount);
}

void Transponder::addStaticSignAt(StaticSign *sign, uint8_t address)
{
    if (sign == nullptr || !isTableAddress(address))
        return;
    Lock lock(m_lock);
    // Unlike addStaticSign, no ordinal is set here, and the address used is the one given, not the
    // sign's own.
    if (m_staticSigns[address] != nullptr) {
        removeStaticSign(address);
        if (m_dynamicSigns[address] != nullptr)
            removeDynamicSign(address);
    }
    m_staticSigns[address] = sign;
}

void Transponder::addDynamicSignAt(DynamicSign *sign, uint8_t address)
{
    if (sign == nullptr || !isTableAddress(address))
        return;
    Lock lock(m_lock);
    m_dynamicSigns[address] = sign;
}

// ---- Registration by name -------------------------------------------------------------------

void Transponder::addStaticSignByName(StaticSign *sign)
{
    if (sign == nullptr)
        return;
    Lock lock(m_lock);
    const std::string name = sign->getName();
    // Replacing a name first drops the live device of that name and then the configured one, whose
    // removal also clears the names of both parts of a two-part sign.
    if (getStaticSignByName(name) != nullptr) {
        if (getDynamicSignByName(name) != nullptr)
            removeDynamicSignByName(name);
        removeStaticSignByName(name);
    }
    m_staticSignsByName[name] = sign;
}

void Transponder::addStaticSignByEmiName(StaticSign *sign, const std::string &name)
{
    if (sign == nullptr)
        return;
    Lock lock(m_lock);
    if (getStaticSignByName(name) != nullptr) {
        if (getDynamicSignByName(name) != nullptr)
            removeDynamicSignByName(name);
        removeStaticSignByName(name);
    }
    const TwoPartStaticSign *pair = twoPart(sign);
    // Only a two-part sign whose EMI name is the given name is registered. For any other sign,
    // whatever the name held before has still been cleared above.
    if (pair != nullptr && pair->getEmiName() == name)
        m_staticSignsByName[name] = sign;
}

void Transponder::addDynamicSignByName(DynamicSign *sign)
{
    if (sign == nullptr)
        return;
    Lock lock(m_lock);
    // No cleanup here: an existing entry of that name is simply overwritten.
    m_dynamicSignsByName[sign->getName()] = sign;
}

void Transponder::addDynamicSignByEmiName(DynamicSign *sign, const std::string &name)
{
    if (sign == nullptr)
        return;
    Lock lock(m_lock);
    const TwoPartDynamicSign *pair = twoPart(sign);
    if (pair != nullptr && pair->getEmiName() == name)
        m_dynamicSignsByName[name] = sign;
}

// ---- Lookup ---------------------------------------------------------------------------------

StaticSign *Transponder::getStaticSign(uint8_t address) const
{
    if (!isTableAddress(address))
        return nullptr;
    Lock lock(m_lock);
    return m_staticSigns[address];
}

DynamicSign *Transponder::getDynamicSign(uint8_t address) const
{
    if (!isTableAddress(address))
        return nullptr;
    Lock lock(m_lock);
    return m_dynamicSigns[address];
}

StaticSign *Transponder::getStaticSignByName(const std::string &name) const
{
    Lock lock(m_lock);
    const auto found = m_staticSignsByName.find(name);
    // A null entry is a removed name, because removal by name sets entries to null rather than
    // erasing them.
    if (found == m_staticSignsByName.end() || found->second == nullptr)
        return nullptr;
    StaticSign *sign = found->second;
    // The entry is checked against the sign's own names, so a sign whose name changed after
    // registration is not returned under its old key.
    if (sign->getName() == name)
        return sign;
    const TwoPartStaticSign *pair = twoPart(sign);
    if (pair != nullptr && pair->getEmiName() == name)
        return sign;
    return nullptr;
}

DynamicSign *Transponder::getDynamicSignByName(const std::string &name) const
{
    Lock lock(m_lock);
    const auto found = m_dynamicSignsByName.find(name);
    if (found == m_dynamicSignsByName.end() || found->second == nullptr)
        return nullptr;
    DynamicSign *sign = found->second;
    if (sign->getName() == name)
        return sign;
    // The EMI name is read from the sign's configured description through this transponder; the
    // lock is re-entrant.
    const TwoPartDynamicSign *pair = twoPart(sign);
    if (pair != nullptr && pair->getEmiName() == name)
        return sign;
    return nullptr;
}

std::map<std::string, StaticSign *> Transponder::getStaticSignsByName() const
{
    Lock lock(m_lock);
    // Returned as a copy taken under the lock. The pointers in it are not owned by the copy and
    // may include null entries for removed names.
    return m_staticSignsByName;
}

uint8_t Transponder::getSignCount() const
{
    Lock lock(m_lock);
    return m_signCount;
}

// The LCC numbers its transponders while it holds its own lock; the number is atomic so that this
// never takes the transponder's lock inside the LCC's (the other order is taken by a reset that
// refreshes the status view, which looks up transponders through the LCC).
uint8_t Transponder::getLccNumber() const
{
    return m_lccNumber.load();
}

void Transponder::setLccNumber(uint8_t number)
{
    m_lccNumber.store(number);
}

// ---- Removal --------------------------------------------------------------------------------

void Transponder::removeStaticSign(uint8_t address)
{
    if (!isTableAddress(address))
        return;
    Lock lock(m_lock);
    StaticSign *sign = m_staticSigns[address];
    // Nothing there: nothing to count down.
    if (sign == nullptr)
        return;
    if (const TwoPartStaticSign *pair = twoPart(sign)) {
        // Both parts' entries go, but only where they still hold this sign.
        for (int part : {pair->getEmiAddress(), pair->getEmsAddress()})
            if (isTableAddress(part) && m_staticSigns[part] == sign)
                m_staticSigns[part] = nullptr;
    }
    m_staticSigns[address] = nullptr;
    // The count goes down once per sign, even for a two-part sign that held two addresses.
    --m_signCount;
}

void Transponder::removeDynamicSign(uint8_t address)
{
    if (!isTableAddress(address))
        return;
    Lock lock(m_lock);
    DynamicSign *sign = m_dynamicSigns[address];
    if (sign == nullptr)
        return;
    if (twoPart(sign) != nullptr) {
        // An MS3 or MS4 stands at its own and its EMI part's address: clear every entry of it.
        for (DynamicSign *&entry : m_dynamicSigns)
            if (entry == sign)
                entry = nullptr;
        return;
    }
    m_dynamicSigns[address] = nullptr;
}

void Transponder::removeStaticSignByName(const std::string &name)
{
    Lock lock(m_lock);
    // operator[] inserts a null entry for a name it has not seen, so removing an unknown name
    // leaves a null key behind.
    StaticSign *&entry = m_staticSignsByName[name];
    StaticSign *sign = entry;
    if (sign == nullptr)
        return;
    entry = nullptr;
    if (const TwoPartStaticSign *pair = twoPart(sign)) {
        m_staticSignsByName[pair->getEmiName()] = nullptr;
        m_staticSignsByName[pair->getEmsName()] = nullptr;
    }
}

void Transponder::removeDynamicSignByName(const std::string &name)
{
    Lock lock(m_lock);
    DynamicSign *sign = m_dynamicSignsByName[name];
    if (sign == nullptr)
        return;
    m_dynamicSignsByName[name] = nullptr;
    if (const TwoPartDynamicSign *pair = twoPart(sign)) {
        m_dynamicSignsByName[pair->getEmiName()] = nullptr;
        m_dynamicSignsByName[sign->getName()] = nullptr;
        // The EMI name comes from the configured description, which may already have gone from the
        // tables: clear whatever entry still holds the sign, or it would come back with it.
        for (auto &entry : m_dynamicSignsByName)
            if (entry.second == sign)
                entry.second = nullptr;
    }
}

// ---- Pairing and link state -----------------------------------------------------------------

bool Transponder::isDeviceConfigured(uint8_t address) const
{
    Lock lock(m_lock);
    const StaticSign *configured = getStaticSign(address);
    const DynamicSign *live = getDynamicSign(address);
    if (configured == nullptr || live == nullptr)
        return false;
    // A device counts as configured only when both its configured and its live device exist and
    // are of the same known kind.
    const SignKind kind = signKindOf(configured);
    return kind != SignKind::None && kind == signKindOf(live);
}

void Transponder::setLinkConnected(bool connected)
{
    Lock lock(m_lock);
    m_linkConnected = connected ? 1 : 0;
}

bool Transponder::isLinkConnected() const
{
    Lock lock(m_lock);
    return m_linkConnected != 0;
}

void Transponder::setLinkResponding(bool responding)
{
    Lock lock(m_lock);
    m_linkResponding = responding ? 1 : 0;
}

bool Transponder::isLinkResponding() const
{
    Lock lock(m_lock);
    return m_linkResponding != 0;
}

// ---- Serial and IP receive ------------------------------------------------------------------

void Transponder::processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp)
{
    if (linkType != linkRs485 || packet == nullptr)
        return;
    Lock lock(m_lock);
    // The second argument is false on this serial path; the IP path passes true and the sender's
    // name.
    const Rs485Decoder decoder(packet, false);
    const uint8_t address = decoder.getAddress();
    const uint8_t code = static_cast<uint8_t>(decoder.getControlField(true));
    // Broadcasts update the shared flasher and luminance state. Any other address goes to the live
    // device registered there, if there is one. Broadcasts of other codes are only stored.
    if (address == broadcastAddress) {
        if (code == CF_FLASHER_SYNCHRONISATION)
            storeFlasherSync(packet, linkType);
        else if (code == CF_LUMINANCE)
            storeLuminance(packet, linkType);
    } else if (DynamicSign *sign = m_dynamicSigns[address]) {
        sign->processRs485Message(packet, linkType, timestamp);
    }
    // After the device's handler, so a reader woken by its notification finds the new record.
    storeSerial(address, code, decoder.getDataByte1(), decoder.getDataByte2());
}

void Transponder::processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                                   DateTimestamp timestamp)
{
    if (linkType != linkIp || packet == nullptr)
        return;
    Lock lock(m_lock);
    const Rs485Decoder decoder(packet, true, name);
    const uint8_t code = static_cast<uint8_t>(decoder.getControlField(true));
    const uint8_t data1 = decoder.getDataByte1();
    const uint8_t data2 = decoder.getDataByte2();

    // The settings are asked each time: they may change between messages, and the settings object
    // may be made anew (tests do) while this transponder lives.
    const Configuration *settings = Configuration::getInstance();
    // This applies only when the method setting is the UDP value and the sender is the configured
    // multicast address. Otherwise flasher and luminance messages take the switch below, with the
    // same result, and every other code reaches its device.
    if (settings->getIPBroadcastMethod() == udpBroadcast && name == settings->getMulticastAddress()) {
        // From the multicast group only the two broadcasts count.
        if (code == CF_FLASHER_SYNCHRONISATION)
            storeFlasherSyncIp(name, packet, linkType);
        else if (code == CF_LUMINANCE)
            storeLuminanceIp(name, packet, linkType);
        else
            return;
        storeIp(name, code, Message(data1, data2));
        return;
    }

    switch (code) {
    case CF_FLASHER_SYNCHRONISATION:
        storeFlasherSyncIp(name, packet, linkType);
        storeIp(name, code, Message(data1, data2));
        return;
    case CF_LUMINANCE:
        storeLuminanceIp(name, packet, linkType);
        storeIp(name, code, Message(data1, data2));
        return;
    default:
        break;
    }
    // Any other code goes to the live device registered under the sender's name, then into the IP
    // table.
    if (DynamicSign *sign = getDynamicSignByName(name))
        sign->processIpMessage(name, packet, linkType, timestamp);
    // These three codes are stored with the decoded payload instead of the two data bytes;
    // getIpMessagePayload reads it back.
    if (code == CF_ACKNOWLEDGEMENT || code == CF_TEST_RESULT || code == CF_MULTI_MESSAGE_COMPLETE)
        storeIp(name, code, Message(decoder.getPayload()));
    else
        storeIp(name, code, Message(data1, data2));
}

void Transponder::storeFlasherSync(const DataPacket *packet, int linkType)
{
    if (linkType != linkRs485 || packet == nullptr)
        return;
    Lock lock(m_lock);
    const Rs485Decoder decoder(packet, false);
    int bright = 0;
    // A packet the decoder refuses leaves the old state as it was, but the update is still
    // signalled.
    if (decoder.getFlasherSynchronisation(bright))
        m_flasherBright = bright;
    Signaller::getInstance()->signalDeviceUpdate(broadcastAddress, CF_FLASHER_SYNCHRONISATION);
}

void Transponder::storeLuminance(const DataPacket *packet, int linkType)
{
    if (linkType != linkRs485 || packet == nullptr)
        return;
    Lock lock(m_lock);
    const Rs485Decoder decoder(packet, false);
    bool valid = false;
    int bright = 0;
    uint8_t level = 0;
    // valid is kept as 0 or 1 beside the brightness and level, and getLuminanceText shows N/A
    // while it is 0.
    if (decoder.getLuminance(valid, bright, level))
        m_luminance = LuminanceState{static_cast<uint8_t>(valid ? 1 : 0), bright, level};
    Signaller::getInstance()->signalDeviceUpdate(broadcastAddress, CF_LUMINANCE);
}

void Transponder::storeFlasherSyncIp(const std::string &name, const DataPacket *packet, int linkType)
{
    if (linkType != linkIp || packet == nullptr)
        return;
    Lock lock(m_lock);
    const Rs485Decoder decoder(packet, true, name);
    int bright = 0;
    if (decoder.getFlasherSynchronisation(bright))
        m_flasherBright = bright;
    Signaller::getInstance()->signalIpDeviceUpdate(name, CF_FLASHER_SYNCHRONISATION);
}

void Transponder::storeLuminanceIp(const std::string &name, const DataPacket *packet, int linkType)
{
    if (linkType != linkIp || packet == nullptr)
        return;
    Lock lock(m_lock);
    const Rs485Decoder decoder(packet, true, name);
    bool valid = false;
    int bright = 0;
    uint8_t level = 0;
    if (decoder.getLuminance(valid, bright, level))
        m_luminance = LuminanceState{static_cast<uint8_t>(valid ? 1 : 0), bright, level};
    Signaller::getInstance()->signalIpDeviceUpdate(name, CF_LUMINANCE);
}

std::string Transponder::getFlasherSyncText() const
{
    Lock lock(m_lock);
    return m_flasherBright != 0 ? "BRIGHT" : "DIM";
}

std::string Transponder::getLuminanceText() const
{
    Lock lock(m_lock);
    if (m_luminance.valid == 0)
        return "N/A";
    return m_luminance.bright != 0 ? "BRIGHT" : "DIM";
}

std::string Transponder::getLuminanceLevelText() const
{
    Lock lock(m_lock);
    return m_luminance.level == 255 ? "N/A" : toHex2(m_luminance.level);
}

std::string Transponder::getIpFlasherSyncText(const std::string &name) const
{
    Lock lock(m_lock);
    const Message *record = findIpMessage(name, CF_FLASHER_SYNCHRONISATION);
    if (record == nullptr || !record->m_valid)
        return "N/A";
    // The stored bytes are rebuilt into a three-byte packet, control code first, so the same
    // decoder that read the live message decodes the record again.
    const uint8_t bytes[] = {CF_FLASHER_SYNCHRONISATION, record->m_data1, record->m_data2};
    const DataPacket packet(bytes, 3);
    int bright = 0;
    // If the decoder refuses the record, bright stays 0 and the text is DIM.
    Rs485Decoder(&packet, true, name).getFlasherSynchronisation(bright);
    return bright != 0 ? "BRIGHT" : "DIM";
}

bool Transponder::decodeIpLuminance(const std::string &name, bool &valid, int &bright, uint8_t &level) const
{
    // Called with the lock already held by the two text methods below.
    const Message *record = findIpMessage(name, CF_LUMINANCE);
    if (record == nullptr || !record->m_valid)
        return false;
    const uint8_t bytes[] = {CF_LUMINANCE, record->m_data1, record->m_data2};
    const DataPacket packet(bytes, 3);
    Rs485Decoder(&packet, true, name).getLuminance(valid, bright, level);
    return true;
}

std::string Transponder::getIpLuminanceText(const std::string &name) const
{
    Lock lock(m_lock);
    bool valid = false;
    int bright = 0;
    uint8_t level = 255;
    if (!decodeIpLuminance(name, valid, bright, level))
        return "UNKNOWN";
    // No record, or an invalid one, gives UNKNOWN; a record whose luminance flag is clear gives
    // N/A.
    if (!valid)
        return "N/A";
    return bright != 0 ? "BRIGHT" : "DIM";
}

std::string Transponder::getIpLuminanceLevelText(const std::string &name) const
{
    Lock lock(m_lock);
    bool valid = false;
    int bright = 0;
    uint8_t level = 255;
    if (!decodeIpLuminance(name, valid, bright, level))
        return "UNKNOWN";
    return level == 255 ? "N/A" : toHex2(level);
}

// ---- Message tables -------------------------------------------------------------------------

void Transponder::storeSerial(uint8_t address, uint8_t code, uint8_t data1, uint8_t data2)
{
    static_assert(std::size(allControlFields) == storedCodeCount);
    // A row is made on the first message for its address, so an address that never sends has no
    // row.
    std::unique_ptr<SerialRow> &row = m_messages[address];
    if (!row) {
        row = std::make_unique<SerialRow>();
        // Entries of the row that never receive a message keep the time the transponder was made.
        for (SerialRecord &record : *row)
            record.time = m_created;
    }
    const uint8_t slot = codeSlots.slot[code];
    // A code outside allControlFields is dropped here, though the row for its address has still
    // been created.
    if (slot != noSlot)
        (*row)[slot] = SerialRecord{DateTimestamp::localNow(), data1, data2, true};
}

void Transponder::storeIp(const std::string &name, uint8_t code, Message message)
{
    // The lookup uses a pair with a string_view, so no string is built to find an existing key;
    // only a new key copies the name into IpKey. A newer message replaces the older one for the
    // same name and code.
    const auto found = m_ipMessages.find(std::pair<uint8_t, std::string_view>(code, name));
    if (found != m_ipMessages.end())
        found->second = std::move(message);
    else
        m_ipMessages.emplace(IpKey(code, name), std::move(message));
}

const Transponder::SerialRecord *Transponder::findSerial(uint8_t address, uint8_t code) const
{
    const std::unique_ptr<SerialRow> &row = m_messages[address];
    const uint8_t slot = codeSlots.slot[code];
    // Null when the address has no row yet or the code has no slot. Callers hold the lock.
    return row && slot != noSlot ? &(*row)[slot] : nullptr;
}

const Transponder::Message *Transponder::findIpMessage(const std::string &name, uint8_t code) const
{
    const auto found = m_ipMessages.find(std::pair<uint8_t, std::string_view>(code, name));
    return found != m_ipMessages.end() ? &found->second : nullptr;
}

void Transponder::isMessageValid(uint8_t address, uint8_t code, bool &valid) const
{
    Lock lock(m_lock);
    const SerialRecord *record = findSerial(address, code);
    valid = record != nullptr && record->valid;
}

void Transponder::getMessageData1(uint8_t address, uint8_t code, uint8_t &data) const
{
    Lock lock(m_lock);
    const SerialRecord *record = findSerial(address, code);
    // A missing record reads as 0. A record cleared by resetMessages also reads 0 but keeps its
    // time.
    data = record != nullptr ? record->data1 : 0;
}

void Transponder::getMessageData2(uint8_t address, uint8_t code, uint8_t &data) const
{
    Lock lock(m_lock);
    const SerialRecord *record = findSerial(address, code);
    data = record != nullptr ? record->data2 : 0;
}

void Transponder::getMessageTime(uint8_t address, uint8_t code, DateTimestamp &time) const
{
    Lock lock(m_lock);
    const SerialRecord *record = findSerial(address, code);
    // With no record, the transponder's creation time is given, which is also the time held by the
    // unfilled entries of a row.
    time = DateTimestamp(record != nullptr ? record->time : m_created);
}

void Transponder::isIpMessageValid(const std::string &name, uint8_t code, bool &valid) const
{
    Lock lock(m_lock);
    const Message *record = findIpMessage(name, code);
    valid = record != nullptr && record->m_valid;
}

void Transponder::getIpMessageData1(const std::string &name, uint8_t code, uint8_t &data) const
{
    Lock lock(m_lock);
    const Message *record = findIpMessage(name, code);
    data = record != nullptr ? record->m_data1 : 0;
}

void Transponder::getIpMessageData2(const std::string &name, uint8_t code, uint8_t &data) const
{
    Lock lock(m_lock);
    const Message *record = findIpMessage(name, code);
    data = record != nullptr ? record->m_data2 : 0;
}

void Transponder::getIpMessagePayload(const std::string &name, uint8_t code, std::string &payload) const
{
    Lock lock(m_lock);
    const Message *record = findIpMessage(name, code);
    payload = record != nullptr ? record->m_payload : std::string();
}

void Transponder::getIpMessageTime(const std::string &name, uint8_t code, DateTimestamp &time) const
{
    Lock lock(m_lock);
    const Message *record = findIpMessage(name, code);
    // A name without a record reads as a message made now.
    time = record != nullptr ? record->m_time : DateTimestamp();
}

std::size_t Transponder::ipMessageCount() const
{
    Lock lock(m_lock);
    return m_ipMessages.size();
}

// ---- HDLC receive ---------------------------------------------------------------------------

void Transponder::processHDLCMessage(const ByteSequence &message, int linkType, DateTimestamp)
{
    if (linkType != linkHdlc)
        return;
    Lock lock(m_lock);
    const HDLCDecoder decoder(message);
    // The time update and dim/bright commands change nothing here and are only signalled. Each
    // other listed CI goes to its handler, which signals by itself. Any other CI is ignored
    // without a signal.
    switch (decoder.getCI()) {
    case CI_UPDATE_TIME:
    case CI_DIM_SIGNALS:
    case CI_BRIGHT_SIGNALS:
        Signaller::getInstance()->signalTransponderUpdate(decoder.getDestinationAddress(), decoder.getCI());
        break;
    case CI_FAULT_REPORT:
        processFaultReports(message, linkType);
        break;
    case CI_STATION_STATUS_DATA:
        processStationStatus(message, linkType);
        break;
    case CI_DEVICE_SOFTWARE_REPLY:
        processDeviceSoftwareReply(message, linkType);
        break;
    case CI_TEST_RESULTS:
        processTestResults(message, linkType);
        break;
    case CI_DEVICE_STATUS_DATA:
        processDeviceStatusData(message, linkType);
        break;
    default:
        break;
    }
}

void Transponder::processFaultReports(const ByteSequence &message, int linkType)
{
    if (linkType != linkHdlc)
        return;
    Lock lock(m_lock);
    const HDLCDecoder decoder(message);
    FaultTable &table = m_faultTable;
    // The decoder is handed the table's own arrays and its old count, so what it writes lands
    // directly in m_faultTable.
    int count = table.count;
    const bool decoded = decoder.getFaultReport(count, table.deviceType, table.deviceAddress, table.faultType,
                                                table.faultData, table.noFault);
    table.count = count;
    // A refused report keeps the table, but its old entries are not handed out a second time.
    if (decoded) {
        // The count is clamped before indexing, so a count of -1 walks no entries and one above
        // maxFaultEntries stops at that limit.
        const int entries = std::clamp(table.count, 0, maxFaultEntries);
        for (int i = 0; i < entries; ++i) {
            const FaultReport report(
                static_cast<uint8_t>(table.deviceType[i]), static_cast<uint8_t>(table.deviceAddress[i]),
                static_cast<uint8_t>(table.faultType[i]), static_cast<uint8_t>(table.faultData[i]),
                static_cast<uint8_t>(table.noFault[i]));
            const uint8_t address = static_cast<uint8_t>(table.deviceAddress[i]);
            // Signal faults go to the live EMI at the address and message sign faults to the live
            // EMS; a device of another type at that address is skipped. Every other device type is
            // treated as a station fault.
            if (table.deviceType[i] == FaultReport::DEVICE_TYPE_SIGNAL) {
                if (auto *emi = dynamic_cast<DynamicEMI *>(getDynamicSign(address)))
                    emi->processFaultReport(report);
            } else if (table.deviceType[i] == FaultReport::DEVICE_TYPE_MESSAGE_SIGN) {
                if (auto *ems = dynamic_cast<DynamicEMS *>(getDynamicSign(address)))
                    ems->processFaultReport(report);
            } else {
                applyStationFault(report);
            }
        }
    }
    // The update is signalled whether or not the report decoded.
    Signaller::getInstance()->signalTransponderUpdate(decoder.getDestinationAddress(), decoder.getCI());
}

void Transponder::applyStationFault(const FaultReport &report)
{
    Lock lock(m_lock);
    // 1 for a fault present and 0 for one cleared; this is what the station fault fields store.
    const uint8_t value = report.isFault() ? 1 : 0;
    int counter = -1;
    switch (report.getFaultType()) {
    case FaultReport::UNOBTAINABLE:
        // Unobtainable has no station field of its own and is only counted.
        counter = TPRStatistics::Unobtainable;
        break;
    case FaultReport::MAINS_FAILED:
        m_stationFaults.mains = value;
        counter = TPRStatistics::MainsFailed;
        break;
    case FaultReport::BATTERY_CHARGER_FAULT:
        m_stationFaults.batteryCharger = value;
        counter = TPRStatistics::BatteryChargerFault;
        break;
    case FaultReport::FAN_FAILURE:
        m_stationFaults.fan = value;
        counter = TPRStatistics::FanFailure;
        break;
    case FaultReport::LINE_HOGGING:
        // The fault data names the link. noLink changes nothing and counts nothing.
        if (report.getFaultData() == noLink)
            return;
        m_stationFaults.lineHogging[report.getFaultData()] = value;
        counter = TPRStatistics::LineHogging;
        break;
    case FaultReport::HEATER_FAILED:
        m_stationFaults.heater = value;
        counter = TPRStatistics::HeaterFailed;
        break;
    default:
        // Any other fault type is neither stored nor counted.
        return;
    }
    // The transponder statistics count each fault the station reports as present.
    if (value != 0 && counter >= 0)
        TPRStatistics::getInstance()->increment(m_address, counter);
}

void Transponder::processStationStatus(const ByteSequence &message, int linkType)
{
    if (linkType != linkHdlc)
        return;
    Lock lock(m_lock);
    const HDLCDecoder decoder(message);
    StationStatus &status = m_stationStatus;
    // The reserved field and the second flag byte are read into locals and not kept.
    int reserved = 0;
    int flagsB = 0;
    // The decoder writes in message order and stops where it refuses, so the fields before that
    // point take the new values and the rest keep theirs.
    decoder.getStationStatus(status.siteDataCrc, status.flags, reserved, flagsB, status.pollTransmit[0],
                             status.retries[0], status.pollTransmit[1], status.retries[1],
                             status.pollTransmit[2], status.retries[2], status.pollTransmit[3],
                             status.retries[3], status.softwareModification, status.storesType,
                             status.engineerCode);
    // Signalled even when the decoder refused part of the message.
    Signaller::getInstance()->signalTransponderUpdate(decoder.getDestinationAddress(), decoder.getCI());
}

namespace {

using EntryDecoder = bool (HDLCDecoder::*)(int &, int[], int[], int[]) const;
using EntryHandler = void (DynamicSign::*)(uint8_t, uint8_t);

} // namespace

// The shape shared by the three per-device result messages.
static void applyDeviceEntries(const Transponder &transponder, const HDLCDecoder &decoder,
                               EntryDecoder decode, EntryHandler handle)
{
    // Each entry names a device address and two bytes for that device's setter; the three messages
    // differ only in the decoder and the setter they use.
    int addresses[HDLCDecoder::maxEntries] = {};
    int first[HDLCDecoder::maxEntries] = {};
    int second[HDLCDecoder::maxEntries] = {};
    int count = 0;
    // A refused message changes no device.
    if (!(decoder.*decode)(count, addresses, first, second))
        return;
    count = std::clamp(count, 0, HDLCDecoder::maxEntries);
    for (int i = 0; i < count; ++i) {
        // Addresses with no live device are skipped, and getDynamicSign also drops addresses
        // outside the table.
        if (DynamicSign *sign = transponder.getDynamicSign(static_cast<uint8_t>(addresses[i])))
            (sign->*handle)(static_cast<uint8_t>(first[i]), static_cast<uint8_t>(second[i]));
    }
}

void Transponder::processDeviceSoftwareReply(const ByteSequence &message, int linkType)
{
    if (linkType != linkHdlc)
        return;
    Lock lock(m_lock);
    const HDLCDecoder decoder(message);
    applyDeviceEntries(*this, decoder, &HDLCDecoder::getDeviceSoftwareReply,
                       &DynamicSign::setDeviceModification);
    Signaller::getInstance()->signalTransponderUpdate(decoder.getDestinationAddress(), decoder.getCI());
}

void Transponder::processDeviceStatusData(const ByteSequence &message, int linkType)
{
    if (linkType != linkHdlc)
        return;
    Lock lock(m_lock);
    const HDLCDecoder decoder(message);
    applyDeviceEntries(*this, decoder, &HDLCDecoder::getDeviceStatusData, &DynamicSign::setSetResult);
    Signaller::getInstance()->signalTransponderUpdate(decoder.getDestinationAddress(), decoder.getCI());
}

void Transponder::processTestResults(const ByteSequence &message, int linkType)
{
    if (linkType != linkHdlc)
        return;
    Lock lock(m_lock);
    const HDLCDecoder decoder(message);
    applyDeviceEntries(*this, decoder, &HDLCDecoder::getTestResults, &DynamicSign::setTestResult);
    Signaller::getInstance()->signalTransponderUpdate(decoder.getDestinationAddress(), decoder.getCI());
}

// ---- Station texts --------------------------------------------------------------------------

namespace {

// A station value shown as a hexadecimal number: always a normal state.
int hexValueText(const char *pattern, int value, std::string &text)
{
    text = hexText(pattern, value);
    return stateNormal;
}

bool hasFlag(int flags, int mask)
{
    return (flags & mask) != 0;
}

bool isStationLink(int link)
{
    return link >= 0 && link < Transponder::stationLinks;
}

std::string linkLabel(int link, const char *what)
{
    return "Link " + decimal(link) + what;
}

// One of the station's per-link counts; a link the station does not have shows 0.
int linkCountText(int link, const char *what, const int (&counts)[Transponder::stationLinks],
                  std::string &text)
{
    const bool known = isStationLink(link);
    // For link 1 with " Retries: " and a count of 5, this gives "Link 1 Retries: 5".
    text = linkLabel(link, what) + decimal(known ? counts[link] : 0);
    return known ? stateNormal : stateNoLink;
}

} // namespace

int Transponder::yesNoText(const char *label, bool yes, std::string &text)
{
    // Yes is the normal state, so a flag that ought to be set reads as needing attention while it
    // is clear.
    text = std::string(label) + (yes ? "Yes" : "No");
    return yes ? stateNormal : stateAttention;
}

int Transponder::failedOkText(const char *label, bool failed, std::string &text)
{
    // The reverse of yesNoText: Failed needs attention and OK is normal.
    text = std::string(label) + (failed ? "Failed" : "OK");
    return failed ? stateAttention : stateNormal;
}

int Transponder::getMainsText(std::string &text) const
{
    Lock lock(m_lock);
    return failedOkText("Mains: ", m_stationFaults.mains != 0, text);
}

int Transponder::getBatteryChargerText(std::string &text) const
{
    Lock lock(m_lock);
    return failedOkText("Battery Charger: ", m_stationFaults.batteryCharger != 0, text);
}

int Transponder::getFanText(std::string &text) const
{
    Lock lock(m_lock);
    return failedOkText("Fan: ", m_stationFaults.fan != 0, text);
}

int Transponder::getHeaterText(std::string &text) const
{
    Lock lock(m_lock);
    return failedOkText("Heater: ", m_stationFaults.heater != 0, text);
}

int Transponder::getLineHoggingText(std::string &text) const
{
    Lock lock(m_lock);
    // Links are checked from the highest down, so when links 0 and 2 are both hogging, the text
    // names link 2 only.
    for (int link = lineHoggingLinks - 1; link >= 0; --link) {
        if (m_stationFaults.lineHogging[link] != 0) {
            text = "Line Hogging: Link " + decimal(link);
            return stateAttention;
        }
    }
    text = "Line Hogging: No";
    return stateNormal;
}

int Transponder::getProgramCrcCompletedText(std::string &text) const
{
    Lock lock(m_lock);
    return yesNoText("Program CRC Completed in last 60 seconds: ",
                     hasFlag(m_stationStatus.flags, programCrcCompleted), text);
}

int Transponder::getProgramCrcPassedText(std::string &text) const
{
    Lock lock(m_lock);
    return yesNoText("Program CRC Passed: ", hasFlag(m_stationStatus.flags, programCrcPassed), text);
}

int Transponder::getSiteDataCrcText(std::string &text) const
{
    Lock lock(m_lock);
    // %04XH prints at least four upper-case hex digits followed by H, so 4660 shows as "Outstation
    // Site Data CRC: 1234H".
    return hexValueText("Outstation Site Data CRC: %04XH", m_stationStatus.siteDataCrc, text);
}

int Transponder::getSiteDataCrcCompletedText(std::string &text) const
{
    Lock lock(m_lock);
    return yesNoText("Outstation Site Data CRC Completed in last 60 seconds: ",
                     hasFlag(m_stationStatus.flags, siteDataCrcCompleted), text);
}

int Transponder::getSiteDataCrcPassedText(std::string &text) const
{
    Lock lock(m_lock);
    return yesNoText("Outstation Site Data CRC Passed: ", hasFlag(m_stationStatus.flags, siteDataCrcPassed),
                     text);
}

int Transponder::getLinkRetriesExceededText(int link, std::string &text) const
{
    Lock lock(m_lock);
    const std::string label = linkLabel(link, " Retries Exceeded: ");
    // A link outside the station's range reads No but returns the no-link state.
    if (!isStationLink(link)) {
        text = label + "No";
        return stateNoLink;
    }
    // Link n's flag is bit 4 + n: link 0 tests 0x10 and link 3 tests 0x80.
    const bool exceeded = hasFlag(m_stationStatus.flags, 1 << (firstRetriesExceededBit + link));
    text = label + (exceeded ? "Yes" : "No");
    return exceeded ? stateAttention : stateNormal;
}

int Transponder::getLinkPollTransmitText(int link, std::string &text) const
{
    Lock lock(m_lock);
    return linkCountText(link, " Poll Transmit: ", m_stationStatus.pollTransmit, text);
}

int Transponder::getLinkRetriesText(int link, std::string &text) const
{
    Lock lock(m_lock);
    return linkCountText(link, " Retries: ", m_stationStatus.retries, text);
}

int Transponder::getSoftwareModificationText(std::string &text) const
{
    Lock lock(m_lock);
    return hexValueText("Software Modification Number: %02XH", m_stationStatus.softwareModification, text);
}

int Transponder::getStoresTypeText(std::string &text) const
{
    Lock lock(m_lock);
    return hexValueText("Stores Type Number: %02XH", m_stationStatus.storesType, text);
}

int Transponder::getEngineerCodeText(std::string &text) const
{
    Lock lock(m_lock);
    return hexValueText("Engineer Code: %04XH", m_stationStatus.engineerCode, text);
}

// ---- Site data ------------------------------------------------------------------------------

void Transponder::setSiteDataWord(int32_t index, int32_t value)
{
    Lock lock(m_lock);
    // Address row words are placed by index, unlike block values, which are appended.
    m_siteData[addressRowBuffer].setAt(index, value);
}

void Transponder::closeOpenBlock()
{
    // A finished block is laid out as its code, its value count and then its values, so values 7
    // and 9 under code C append C, 2, 7, 9. Called with the lock held.
    SiteData &finished = m_siteData[finishedBlocksBuffer];
    finished.push(m_blockCode);
    finished.push(m_valueCount);
    finished.append(m_siteData[openBlockBuffer]);
    m_siteData[openBlockBuffer].clear();
    m_valueCount = 0;
}

void Transponder::addBlockMessageValue(int32_t value, int32_t code)
{
    Lock lock(m_lock);
    // A code outside the block range discards every block gathered so far but leaves m_blockCode
    // as it was.
    if (!isBlockCode(code)) {
        m_siteData[finishedBlocksBuffer].clear();
        m_siteData[openBlockBuffer].clear();
        m_valueCount = 0;
        return;
    }
    // A change of code closes the block being gathered, while values of the same code keep going
    // into the open block. Codes A, A, B therefore give a finished A block of two values and an
    // open B block of one.
    if (code != m_blockCode && isBlockCode(m_blockCode))
        closeOpenBlock();
    m_blockCode = code;
    m_siteData[openBlockBuffer].push(value);
    ++m_valueCount;
}

void Transponder::getSiteData(std::span<int32_t> words, int &count)
{
    Lock lock(m_lock);
    SiteData &result = m_siteData[resultBuffer];
    // The result buffer is rebuilt on each call from the header, the address rows and then the
    // finished blocks.
    result = m_siteData[headerBuffer];
    result.append(m_siteData[addressRowBuffer]);
    // Blocks are appended only once a block code has been seen. An open block with values is
    // closed first, so a later value of the same code starts a new block of that code instead of
    // extending this one.
    if (isBlockCode(m_blockCode)) {
        if (m_valueCount != 0)
            closeOpenBlock();
        result.append(m_siteData[finishedBlocksBuffer]);
    }
    count = result.length();
    // At most the smaller of the span's size and SiteData::capacity words are copied, while count
    // reports the full length, so a caller can tell when its span was too short.
    const int32_t room =
        static_cast<int32_t>(std::min<size_t>(words.size(), static_cast<size_t>(SiteData::capacity)));
    for (int32_t i = 0; i < std::min(count, room); ++i)
        words[static_cast<size_t>(i)] = result.at(i);
}
