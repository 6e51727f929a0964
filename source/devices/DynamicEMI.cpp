/*
 * Models one matrix-indicator sign as the monitor sees it. Set and test commands for the sign are
 * decoded into m_set and m_test, and the matching result-table entries are marked awaited. Status
 * replies and test results then settle those entries and count failures in EMIStatistics, while
 * fault reports raise per-type flags. Three result tables (dim set, bright set and test) are keyed
 * by the aspect names that m_aspects loads for the sign's mnemonic. The getters read the last set,
 * status, test and HDLC records under m_lock and turn them into display text.
 */
#include "devices/DynamicEMI.h"

#include "comms/codec/Rs485Decoder.h"
#include "core/base/Utilities.h"
#include "core/catalogue/Aspect.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/threads/Lock.h"
#include "devices/FaultReport.h"
#include "devices/Result.h"
#include "devices/StaticEMI.h"
#include "statistics/EMIStatistics.h"

#include <utility>

namespace {

using namespace matrixIndicator;

// HSD at this drive code with amber lanterns lit stands for LDR.
constexpr uint8_t hsdDriveCode = 9;

// The per-aspect test failure counters are indexed by SAC minus 1.
constexpr int firstCountedSac = 1;
constexpr int lastCountedSac = 62;

} // namespace

DynamicEMI::DynamicEMI(SignHost *transponder, uint8_t address) : DynamicEMI(transponder, address, 0) {}

DynamicEMI::DynamicEMI(SignHost *transponder, const std::string &name, bool connected)
    : DynamicSign(transponder, name, connected, false)
{
    // reset() builds the result tables from the matching static sign. lit is then cleared, so a
    // new sign reads as dark until its first status reply.
    reset();
    m_status.lit = false;
}

DynamicEMI::DynamicEMI(SignHost *transponder, uint8_t address, int defaultSac)
    : DynamicSign(transponder, address, false, false), m_defaultSac(defaultSac)
{
    reset();
    m_status.lit = false;
}

DynamicEMI::~DynamicEMI() = default;

// The test given to findStaticSign in reset(): true only for a StaticEMI.
bool DynamicEMI::isOwnStatic(const StaticSign *sign)
{
    return dynamic_cast<const StaticEMI *>(sign) != nullptr;
}

void DynamicEMI::reset()
{
    const StaticSign *sign = findStaticSign(isOwnStatic);
    Lock lock(m_lock);
    m_setPending = false;
    m_set = MatrixIndicatorSet{};
    m_test = MatrixIndicatorTest{};
    m_deviceModification = DeviceModification{};
    m_faults = FaultFlags{};
    m_unobtainable = false;
    m_hdlcSetResult = HdlcIndicatorStatus{};
    m_hdlcTestResult = HdlcIndicatorTest{};
    m_status = MatrixIndicatorStatus{};
    // reset() leaves lit set; the constructors clear it again after calling it.
    m_status.lit = true;
    buildTables(sign);
}

void DynamicEMI::addName(ResultTable &table, const std::string &name)
{
    // emplace leaves an existing name's result as it is, so a later reset() does not clear results
    // already recorded.
    table.emplace(name, RESULT_NO_FAILURE);
}

void DynamicEMI::buildTables(const StaticSign *sign)
{
    if (sign == nullptr)
        return;
    m_mnemonic = sign->getMnemonic();
    // Every aspect name gets an entry in all three tables, starting as no failure; a missing
    // static sign adds nothing.
    for (const std::string &key : m_aspects.load(m_mnemonic)) {
        addName(m_dimSetResults, key);
        addName(m_brightSetResults, key);
        addName(m_testResults, key);
    }
}

bool DynamicEMI::keepsCommand(int code) const
{
    // Only set and test commands are kept, and acceptCommand dispatches just these two codes.
    return code == CF_SET || code == CF_TEST;
}

void DynamicEMI::acceptCommand(int code, bool ip)
{
    if (code == CF_SET)
        acceptSet(ip);
    else if (code == CF_TEST)
        acceptTest(ip);
}

void DynamicEMI::acceptSet(bool ip)
{
    const Rs485Decoder command = decodeLastCommand(ip);
    m_set = MatrixIndicatorSet{};
    // The decoder fills every output even when it rejects red and amber lit together; they are kept.
    command.getSetCommand(m_set.red, m_set.amber, m_set.dimBright, m_set.driveCode);
    // The set stays pending until the next status reply, and the not-as-set checks stay false
    // meanwhile.
    m_setPending = true;
    // dimBright 0 selects the dim table; any other value selects the bright one.
    ResultTable &table = m_set.dimBright == 0 ? m_dimSetResults : m_brightSetResults;
    // The key follows setResultName, so OFF with amber lit marks the amber-lanterns entry rather
    // than OFF.
    table[setResultName(m_set)] = RESULT_AWAITED;
    notify(ip, command.getAddress(), CF_SET);
}

void DynamicEMI::acceptTest(bool ip)
{
    const Rs485Decoder command = decodeLastCommand(ip);
    m_test = MatrixIndicatorTest{};
    command.getTestCommand(m_test.red, m_test.amber, m_test.driveCode);
    // A test of REDX or HSD marks both names of the pair awaited.
    for (const std::string &name : testResultNames(m_test))
        m_testResults[name] = RESULT_AWAITED;
    notify(ip, command.getAddress(), CF_TEST);
}

void DynamicEMI::handleStatusReply(const Rs485Decoder &decoder, bool ip)
{
    m_status = MatrixIndicatorStatus{};
    bool aspectShown = false;
    decoder.getEmiStatusReply(m_status.flasherSyncFailure, m_status.lampFailure, m_status.red, m_status.amber,
                              aspectShown, m_status.dimBright, m_status.heaterOk, m_status.driveCode);
    // With nothing displayed the bit that would be dim/bright tells the heater's state instead.
    m_status.lit = aspectShown;
    // Any status reply ends the pending state, even one that disagrees with the set.
    m_setPending = false;

    const uint8_t address = decoder.getAddress();
    // Only the drive code decides the set result; lantern and dim/bright differences are counted
    // but do not fail it.
    const bool aspectDiffers = m_status.driveCode != m_set.driveCode;
    // Each entry pairs a failure condition with its EMIStatistics counter for countFailures.
    // Dim/bright is compared only while lit and the heater only while dark, because they share one
    // bit.
    const CountedFailure failures[] = {
        {m_status.flasherSyncFailure, EMIStatistics::FlasherSyncFailures},
        {m_status.lampFailure, EMIStatistics::LampFailures},
        {m_status.red != m_set.red, EMIStatistics::RedLanternNotAsSet},
        {m_status.amber != m_set.amber, EMIStatistics::AmberLanternNotAsSet},
        {m_status.lit && m_status.dimBright != m_set.dimBright, EMIStatistics::DimBrightInverted},
        {!m_status.lit && !m_status.heaterOk, EMIStatistics::HeaterFailures},
        {aspectDiffers, EMIStatistics::AspectNotAsSet},
    };
    countFailures<EMIStatistics>(ip, address, failures);

    // The result goes under the name of the set record, not of the reported status.
    ResultTable &table = m_set.dimBright == 0 ? m_dimSetResults : m_brightSetResults;
    table[setResultName(m_set)] = failureResult(aspectDiffers);
    notify(ip, address, CF_STATUS_REPLY);
}

void DynamicEMI::handleTestResult(const Rs485Decoder &decoder, bool ip)
{
    bool passed = false;
    decoder.getTestPassed(passed);
    const uint8_t address = decoder.getAddress();
    // testFailed in data byte 2 marks a failed test; otherwise only the result tables are updated.
    if (decoder.getDataByte2() == testFailed) {
        // Which test failed is told by the command sent last.
        if (m_lastData2 & redLanternsBit) {
            count(EMIStatistics::getInstance(), ip, address, EMIStatistics::RedLanternTestFailures);
        } else if (m_lastData2 & amberLanternsBit) {
            count(EMIStatistics::getInstance(), ip, address, EMIStatistics::AmberLanternTestFailures);
        } else {
            count(EMIStatistics::getInstance(), ip, address, EMIStatistics::AspectTestFailures);
            // The tested aspect is found through the name of the test drive code, to learn its
            // SAC.
            const auto aspect =
                ConfigurationManager::getInstance()->findAspect(m_aspects.name(m_test.driveCode));
            // Only SAC 1..62 have counters, indexed from 0, so SAC 5 increments counter 4. An
            // unknown aspect or any other SAC counts nothing more.
            if (aspect != nullptr && aspect->getSac() >= firstCountedSac &&
                aspect->getSac() <= lastCountedSac)
                countAspect(ip, address, aspect->getSac() - 1);
        }
    }
    // Every name of the test, both names for a REDX or HSD pair, takes its result from !passed
    // through failureResult.
    for (const std::string &name : testResultNames(m_test))
        m_testResults[name] = failureResult(!passed);
    notify(ip, address, CF_TEST_RESULT);
}

void DynamicEMI::countAspect(bool ip, uint8_t address, int aspect)
{
    // Signs over IP are counted by name, others by bus address.
    if (ip)
        EMIStatistics::getInstance()->incrementAspectByName(m_name, aspect);
    else
        EMIStatistics::getInstance()->incrementAspect(address, aspect);
}

void DynamicEMI::processFaultReport(const FaultReport &report)
{
    // The fault types besides unobtainable that raise and clear a flag of their own.
    static constexpr std::pair<uint8_t, bool FaultFlags::*> FLAGS[] = {
        {FaultReport::ASPECT_FAILED, &FaultFlags::type3},
        {FaultReport::DIMMER_FAILED, &FaultFlags::type4},
        {FaultReport::AMBER_FLASHER_FAILED, &FaultFlags::type5},
        {FaultReport::FLASHER_SYNC_FAILED, &FaultFlags::type6},
        {FaultReport::ASPECT_UNDEFINED, &FaultFlags::type7},
        {FaultReport::RED_FLASHER_FAILED, &FaultFlags::type10},
        {FaultReport::SINGLE_LAMP_FAILURE, &FaultFlags::type13},
        {FaultReport::HEATER_FAILED, &FaultFlags::type14},
    };
    Lock lock(m_lock);
    const bool fault = report.isFault();
    const uint8_t type = report.getFaultType();
    // UNOBTAINABLE sets only m_unobtainable, and ASPECT_FAILED also stores the report's data. A
    // type in neither place and not in FLAGS changes no flag, but noFault is still recomputed.
    if (type == FaultReport::UNOBTAINABLE)
        m_unobtainable = fault;
    else if (type == FaultReport::ASPECT_FAILED)
        m_faults.type3Data = report.getFaultData();
    // noFault is rebuilt from every flag, not only the reported one: clearing one fault leaves
    // noFault false while any other flag or unobtainable remains.
    bool anyFault = m_unobtainable;
    for (const auto &[flagType, flag] : FLAGS) {
        if (flagType == type)
            m_faults.*flag = fault;
        anyFault = anyFault || m_faults.*flag;
    }
    m_faults.noFault = !anyFault;
    setLinkState(m_faults.noFault, m_faults.noFault);
}

void DynamicEMI::setSetResult(uint8_t first, uint8_t second)
{
    applyHdlcEntry(m_hdlcSetResult.valid, [&] { m_hdlcSetResult.take(first, second); });
}

void DynamicEMI::setTestResult(uint8_t first, uint8_t second)
{
    applyHdlcEntry(m_hdlcTestResult.valid, [&] { m_hdlcTestResult.take(first, second); });
}

std::string DynamicEMI::setResultName(const MatrixIndicatorSet &record) const
{
    const std::string name = m_aspects.name(record.driveCode);
    // OFF is named by its lanterns: the amber key first, then the red key, else OFF. Amber and red
    // lit together give the amber key.
    if (name == "OFF")
        return record.amber ? amberLanternsKey : record.red ? redLanternsKey : "OFF";
    // REDX at the REDX drive code with red lit is STOP, and HSD at drive code 9 with amber lit is
    // LDR.
    if (name == "REDX" && record.driveCode == redxDriveCode && record.red)
        return "STOP";
    if (name == "HSD" && record.driveCode == hsdDriveCode && record.amber)
        return "LDR";
    return name;
}

std::vector<std::string> DynamicEMI::testResultNames(const MatrixIndicatorTest &record) const
{
    const std::string name = m_aspects.name(record.driveCode);
    // Tests ignore the lantern bits for REDX and HSD and give both names of the pair.
    if (name == "OFF")
        return {record.amber ? amberLanternsKey : record.red ? redLanternsKey : "OFF"};
    if (name == "REDX" && record.driveCode == redxDriveCode)
        return {"REDX", "STOP"};
    if (name == "HSD" && record.driveCode == hsdDriveCode)
        return {"HSD", "LDR"};
    return {name};
}

std::string DynamicEMI::getSetAspect() const
{
    Lock lock(m_lock);
    return m_aspects.name(m_set.driveCode);
}

std::string DynamicEMI::getSetAspectText() const
{
    Lock lock(m_lock);
    return m_aspects.text(m_set.driveCode);
}

std::string DynamicEMI::getSetDimBrightText() const
{
    return readLocked(m_set.dimBright) != 0 ? "BRIGHT" : "DIM";
}

std::string DynamicEMI::getSetAmberLanternsText() const
{
    Lock lock(m_lock);
    return m_aspects.lanternsText(true, m_set.amber);
}

std::string DynamicEMI::getSetRedLanternsText() const
{
    Lock lock(m_lock);
    return m_aspects.lanternsText(false, m_set.red);
}

std::string DynamicEMI::getStatusAspect() const
{
    Lock lock(m_lock);
    return m_aspects.name(m_status.driveCode);
}

std::string DynamicEMI::getStatusAspectText() const
{
    Lock lock(m_lock);
    return m_aspects.text(m_status.driveCode);
}

std::string DynamicEMI::getStatusDimBrightText() const
{
    Lock lock(m_lock);
    // With nothing lit the dim/bright bit holds the heater state, so no dim/bright is shown.
    if (!m_status.lit)
        return "N/A";
    return m_status.dimBright != 0 ? "BRIGHT" : "DIM";
}

std::string DynamicEMI::getStatusAmberLanternsText() const
{
    Lock lock(m_lock);
    return m_aspects.lanternsText(true, m_status.amber);
}

std::string DynamicEMI::getStatusRedLanternsText() const
{
    Lock lock(m_lock);
    return m_aspects.lanternsText(false, m_status.red);
}

bool DynamicEMI::isAspectNotAsSet() const
{
    Lock lock(m_lock);
    // Every not-as-set check reports false while a set awaits its status reply.
    return !m_setPending && m_status.driveCode != m_set.driveCode;
}

bool DynamicEMI::isLanternNotAsSet() const
{
    Lock lock(m_lock);
    return !m_setPending && (m_status.red != m_set.red || m_status.amber != m_set.amber);
}

bool DynamicEMI::isDimBrightInverted() const
{
    Lock lock(m_lock);
    return !m_setPending && m_status.lit && m_status.dimBright != m_set.dimBright;
}

bool DynamicEMI::isHeaterFailure() const
{
    Lock lock(m_lock);
    // The heater is judged only while dark, the same rule as the failure count in
    // handleStatusReply.
    return !m_status.lit && !m_status.heaterOk;
}

std::string DynamicEMI::getTestAspect() const
{
    Lock lock(m_lock);
    return m_aspects.name(m_test.driveCode);
}

int DynamicEMI::getAspectSetResult(int dimBright, const std::string &aspectName) const
{
    Lock lock(m_lock);
    // Only 0 (dim) and 1 (bright) select a table; any other dimBright, or an unknown name, gives
    // RESULT_NOT_AVAILABLE.
    const ResultTable *table = dimBright == 0   ? &m_dimSetResults
                               : dimBright == 1 ? &m_brightSetResults
                                                : nullptr;
    if (table == nullptr)
        return RESULT_NOT_AVAILABLE;
    const auto found = table->find(aspectName);
    return found != table->end() ? found->second : RESULT_NOT_AVAILABLE;
}

int DynamicEMI::getAspectTestResult(const std::string &aspectName) const
{
    Lock lock(m_lock);
    const auto found = m_testResults.find(aspectName);
    return found != m_testResults.end() ? found->second : RESULT_NOT_AVAILABLE;
}

int DynamicEMI::getAspectFaultText(std::string &text) const
{
    Lock lock(m_lock);
    return flagText("Aspect: ", m_faults.type3, "Failed", "OK", text);
}

int DynamicEMI::getDimmerFaultText(std::string &text) const
{
    Lock lock(m_lock);
    return flagText("Dimmer: ", m_faults.type4, "Failed", "OK", text);
}

int DynamicEMI::getAmberFlasherFaultText(std::string &text) const
{
    Lock lock(m_lock);
    return flagText("Amber Flasher: ", m_faults.type5, "Failed", "OK", text);
}

int DynamicEMI::getFlasherSyncFaultText(std::string &text) const
{
    Lock lock(m_lock);
    return flagText("Flasher Sync: ", m_faults.type6, "Failed", "OK", text);
}

int DynamicEMI::getAspectDefinedText(std::string &text) const
{
    Lock lock(m_lock);
    // The flag records an undefined aspect, so a raised flag reads No.
    return flagText("Aspect Defined: ", m_faults.type7, "No", "Yes", text);
}

int DynamicEMI::getRedFlasherFaultText(std::string &text) const
{
    Lock lock(m_lock);
    return flagText("Red Flasher: ", m_faults.type10, "Failed", "OK", text);
}

int DynamicEMI::getLampFaultText(std::string &text) const
{
    Lock lock(m_lock);
    return flagText("Lamp: ", m_faults.type13, "Failed", "OK", text);
}

int DynamicEMI::getHeaterFaultText(std::string &text) const
{
    Lock lock(m_lock);
    return flagText("Heater: ", m_faults.type14, "Failed", "OK", text);
}

int DynamicEMI::getSetCorrectlyText(std::string &text) const
{
    Lock lock(m_lock);
    // The flag passed is the failure, so a correct set shows Yes.
    return knownFlagText(m_hdlcSetResult.valid, "Set Correctly: ", !m_hdlcSetResult.setCorrectly, "No", "Yes",
                         text);
}

int DynamicEMI::getAspectAdaptedText(std::string &text) const
{
    Lock lock(m_lock);
    return knownFlagText(m_hdlcSetResult.valid, "Aspect Adapted: ", m_hdlcSetResult.adapted, "Yes", "No",
                         text);
}

int DynamicEMI::getDeviceFaultyText(std::string &text) const
{
    Lock lock(m_lock);
    return knownFlagText(m_hdlcSetResult.valid, "Device Faulty: ", m_hdlcSetResult.faulty, "Yes", "No", text);
}

int DynamicEMI::getSetResultDimBrightText(std::string &text) const
{
    Lock lock(m_lock);
    if (!m_hdlcSetResult.valid)
        return unknownText("Dim/Bright: ", text);
    text = "Dim/Bright: ";
    // Only bright == 1 reads Bright; any other value reads Dim.
    text += m_hdlcSetResult.bright == 1 ? "Bright" : "Dim";
    return RESULT_NO_FAILURE;
}

int DynamicEMI::sacText(bool known, uint8_t sac, std::string &text)
{
    if (!known)
        return unknownText("SAC: ", text);
    // SAC 10 gives "SAC: 0AH".
    text = "SAC: " + toHex2(sac) + "H";
    return RESULT_NO_FAILURE;
}

int DynamicEMI::getSetResultSacText(std::string &text) const
{
    Lock lock(m_lock);
    return sacText(m_hdlcSetResult.valid, m_hdlcSetResult.sac, text);
}

int DynamicEMI::getTestSacText(std::string &text) const
{
    Lock lock(m_lock);
    return sacText(m_hdlcTestResult.valid, m_hdlcTestResult.sac, text);
}

int DynamicEMI::getTestPassText(std::string &text) const
{
    Lock lock(m_lock);
    // As with Set Correctly, the failure is passed, so a passed test shows Yes.
    return knownFlagText(m_hdlcTestResult.valid, "PASS: ", !m_hdlcTestResult.passed, "No", "Yes", text);
}
