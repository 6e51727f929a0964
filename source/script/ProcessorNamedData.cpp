// The interpreter's named data: script counters, arrays and string fields, and the script-defined
// statistics that DynamicStatistics keeps for it.
#include "script/Processor.h"

#include "script/RuntimeException.h"
#include "script/ScriptError.h"
#include "statistics/DynamicStatistics.h"

#include <cstdint>

namespace {

// An array holds at most this many elements.
constexpr int32_t maximumArraySize = 255;

// Names a definition in the next place of its order.
void appendToOrder(std::map<int, std::string> &order, int &count, const std::string &name)
{
    // count is both the key and the running number, so iterating the map lists names in definition
    // order. The clear methods reset both together.
    order[count] = name;
    ++count;
}

} // namespace

bool Processor::counterExists(const std::string &name)
{
    Lock lock(m_lock);
    // The name is looked up as given, without expandText, unlike the define and get methods.
    return m_counters.count(name) != 0;
}

bool Processor::arrayExists(const std::string &name)
{
    Lock lock(m_lock);
    return m_arraySizes.count(name) != 0;
}

bool Processor::fieldExists(const std::string &name)
{
    Lock lock(m_lock);
    return m_fields.count(name) != 0;
}

void Processor::defineCounter(const std::string &name)
{
    Lock lock(m_lock);
    // The name is expanded first, so two texts that expand to the same key name one counter.
    const std::string key = expandText(name);
    if (m_counters.count(key))
        throw RuntimeException(ScriptError::VariableAlreadyExists);
    // A new counter starts at 0.
    m_counters[key] = 0;
    appendToOrder(m_counterOrder, m_counterCount, key);
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::incCounter(const std::string &name)
{
    Lock lock(m_lock);
    const auto found = m_counters.find(expandText(name));
    if (found == m_counters.end())
        throw RuntimeException(ScriptError::VariableNotFound);
    // Wraps past the largest value, as a 32-bit counter does.
    found->second = static_cast<int32_t>(static_cast<uint32_t>(found->second) + 1u);
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::setCounter(const std::string &name, int32_t value)
{
    Lock lock(m_lock);
    const auto found = m_counters.find(expandText(name));
    if (found == m_counters.end())
        throw RuntimeException(ScriptError::VariableNotFound);
    found->second = value;
    setStateNoLock(ProcessorState::LineDone);
}

int32_t Processor::getCounter(const std::string &name)
{
    Lock lock(m_lock);
    const auto found = m_counters.find(expandText(name));
    if (found == m_counters.end())
        throw RuntimeException(ScriptError::VariableNotFound);
    return found->second;
}

void Processor::defineArray(const std::string &name, int32_t size)
{
    Lock lock(m_lock);
    const std::string key = expandText(name);
    // Only the upper bound is tested: 255 passes and 256 throws. A size of 0 or less leaves every
    // index out of range.
    if (size > maximumArraySize)
        throw RuntimeException(ScriptError::MaximumArraySizeExceeded);
    // This is checked against the size table, which is also the table arrayExists reads.
    if (m_arraySizes.count(key))
        throw RuntimeException(ScriptError::ArrayAlreadyExists);
    // Elements are stored in a map per array, keyed by index, and each index below the size is set
    // to 0 here.
    auto &elements = m_arrays[key];
    for (int32_t i = 0; i < size; ++i)
        elements[i] = 0;
    m_arraySizes[key] = size;
    appendToOrder(m_arrayOrder, m_arrayCount, key);
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::setArray(const std::string &name, int32_t index, int32_t value)
{
    Lock lock(m_lock);
    const std::string key = expandText(name);
    const auto size = m_arraySizes.find(key);
    if (size == m_arraySizes.end())
        throw RuntimeException(ScriptError::SetArrayNotFound);
    // Example: an array of size 3 accepts indices 0 to 2, while 3 and -1 throw
    // ArrayIndexOutOfRange.
    if (index < 0 || index >= size->second)
        throw RuntimeException(ScriptError::ArrayIndexOutOfRange);
    m_arrays[key][index] = value;
    setStateNoLock(ProcessorState::LineDone);
}

int32_t Processor::getArray(const std::string &name, int32_t index)
{
    Lock lock(m_lock);
    const std::string key = expandText(name);
    const auto size = m_arraySizes.find(key);
    if (size == m_arraySizes.end())
        throw RuntimeException(ScriptError::GetArrayNotFound);
    if (index < 0 || index >= size->second)
        throw RuntimeException(ScriptError::ArrayIndexOutOfRange);
    return m_arrays[key][index];
}

int32_t Processor::getArraySize(const std::string &name)
{
    Lock lock(m_lock);
    // The name is used unexpanded, and an unknown array reports size 0 instead of throwing.
    const auto size = m_arraySizes.find(name);
    return size == m_arraySizes.end() ? 0 : size->second;
}

void Processor::defineField(const std::string &name)
{
    Lock lock(m_lock);
    const std::string key = expandText(name);
    if (m_fields.count(key))
        throw RuntimeException(ScriptError::FieldAlreadyExists);
    // The new field starts as an empty string.
    m_fields[key].clear();
    appendToOrder(m_fieldOrder, m_fieldCount, key);
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::setField(const std::string &name, const std::string &text)
{
    Lock lock(m_lock);
    // A field need not be defined first; one made here is not listed by the viewer.
    m_fields[expandText(name)] = expandText(text);
    setStateNoLock(ProcessorState::LineDone);
}

std::string Processor::getField(const std::string &name)
{
    Lock lock(m_lock);
    const auto found = m_fields.find(expandText(name));
    if (found == m_fields.end())
        throw RuntimeException(ScriptError::FieldNotFound);
    return found->second;
}

void Processor::logField(const std::string &name)
{
    Lock lock(m_lock);
    const std::string key = expandText(name);
    const auto found = m_fields.find(key);
    if (found == m_fields.end())
        throw RuntimeException(ScriptError::FieldNotFound);
    // writeLogLine locks m_lock again while this lock is held, which relies on the lock allowing
    // re-entry from the same thread.
    writeLogLine(key + ": " + found->second);
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::clearCounters()
{
    Lock lock(m_lock);
    // Order and count are reset along with the values, so the next definition is numbered 0 again.
    m_counters.clear();
    m_counterOrder.clear();
    m_counterCount = 0;
}

void Processor::clearArrays()
{
    Lock lock(m_lock);
    m_arrays.clear();
    m_arraySizes.clear();
    m_arrayOrder.clear();
    m_arrayCount = 0;
}

void Processor::clearFields()
{
    Lock lock(m_lock);
    m_fields.clear();
    m_fieldOrder.clear();
    m_fieldCount = 0;
}

Processor::NamedData Processor::getNamedData()
{
    Lock lock(m_lock);
    NamedData data;
    // Walks the order maps, so the viewer sees definitions in the order they were made. Fields
    // created only by setField are not in m_fieldOrder and are left out.
    for (const auto &[number, name] : m_counterOrder)
        data.counters.emplace_back(name, m_counters[name]);
    for (const auto &[number, name] : m_arrayOrder) {
        std::vector<int32_t> elements;
        const auto &stored = m_arrays[name];
        // Indices with no stored element read as 0, so the vector gets one entry for each index
        // below the size.
        for (int32_t i = 0; i < m_arraySizes[name]; ++i) {
            const auto element = stored.find(i);
            elements.push_back(element == stored.end() ? 0 : element->second);
        }
        data.arrays.emplace_back(name, std::move(elements));
    }
    for (const auto &[number, name] : m_fieldOrder)
        data.fields.emplace_back(name, m_fields[name]);
    return data;
}

// ---------------------------------------------------------------------------------------------
// Script-defined statistics

namespace {

std::string definedStatistic(Processor &processor, const std::string &name)
{
    // Expands the name and throws StatisticNotFound unless DynamicStatistics already knows it. The
    // expanded key is what the increments and reads then use.
    std::string key = processor.expandText(name);
    if (!DynamicStatistics::getInstance()->isStatDefined(key))
        throw RuntimeException(ScriptError::StatisticNotFound);
    return key;
}

} // namespace

void Processor::defineStat(const std::string &name)
{
    Lock lock(m_lock);
    const std::string key = expandText(name);
    DynamicStatistics &statistics = *DynamicStatistics::getInstance();
    // A repeated definition throws instead of resetting the statistic.
    if (statistics.isStatDefined(key))
        throw RuntimeException(ScriptError::StatisticAlreadyExists);
    statistics.defineStat(key);
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::defineStatGroup(const std::string &name)
{
    Lock lock(m_lock);
    // Only sets the group name in DynamicStatistics, without checking that any statistic is
    // defined.
    DynamicStatistics::getInstance()->setGroupName(expandText(name));
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::incStat(int32_t address, const std::string &name)
{
    Lock lock(m_lock);
    const std::string key = definedStatistic(*this, name);
    // The address keeps only its low eight bits and is not range-checked: 257 counts for address
    // 1.
    DynamicStatistics::getInstance()->increment(static_cast<uint8_t>(address), key);
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::incStatIp(const std::string &station, const std::string &name)
{
    Lock lock(m_lock);
    const std::string key = definedStatistic(*this, name);
    // The station text is passed on unexpanded and without requireIpStation.
    DynamicStatistics::getInstance()->incrementByName(station, key);
    setStateNoLock(ProcessorState::LineDone);
}

int32_t Processor::getStat(int32_t address, const std::string &name)
{
    Lock lock(m_lock);
    const std::string key = definedStatistic(*this, name);
    // The count is narrowed to int32_t for the script, after the same eight-bit wrap of the
    // address as incStat.
    return static_cast<int32_t>(
        DynamicStatistics::getInstance()->getCount(static_cast<uint8_t>(address), key));
}

int32_t Processor::getStatIp(const std::string &station, const std::string &name)
{
    Lock lock(m_lock);
    const std::string key = definedStatistic(*this, name);
    return static_cast<int32_t>(DynamicStatistics::getInstance()->getCountByName(station, key));
}
