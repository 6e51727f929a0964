/*
 * Keeps the live state of an intelligent indicator by passing to its IntelligentIndicatorModel
 * each Set or Test the device acknowledges, each status reply and each test result, while fault
 * reports and HDLC set and test entries fill local records. An acknowledged command marks the
 * status as expired, and a status reply or test result clears that mark again. Failures the model
 * reports are counted in EMI94xxStatistics through the counters table, and each handled message
 * ends with a notify. The aspect tables come from the StaticEMI94xx found for the device, both at
 * construction and on reset.
 */
#include "devices/DynamicEMI94xx.h"

#include "comms/codec/Rs485Decoder.h"
#include "devices/FaultReport.h"
#include "devices/StaticEMI94xx.h"
#include "statistics/EMI94xxStatistics.h"

#include <algorithm>

// Aggregate initialisation fills the Counters fields in their declared order, so the order of
// these entries decides which statistic each kind of failure the model reports is counted in.
const IntelligentIndicatorModel::Counters DynamicEMI94xx::counters = {
    EMI94xxStatistics::SetFailure,
    EMI94xxStatistics::Faulty,
    EMI94xxStatistics::RedLanFailure,
    EMI94xxStatistics::AmbLanFailure,
    EMI94xxStatistics::FlasherSynchFailure,
    EMI94xxStatistics::HeaterFailure,
    EMI94xxStatistics::REENDNotTimedOutToOFF,
    EMI94xxStatistics::AspectNotAsSet,
    EMI94xxStatistics::AspectTestFailures,
};

DynamicEMI94xx::DynamicEMI94xx(SignHost *transponder, uint8_t address)
    : DynamicSign(transponder, address, false, false)
{
    // When no StaticEMI94xx is configured for this device, the aspect tables and the mnemonic stay
    // empty.
    buildAspectTables(findStaticSign(isOwnStatic));
}

DynamicEMI94xx::DynamicEMI94xx(SignHost *transponder, const std::string &name, bool connected)
    : DynamicSign(transponder, name, connected, false)
{
    buildAspectTables(findStaticSign(isOwnStatic));
}

DynamicEMI94xx::~DynamicEMI94xx() = default;

bool DynamicEMI94xx::isOwnStatic(const StaticSign *sign)
{
    return dynamic_cast<const StaticEMI94xx *>(sign) != nullptr;
}

void DynamicEMI94xx::buildAspectTables(const StaticSign *configured)
{
    Lock lock(m_lock);
    if (configured == nullptr)
        return;
    m_mnemonic = configured->getMnemonic();
    m_indicator.buildTables(m_mnemonic);
}

void DynamicEMI94xx::reset()
{
    // The tables are rebuilt from the configuration as it is now, so a changed static description
    // takes effect on reset.
    const StaticSign *configured = findStaticSign(isOwnStatic);
    Lock lock(m_lock);
    m_statusExpired = false;
    m_indicator.resetState();
    m_deviceModification = DeviceModification{};
    m_faultFlags = FaultFlags{};
    m_unobtainable = false;
    m_hdlcDeviceStatus = HdlcDeviceStatus{};
    m_hdlcTestResult = HdlcTestResult{};
    buildAspectTables(configured);
}

bool DynamicEMI94xx::keepsCommand(int code) const
{
    // Only Set and Test are kept; acceptCommand returns without notifying for any other code.
    return code == CF_SET || code == CF_TEST;
}

void DynamicEMI94xx::acceptCommand(int code, bool ip)
{
    const Rs485Decoder command = decodeLastCommand(ip);
    if (code == CF_SET) {
        // The SAC is taken whatever its value: the decoder's range check does not apply here.
        uint8_t sac = IntelligentIndicatorModel::offSac;
        command.getSetAspectCode(sac);
        m_indicator.acceptSet(sac);
    } else if (code == CF_TEST) {
        // A Test without a readable code is taken as a test of heater and lanterns.
        uint8_t sac = IntelligentIndicatorModel::heaterAndLanternsSac;
        command.getTestAspectCode(sac);
        m_indicator.acceptTest(sac);
    } else {
        return;
    }
    // Stays set until the next status reply or test result clears it.
    m_statusExpired = true;
    notify(ip, command.getAddress(), code);
}

void DynamicEMI94xx::handleStatusReply(const Rs485Decoder &decoder, bool ip)
{
    // Cleared before takeStatusReply receives it, so that call always gets false; each counter it
    // returns is counted once for this address.
    m_statusExpired = false;
    const uint8_t address = decoder.getAddress();
    for (const int counter : m_indicator.takeStatusReply(decoder, counters, m_statusExpired))
        count(EMI94xxStatistics::getInstance(), ip, address, counter);
    notify(ip, address, CF_STATUS_REPLY);
}

void DynamicEMI94xx::handleTestResult(const Rs485Decoder &decoder, bool ip)
{
    const uint8_t address = decoder.getAddress();
    if (ip) {
        // A single pair is compared with the Test before the expired flag is cleared, so after an
        // acknowledged Test only its result byte decides.
        for (const auto &result : m_indicator.takeIpTestResults(decoder, m_statusExpired))
            countTestResult(ip, address, result);
        m_statusExpired = false;
    } else {
        m_statusExpired = false;
        // On the serial line the flag is cleared first, so takeTestResult always receives false.
        countTestResult(ip, address, m_indicator.takeTestResult(decoder, m_statusExpired));
    }
    notify(ip, address, CF_TEST_RESULT);
}

void DynamicEMI94xx::countTestResult(bool ip, uint8_t address,
                                     const IntelligentIndicatorModel::AspectResult &result) const
{
    // A passed result counts nothing; a failed one counts one aspect test failure and one failure
    // for its SAC.
    if (result.passed)
        return;
    count(EMI94xxStatistics::getInstance(), ip, address, counters.aspectTestFailures);
    countAspect(EMI94xxStatistics::getInstance(), ip, address, result.sac);
}

void DynamicEMI94xx::processFaultReport(const FaultReport &report)
{
    Lock lock(m_lock);
    const bool fault = report.isFault();
    const uint8_t type = report.getFaultType();
    // The position of the type in faultTypes picks its flag: type 1 sets flags[0], type 4 sets
    // flags[2]; a type not in the list, such as 2, changes no flag.
    const auto found = std::find(faultTypes.begin(), faultTypes.end(), type);
    if (found != faultTypes.end())
        m_faultFlags.flags[static_cast<std::size_t>(found - faultTypes.begin())] = fault;
    if (type == FaultReport::UNOBTAINABLE)
        m_unobtainable = fault;
    else if (type == FaultReport::ASPECT_FAILED)
        m_faultFlags.aspectFailedData = report.getFaultData();
    // allClear is true only while none of the nine flags is set, type 1 included, and both link
    // state arguments follow it; a fault of type 4 keeps it false until a report clearing type 4
    // arrives.
    m_faultFlags.allClear =
        std::none_of(m_faultFlags.flags.begin(), m_faultFlags.flags.end(), [](bool flag) { return flag; });
    setLinkState(m_faultFlags.allClear, m_faultFlags.allClear);
}

void DynamicEMI94xx::setSetResult(uint8_t first, uint8_t second)
{
    applyHdlcEntry(m_hdlcDeviceStatus.valid, [&] {
        // Example: first 0x09 gives set correctly and bright 1, with adapted and faulty false;
        // second is stored unchanged as the SAC.
        m_hdlcDeviceStatus.setCorrectly = (first & 0x01) != 0;
        m_hdlcDeviceStatus.adapted = (first & 0x02) != 0;
        m_hdlcDeviceStatus.faulty = (first & 0x04) != 0;
        m_hdlcDeviceStatus.bright = (first & 0x08) != 0 ? 1 : 0;
        m_hdlcDeviceStatus.sac = second;
    });
}

void DynamicEMI94xx::setTestResult(uint8_t first, uint8_t second)
{
    applyHdlcEntry(m_hdlcTestResult.valid, [&] {
        // Example: (5, 0) records SAC 5 as passed, (5, 2) records SAC 5 as failed.
        m_hdlcTestResult.passed = second == 0;
        m_hdlcTestResult.sac = first;
    });
}
