/*
 * Drives the EMI part of the MS3 and MS4 Int signs on top of the base's EMS handling. Construction
 * and reset find the sign's configured description and build the indicator's aspect tables from
 * its EMI mnemonic. Each process method first keeps only frames of its own link kind. Sets go
 * straight to the indicator, while status replies, Tests and test results go through routeToPart
 * with the indicator's handler. The handlers feed the IntelligentIndicatorModel under the device
 * lock, move the base's m_setPending flag that the model reads as expired, and count failures in
 * the base's statistics under the frame's address.
 */
#include "devices/IntegratedTwoPartSign.h"

#include "devices/DynamicMS3Int.h"
#include "devices/DynamicMS4Int.h"
#include "devices/StaticMS3Int.h"
#include "devices/StaticMS4Int.h"
#include "statistics/MSCounters.h"

// The indicator's counters in the one table of the MS3 and MS4 signs.
template <class Base, class Configured, class Leaf>
const IntelligentIndicatorModel::Counters IntegratedTwoPartSign<Base, Configured, Leaf>::counters = {
    MSCounters::SetFailure,
    MSCounters::Faulty,
    MSCounters::RedLanFailureIntelligent,
    MSCounters::AmbLanFailureIntelligent,
    MSCounters::FlasherSyncFailures,
    MSCounters::HeaterFailures,
    MSCounters::REENDNotTimedOutToOFF,
    MSCounters::AspectNotAsSet,
    MSCounters::AspectTestFailures,
};

template <class Base, class Configured, class Leaf>
IntegratedTwoPartSign<Base, Configured, Leaf>::IntegratedTwoPartSign(SignHost *transponder, uint8_t address)
    : Base(transponder, address)
{
    // With no configured sign of this kind, buildAspectTables returns early, and the tables and
    // m_emiType stay as they were.
    buildAspectTables(findOwnConfigured());
}

template <class Base, class Configured, class Leaf>
IntegratedTwoPartSign<Base, Configured, Leaf>::IntegratedTwoPartSign(SignHost *transponder,
                                                                     const std::string &name, bool connected)
    : Base(transponder, name, connected)
{
    buildAspectTables(findOwnConfigured());
}

template <class Base, class Configured, class Leaf>
IntegratedTwoPartSign<Base, Configured, Leaf>::~IntegratedTwoPartSign() = default;

template <class Base, class Configured, class Leaf>
const Configured *IntegratedTwoPartSign<Base, Configured, Leaf>::findOwnConfigured() const
{
    // The predicate accepts only a Configured sign, so the outer cast just gives the found sign
    // its type, or null when none is found.
    return dynamic_cast<const Configured *>(this->findStaticSign(
        [](const StaticSign *sign) { return dynamic_cast<const Configured *>(sign) != nullptr; }));
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::buildAspectTables(const Configured *configured)
{
    // The lock is held even on the early return and across buildTables, since the model takes no
    // lock of its own.
    Lock lock(this->m_lock);
    if (configured == nullptr)
        return;
    // The indicator's type is the EMI part's mnemonic, "EMI94xx", which the catalogue must know.
    this->m_emiType = configured->getEmiMnemonic();
    // buildTables does nothing for a mnemonic the catalogue does not know, so an unknown EMI type
    // leaves the tables as they were.
    m_indicator.buildTables(this->m_emiType);
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::reset()
{
    // Both lookups run before the lock is taken; only the state changes happen under it.
    const Configured *configured = findOwnConfigured();
    const auto base = this->lookUpForReset();
    Lock lock(this->m_lock);
    // State comes first, then tables: buildTables sets the catalogue SACs' results back to none
    // but leaves other SACs' results, and resetState touches neither timer, which is why those
    // stay.
    m_indicator.resetState();
    buildAspectTables(configured);
    this->resetBase(base);
}

// ---- Messages -------------------------------------------------------------------------------------

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::processSetCommand(const DataPacket *packet, int linkType,
                                                                      DateTimestamp)
{
    // Only serial frames are taken here, and only IP frames in the IP twin; Sets skip routeToPart
    // because every acknowledged Set is the indicator's.
    if (linkType == ltRS485)
        indicatorSet(packet, false);
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::processIpSetCommand(const std::string &,
                                                                        const DataPacket *packet,
                                                                        int linkType, DateTimestamp)
{
    if (linkType == ltIP)
        indicatorSet(packet, true);
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::processStatusReply(const DataPacket *packet, int linkType,
                                                                       DateTimestamp)
{
    // routeToPart gets the status reply code and the link kind, and is handed the indicator's
    // handler as a lambda over the decoded frame.
    if (linkType == ltRS485)
        this->routeToPart(packet, CF_STATUS_REPLY, false,
                          [this](const Rs485Decoder &decoder) { indicatorStatusReply(decoder, false); });
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::processIpStatusReply(const std::string &,
                                                                         const DataPacket *packet,
                                                                         int linkType, DateTimestamp)
{
    if (linkType == ltIP)
        this->routeToPart(packet, CF_STATUS_REPLY, true,
                          [this](const Rs485Decoder &decoder) { indicatorStatusReply(decoder, true); });
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::processTestCommand(const DataPacket *packet, int linkType,
                                                                       DateTimestamp)
{
    if (linkType == ltRS485)
        this->routeToPart(packet, CF_TEST, false,
                          [this](const Rs485Decoder &decoder) { indicatorTestCommand(decoder); });
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::processIpTestCommand(const std::string &,
                                                                         const DataPacket *packet,
                                                                         int linkType, DateTimestamp)
{
    if (linkType == ltIP)
        this->routeToPart(packet, CF_TEST, true,
                          [this](const Rs485Decoder &decoder) { indicatorTestCommand(decoder); });
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::processTestResult(const DataPacket *packet, int linkType,
                                                                      DateTimestamp)
{
    if (linkType == ltRS485)
        this->routeToPart(packet, CF_TEST_RESULT, false,
                          [this](const Rs485Decoder &decoder) { indicatorTestResult(decoder, false); });
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::processIpTestResult(const std::string &,
                                                                        const DataPacket *packet,
                                                                        int linkType, DateTimestamp)
{
    if (linkType == ltIP)
        this->routeToPart(packet, CF_TEST_RESULT, true,
                          [this](const Rs485Decoder &decoder) { indicatorTestResult(decoder, true); });
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::indicatorSet(const DataPacket *packet, bool ip)
{
    // A Set ends any test picture the last multi-message asked for.
    this->clearTestPicture();
    const Rs485Decoder command = this->decode(packet, ip);
    // The SAC is taken whatever its value: the decoder's range check does not apply here.
    uint8_t sac = IntelligentIndicatorModel::offSac;
    // sac starts at OFF (1), which stands whenever the decoder writes no code.
    command.getSetAspectCode(sac);
    // acceptSet marks the effective SAC's result as awaited and, for RE/END, restarts the 180 s
    // hold.
    m_indicator.acceptSet(sac);
    // The flag is set after the model has taken the Set, so the view reads the status as expired
    // until something clears the flag.
    this->m_setPending = true;
    this->notify(ip, command.getAddress(), CF_SET);
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::indicatorStatusReply(const Rs485Decoder &decoder, bool ip)
{
    // The flag is cleared before the model reads it, so the model always gets expired false here
    // and every comparison with the Set applies.
    this->m_setPending = false;
    // The indicator's counters go in the row of its own address.
    for (const int counter : m_indicator.takeStatusReply(decoder, counters, this->m_setPending))
        this->count(Base::Statistics::getInstance(), ip, decoder.getAddress(), counter);
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::indicatorTestCommand(const Rs485Decoder &decoder)
{
    // When the Test carries no SAC, the heater and lanterns test (SAC 0) is taken.
    uint8_t sac = IntelligentIndicatorModel::heaterAndLanternsSac;
    decoder.getTestAspectCode(sac);
    m_indicator.acceptTest(sac);
    // As after a Set, the status counts as expired until a test result or status reply clears the
    // flag.
    this->m_setPending = true;
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::indicatorTestResult(const Rs485Decoder &decoder, bool ip)
{
    const uint8_t address = decoder.getAddress();
    // Here the flag is still as the last Test or Set left it when the pairs are compared; the
    // serial branch clears it first, so there the model always gets expired false.
    if (ip) {
        // A single pair is compared with the Test before the flag is cleared, as on the EMI94xx.
        for (const auto &result : m_indicator.takeIpTestResults(decoder, this->m_setPending))
            countTestResult(ip, address, result);
        this->m_setPending = false;
    } else {
        this->m_setPending = false;
        countTestResult(ip, address, m_indicator.takeTestResult(decoder, this->m_setPending));
    }
}

template <class Base, class Configured, class Leaf>
void IntegratedTwoPartSign<Base, Configured, Leaf>::countTestResult(
    bool ip, uint8_t address, const IntelligentIndicatorModel::AspectResult &result) const
{
    // Only failed results are counted: once in the aspect test failures counter, and once against
    // the failed SAC through countAspect.
    if (result.passed)
        return;
    this->count(Base::Statistics::getInstance(), ip, address, counters.aspectTestFailures);
    this->countAspect(Base::Statistics::getInstance(), ip, address, result.sac);
}

// The member definitions live only in this file, so these two explicit instantiations are the only
// kinds that link.
template class IntegratedTwoPartSign<DynamicMS3, StaticMS3Int, DynamicMS3Int>;
template class IntegratedTwoPartSign<DynamicMS4, StaticMS4Int, DynamicMS4Int>;
