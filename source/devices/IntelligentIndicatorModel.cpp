/*
 * Keeps the indicator's aspect state. buildTables fills the per-SAC names and result entries from
 * the catalogue, acceptSet and acceptTest mark results as awaited, and the take methods decode
 * replies, compare them with what was set or tested, and record a result per SAC. The hold timer
 * m_hold, started by a Set of RE/END, decides when the effective Set SAC becomes OFF. That shapes
 * both the comparisons and which SAC's entry the status result goes to. Counting is left to the
 * caller.
 */
#include "devices/IntelligentIndicatorModel.h"

#include "comms/codec/Rs485Decoder.h"
#include "core/catalogue/AspectLanCombination.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/Result.h"

#include <cstdio>

namespace {

constexpr uint32_t msPerSecond = 1000;

// A SAC never entered reads as RESULT_NOT_AVAILABLE without adding an entry, as operator[] would.
template <class Table> int resultIn(const Table &table, uint8_t sac)
{
    const auto found = table.find(sac);
    return found != table.end() ? found->second : RESULT_NOT_AVAILABLE;
}

} // namespace

void IntelligentIndicatorModel::buildTables(const std::string &mnemonic)
{
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    if (catalogue->findIntelligentIndicator(mnemonic) == nullptr)
        return;
    // Every combination of the catalogue, whichever intelligent-indicator type the device has.
    const int count = catalogue->getAspectLanCombinationCount();
    for (int i = 0; i < count; ++i) {
        const auto combination = catalogue->getAspectLanCombination(i);
        if (combination == nullptr)
            continue;
        const int code = combination->getCode();
        // Results are keyed by the code cut to a byte and names by the full code; for codes 0 to
        // 255 the keys agree.
        const auto sac = static_cast<uint8_t>(code);
        m_setResults[sac] = RESULT_NOT_AVAILABLE;
        m_testResults[sac] = RESULT_NOT_AVAILABLE;
        m_aspectNames[code] = combination->getMnemonic();
    }
    // SAC 0, the heater and lanterns test, gets a test result entry even when the catalogue lists
    // no code 0.
    m_testResults[heaterAndLanternsSac] = RESULT_NOT_AVAILABLE;
}

void IntelligentIndicatorModel::resetState()
{
    m_setSac = offSac;
    m_status = Status{};
    m_testSac = heaterAndLanternsSac;
    m_testResult = TestResult{};
}

void IntelligentIndicatorModel::acceptSet(uint8_t sac)
{
    m_setSac = sac;
    if (sac == reEndSac) {
        // A repeated RE/END stops and restarts the hold, 180 × 1000 = 180000 ms from this Set.
        m_hold.stop();
        m_hold.startFor(holdSeconds * msPerSecond);
    }
    // Just after a RE/END Set the hold has not run out, so the effective SAC equals sac here.
    m_setResults[getEffectiveSetSac()] = RESULT_AWAITED;
    m_acknowledgedSetSac = getEffectiveSetSac();
}

void IntelligentIndicatorModel::acceptTest(uint8_t sac)
{
    m_testSac = sac;
    m_testResults[sac] = RESULT_AWAITED;
}

std::vector<int> IntelligentIndicatorModel::takeStatusReply(const Rs485Decoder &decoder,
                                                            const Counters &counters, bool expired)
{
    // Fields the decoder does not write keep the defaults of a fresh Status, not the values of the
    // last reply.
    m_status = Status{};
    int bright = 0;
    decoder.getEmi94xxStatusReply(m_status.notSetCorrectly, m_status.adapted, m_status.faulty, bright,
                                  m_status.redFailure, m_status.amberFailure, m_status.flasherSyncFailure,
                                  m_status.heaterFailure, m_status.sac);
    m_status.bright = bright != 0;

    // Both checks read the new m_status.sac, so they must follow the decode.
    const bool notAsSet = isAspectNotAsSet(expired);
    const bool reNotTimedOut = isReNotTimedOut(expired);
    const std::pair<bool, int> failures[] = {
        {m_status.notSetCorrectly, counters.setFailure},
        {m_status.faulty, counters.faulty},
        {m_status.redFailure, counters.redFailure},
        {m_status.amberFailure, counters.amberFailure},
        {m_status.flasherSyncFailure, counters.flasherSyncFailure},
        {m_status.heaterFailure, counters.heaterFailure},
        {reNotTimedOut, counters.reNotTimedOut},
        {notAsSet, counters.aspectNotAsSet},
    };
    std::vector<int> counted;
    for (const auto &[failed, counter] : failures)
        if (failed)
            counted.push_back(counter);
    // An adapted aspect fails the Set without being counted; lamp and heater failures are counted
    // without failing it.
    const bool setFailed =
        notAsSet || reNotTimedOut || m_status.notSetCorrectly || m_status.adapted || m_status.faulty;
    // The result goes to the effective SAC: a RE/END Set older than 180 s is recorded under OFF
    // (1), not RE/END (3).
    m_setResults[getEffectiveSetSac()] = failureResult(setFailed);
    return counted;
}

IntelligentIndicatorModel::AspectResult IntelligentIndicatorModel::recordTest(uint8_t sac, bool passed)
{
    m_testResults[sac] = failureResult(!passed);
    return {sac, passed};
}

IntelligentIndicatorModel::AspectResult IntelligentIndicatorModel::takeTestResult(const Rs485Decoder &decoder,
                                                                                  bool expired)
{
    decoder.getEmi94xxTestResult(m_testResult.sac, m_testResult.passed);
    // A Test of SAC 5 answered with SAC 7 and passed is recorded as failed under 7, unless
    // expired.
    return recordTest(m_testResult.sac, m_testResult.passed && !isTestAspectMismatch(expired));
}

std::vector<IntelligentIndicatorModel::AspectResult>
IntelligentIndicatorModel::takeIpTestResults(const Rs485Decoder &decoder, bool expired)
{
    // The decoder never gives more pairs than these tables hold, however long the message.
    int count = 0;
    uint8_t sacs[Rs485Decoder::maxIpTestResults];
    bool passed[Rs485Decoder::maxIpTestResults];
    decoder.getIpTestResults(count, sacs, passed);
    std::vector<AspectResult> results;
    if (count == 1) {
        // Only a single pair replaces m_testResult; other counts leave it as the last answer.
        m_testResult = TestResult{sacs[0], passed[0]};
        results.push_back(recordTest(sacs[0], passed[0] && !isTestAspectMismatch(expired)));
        return results;
    }
    // Bounded by both the reported count and the tables, so a count of 0 records nothing.
    for (int i = 0; i < count && i < Rs485Decoder::maxIpTestResults; ++i)
        results.push_back(recordTest(sacs[i], passed[i]));
    return results;
}

uint8_t IntelligentIndicatorModel::getEffectiveSetSac() const
{
    return m_setSac == reEndSac && holdExpired() ? offSac : m_setSac;
}

bool IntelligentIndicatorModel::isAspectNotAsSet(bool expired) const
{
    // With a Set of RE/END and a reply of SAC 3 after 180 s, this check gives false and
    // isReNotTimedOut gives true; a reply of SAC 1 makes both false.
    if (expired || (m_setSac == reEndSac && holdExpired()))
        return false;
    return m_status.sac != m_setSac;
}

bool IntelligentIndicatorModel::isReNotTimedOut(bool expired) const
{
    return !expired && holdExpired() && m_setSac == reEndSac && m_status.sac != offSac;
}

bool IntelligentIndicatorModel::isTestAspectMismatch(bool expired) const
{
    return !expired && m_testResult.sac != m_testSac;
}

std::string IntelligentIndicatorModel::getAspectName(int sac) const
{
    const auto found = m_aspectNames.find(sac);
    return found != m_aspectNames.end() ? found->second : std::string();
}

std::string IntelligentIndicatorModel::getAspectText(uint8_t sac) const
{
    char code[8];
    // SAC 3 gives " (03)"; the widest, " (255)", is six characters plus the terminator, within the
    // eight bytes.
    std::snprintf(code, sizeof code, " (%02d)", sac);
    return getAspectName(sac) + code;
}

std::string IntelligentIndicatorModel::getTestAspect() const
{
    return m_testSac == heaterAndLanternsSac ? heaterAndLanternsName : getAspectName(m_testSac);
}

int IntelligentIndicatorModel::getSetResult(uint8_t sac) const
{
    return resultIn(m_setResults, sac);
}

int IntelligentIndicatorModel::getTestResultOf(uint8_t sac) const
{
    return resultIn(m_testResults, sac);
}
