/*
 * Keeps, for one two-part sign, what its matrix indicator was last told and reported, and the
 * per-key results of its Sets and Tests. The constructors and reset load the type's aspect names
 * and seed each loaded key with not-available. The four processIndicator handlers then mark a key
 * awaited when a Set or Test is acknowledged and settle it when the status reply or test result
 * arrives, counting failures in the base's statistics. A Set is judged against the next status
 * reply, so the Set record must stay until then.
 */
#include "devices/NormalTwoPartSign.h"

#include "core/catalogue/Aspect.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/DynamicMS3.h"
#include "devices/DynamicMS4.h"
#include "devices/Result.h"
#include "devices/StaticMS3Normal.h"
#include "devices/StaticMS4Normal.h"

namespace {

using namespace matrixIndicator;

// Keys that stand apart from the catalogue mnemonics: REDX at drive code 1 also answers for STOP,
// and OFF is split by the lanterns lit with it.
const char *const stopKey = "STOP";
const char *const redxName = "REDX";
const char *const offName = "OFF";

} // namespace

template <class Base, class Configured>
NormalTwoPartSign<Base, Configured>::NormalTwoPartSign(SignHost *transponder, uint8_t address)
    : Base(transponder, address)
{
    // Without a configured description of this kind the tables stay empty until a Set or Test
    // inserts its key, and other keys read not-available.
    buildAspectTables(findOwnConfigured());
}

template <class Base, class Configured>
NormalTwoPartSign<Base, Configured>::NormalTwoPartSign(SignHost *transponder, const std::string &name,
                                                       bool connected)
    : Base(transponder, name, connected)
{
    buildAspectTables(findOwnConfigured());
}

template <class Base, class Configured> NormalTwoPartSign<Base, Configured>::~NormalTwoPartSign() = default;

template <class Base, class Configured>
const Configured *NormalTwoPartSign<Base, Configured>::findOwnConfigured() const
{
    // The predicate already checks the class; the outer cast yields null if the base returns null
    // or a sign of another class.
    return dynamic_cast<const Configured *>(this->findStaticSign(
        [](const StaticSign *sign) { return dynamic_cast<const Configured *>(sign) != nullptr; }));
}

template <class Base, class Configured>
void NormalTwoPartSign<Base, Configured>::setKey(const std::string &key)
{
    // Reseeds all three tables for the key, overwriting any result held, so a reset drops the
    // earlier outcomes of every key the type still has.
    m_dimSetResults[key] = RESULT_NOT_AVAILABLE;
    m_brightSetResults[key] = RESULT_NOT_AVAILABLE;
    m_aspectTestResults[key] = RESULT_NOT_AVAILABLE;
}

template <class Base, class Configured>
void NormalTwoPartSign<Base, Configured>::buildAspectTables(const Configured *configured)
{
    Lock lock(this->m_lock);
    if (configured == nullptr)
        return;
    // load keeps names taken for an earlier type, so a changed type adds to m_aspects rather than
    // replacing it.
    this->m_emiType = configured->getEmiMnemonic();
    for (const std::string &key : m_aspects.load(this->m_emiType))
        setKey(key);
}

template <class Base, class Configured> void NormalTwoPartSign<Base, Configured>::reset()
{
    // Both lookups run before the device lock is taken; the records are then cleared and the
    // tables rebuilt under one hold of the lock, before the base part resets.
    const Configured *configured = findOwnConfigured();
    const auto base = this->lookUpForReset();
    Lock lock(this->m_lock);
    m_setCommand = MatrixIndicatorSet{};
    m_status = MatrixIndicatorStatus{};
    m_testCommand = MatrixIndicatorTest{};
    m_testPassed = false;
    buildAspectTables(configured);
    this->resetBase(base);
}

// ---- Messages -------------------------------------------------------------------------------------

template <class Base, class Configured>
typename NormalTwoPartSign<Base, Configured>::ResultTable &
NormalTwoPartSign<Base, Configured>::setResults(int dimBright)
{
    // Any value other than 0 picks the bright table, whereas getAspectSetResult reports
    // not-available for values other than 0 and 1.
    return dimBright == 0 ? m_dimSetResults : m_brightSetResults;
}

template <class Base, class Configured>
void NormalTwoPartSign<Base, Configured>::processIndicatorSet(const Rs485Decoder &command, bool)
{
    m_setCommand = MatrixIndicatorSet{};
    // The decoder fills every output even when it rejects red and amber lit together; they are kept.
    command.getSetCommand(m_setCommand.red, m_setCommand.amber, m_setCommand.dimBright,
                          m_setCommand.driveCode);
    // Stays true until the next status reply; while it does, the not-as-set accessors read false.
    this->m_setPending = true;
    // Example: drive code 1 named REDX with red lanterns on, bright, sets
    // m_brightSetResults["STOP"] to awaited; a drive code the type does not name inserts the empty
    // key.
    setResults(
        m_setCommand.dimBright)[setKeyOf(m_setCommand.driveCode, m_setCommand.red, m_setCommand.amber)] =
        RESULT_AWAITED;
}

template <class Base, class Configured>
void NormalTwoPartSign<Base, Configured>::processIndicatorStatusReply(const Rs485Decoder &decoder, bool ip)
{
    using Statistics = typename Base::Statistics;
    // The record is not cleared first: dim/bright and the heater state share a bit, and each keeps
    // its value while the other is reported.
    decoder.getEmiStatusReply(m_status.flasherSyncFailure, m_status.lampFailure, m_status.red, m_status.amber,
                              m_status.lit, m_status.dimBright, m_status.heaterOk, m_status.driveCode);
    this->m_setPending = false;
    const bool aspectDiffers = m_status.driveCode != m_setCommand.driveCode;
    // Each entry pairs a condition with the statistic it counts; dim/bright is compared only while
    // lit, since the shared bit carries the heater state when dark.
    const typename Base::CountedFailure failures[] = {
        {m_status.flasherSyncFailure, Statistics::FlasherSyncFailures},
        {m_status.lampFailure, Statistics::LampFailures},
        {m_status.red != m_setCommand.red, Statistics::RedLanternNotAsSet},
        {m_status.amber != m_setCommand.amber, Statistics::AmberLanternNotAsSet},
        {m_status.lit && m_status.dimBright != m_setCommand.dimBright, Statistics::DimBrightInverted},
        {!m_status.heaterOk, Statistics::HeaterFailures},
        {aspectDiffers, Statistics::AspectNotAsSet},
    };
    this->template countFailures<Statistics>(ip, decoder.getAddress(), failures);
    // Only the drive codes decide the Set's result; lanterns and dim/bright are counted only.
    setResults(
        m_setCommand.dimBright)[setKeyOf(m_setCommand.driveCode, m_setCommand.red, m_setCommand.amber)] =
        failureResult(aspectDiffers);
}

template <class Base, class Configured>
void NormalTwoPartSign<Base, Configured>::processIndicatorTestCommand(const Rs485Decoder &decoder, bool)
{
    m_testCommand = MatrixIndicatorTest{};
    decoder.getTestCommand(m_testCommand.red, m_testCommand.amber, m_testCommand.driveCode);
    // lanternKey, not setKeyOf: a Test keeps REDX under its own key whatever the red lantern flag,
    // and marks STOP beside it only at drive code 1.
    const std::string key = lanternKey(m_testCommand.driveCode, m_testCommand.red, m_testCommand.amber);
    // A Test of REDX tests STOP with it.
    if (key == redxName && m_testCommand.driveCode == redxDriveCode)
        m_aspectTestResults[stopKey] = RESULT_AWAITED;
    m_aspectTestResults[key] = RESULT_AWAITED;
}

template <class Base, class Configured>
void NormalTwoPartSign<Base, Configured>::processIndicatorTestResult(const Rs485Decoder &decoder, bool ip)
{
    using Statistics = typename Base::Statistics;
    bool passed = false;
    decoder.getTestPassed(passed);
    m_testPassed = passed;
    const uint8_t address = decoder.getAddress();
    // m_testPassed follows the decoder's pass flag, while the statistics below are counted only
    // when the second data byte is testFailed.
    if (decoder.getDataByte2() == testFailed) {
        // Which test failed is told by the command sent last.
        const uint8_t kept = this->m_lastData2;
        // Example: a last command whose second byte has 0x80 set counts a red lantern test failure
        // even if 0x40 is also set; with neither bit set, the aspect test failed.
        if (kept & redLanternsBit) {
            this->count(Statistics::getInstance(), ip, address, Statistics::RedLanternTestFailures);
        } else if (kept & amberLanternsBit) {
            this->count(Statistics::getInstance(), ip, address, Statistics::AmberLanternTestFailures);
        } else {
            this->count(Statistics::getInstance(), ip, address, Statistics::AspectTestFailures);
            // The per-aspect count goes by the catalogue aspect named for the tested drive code;
            // when the catalogue finds none, only the general aspect count is made.
            const auto aspect =
                ConfigurationManager::getInstance()->findAspect(m_aspects.name(m_testCommand.driveCode));
            if (aspect != nullptr)
                this->countAspect(Statistics::getInstance(), ip, address, aspect->getSac());
        }
    }
    // Rebuilt from the kept Test just as processIndicatorTestCommand built it, so the result lands
    // on the entry marked awaited.
    const std::string key = lanternKey(m_testCommand.driveCode, m_testCommand.red, m_testCommand.amber);
    if (key == redxName && m_testCommand.driveCode == redxDriveCode)
        m_aspectTestResults[stopKey] = failureResult(!passed);
    m_aspectTestResults[key] = failureResult(!passed);
}

// ---- Names and texts ------------------------------------------------------------------------------

template <class Base, class Configured>
std::string NormalTwoPartSign<Base, Configured>::lanternKey(uint8_t driveCode, bool red, bool amber) const
{
    // Example: a drive code named OFF with both amber and red lit gives the amber key, since amber
    // is checked first; with neither lit it stays OFF.
    const std::string name = m_aspects.name(driveCode);
    if (name == offName)
        return amber ? amberLanternsKey : red ? redLanternsKey : offName;
    return name;
}

template <class Base, class Configured>
std::string NormalTwoPartSign<Base, Configured>::setKeyOf(uint8_t driveCode, bool red, bool amber) const
{
    // STOP needs all three: the name REDX, drive code redxDriveCode and the red lanterns on; REDX
    // without red lanterns keeps its own key.
    const std::string key = lanternKey(driveCode, red, amber);
    if (key == redxName && driveCode == redxDriveCode && red)
        return stopKey;
    return key;
}

// ---- Accessors ------------------------------------------------------------------------------------

template <class Base, class Configured> std::string NormalTwoPartSign<Base, Configured>::getSetAspect() const
{
    Lock lock(this->m_lock);
    // Before any Set the record holds drive code 0, so this gives the type's name for code 0, or
    // empty.
    return m_aspects.name(m_setCommand.driveCode);
}

template <class Base, class Configured>
std::string NormalTwoPartSign<Base, Configured>::getSetAspectText() const
{
    Lock lock(this->m_lock);
    return m_aspects.text(m_setCommand.driveCode);
}

template <class Base, class Configured>
std::string NormalTwoPartSign<Base, Configured>::getSetDimBrightText() const
{
    // readLocked takes the lock for this one read; only 0 reads DIM, any other value BRIGHT.
    return this->readLocked(m_setCommand.dimBright) == 0 ? "DIM" : "BRIGHT";
}

template <class Base, class Configured>
std::string NormalTwoPartSign<Base, Configured>::getSetAmberLanternsText() const
{
    Lock lock(this->m_lock);
    return m_aspects.lanternsText(true, m_setCommand.amber);
}

template <class Base, class Configured>
std::string NormalTwoPartSign<Base, Configured>::getSetRedLanternsText() const
{
    Lock lock(this->m_lock);
    return m_aspects.lanternsText(false, m_setCommand.red);
}

template <class Base, class Configured>
int NormalTwoPartSign<Base, Configured>::getAspectSetResult(int dimBright, const std::string &aspectKey) const
{
    Lock lock(this->m_lock);
    // Only 0 and 1 select a table; e.g. dimBright 2 returns not-available without a lookup.
    const ResultTable *table = dimBright == 0   ? &m_dimSetResults
                               : dimBright == 1 ? &m_brightSetResults
                                                : nullptr;
    if (table == nullptr)
        return RESULT_NOT_AVAILABLE;
    const auto found = table->find(aspectKey);
    return found != table->end() ? found->second : RESULT_NOT_AVAILABLE;
}

template <class Base, class Configured>
std::string NormalTwoPartSign<Base, Configured>::getStatusAspect() const
{
    Lock lock(this->m_lock);
    return m_aspects.name(m_status.driveCode);
}

template <class Base, class Configured>
std::string NormalTwoPartSign<Base, Configured>::getStatusAspectText() const
{
    Lock lock(this->m_lock);
    return m_aspects.text(m_status.driveCode);
}

template <class Base, class Configured>
std::string NormalTwoPartSign<Base, Configured>::getStatusDimBrightText() const
{
    Lock lock(this->m_lock);
    // While dark the shared status bit holds the heater state, so no dim/bright is reported.
    if (!m_status.lit)
        return "N/A";
    return m_status.dimBright == 1 ? "BRIGHT" : "DIM";
}

template <class Base, class Configured>
std::string NormalTwoPartSign<Base, Configured>::getStatusAmberLanternsText() const
{
    Lock lock(this->m_lock);
    return m_aspects.lanternsText(true, m_status.amber);
}

template <class Base, class Configured>
std::string NormalTwoPartSign<Base, Configured>::getStatusRedLanternsText() const
{
    Lock lock(this->m_lock);
    return m_aspects.lanternsText(false, m_status.red);
}

template <class Base, class Configured> bool NormalTwoPartSign<Base, Configured>::isAspectNotAsSet() const
{
    Lock lock(this->m_lock);
    // False while a Set awaits its status reply, so a change just commanded is not flagged before
    // the indicator has answered.
    return !this->m_setPending && m_status.driveCode != m_setCommand.driveCode;
}

template <class Base, class Configured> bool NormalTwoPartSign<Base, Configured>::isLanternNotAsSet() const
{
    Lock lock(this->m_lock);
    return !this->m_setPending && (m_status.red != m_setCommand.red || m_status.amber != m_setCommand.amber);
}

template <class Base, class Configured> bool NormalTwoPartSign<Base, Configured>::isDimBrightInverted() const
{
    Lock lock(this->m_lock);
    return !this->m_setPending && m_status.lit && m_status.dimBright != m_setCommand.dimBright;
}

template <class Base, class Configured> bool NormalTwoPartSign<Base, Configured>::isHeaterFailure() const
{
    Lock lock(this->m_lock);
    // heaterOk keeps its value from the last dark reply while the indicator is lit, so it counts
    // only when dark.
    return !m_status.lit && !m_status.heaterOk;
}

template <class Base, class Configured>
int NormalTwoPartSign<Base, Configured>::getAspectTestResult(const std::string &aspectKey) const
{
    Lock lock(this->m_lock);
    const auto found = m_aspectTestResults.find(aspectKey);
    return found != m_aspectTestResults.end() ? found->second : RESULT_NOT_AVAILABLE;
}

template <class Base, class Configured> std::string NormalTwoPartSign<Base, Configured>::getTestAspect() const
{
    Lock lock(this->m_lock);
    return m_aspects.name(m_testCommand.driveCode);
}

// The member definitions are in this file, so only these two pairings are instantiated; any other
// Base and Configured would fail to link.
template class NormalTwoPartSign<DynamicMS3, StaticMS3Normal>;
template class NormalTwoPartSign<DynamicMS4, StaticMS4Normal>;
