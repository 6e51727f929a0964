/*
 * Keeps counters that scripts define by name, per RS485 address (m_values[0] is the total), per IP
 * name and as a total over IP names, all under one class lock. defineStat registers a name and
 * seeds it at 0 in every address map and in the IP total, but not in the per-IP maps. increment
 * can still create entries for a name that was never defined. clear forgets the names and all
 * values; reset keeps the names at 0, drops the per-IP maps and restores the default group name.
 */
#include "statistics/DynamicStatistics.h"

#include "core/threads/Lock.h"
#include "statistics/ClassLock.h"
#include "statistics/IpName.h"

#include <algorithm>

namespace {

const char *const defaultGroupName = "Dynamic Stats";

CriticalSection &classLock()
{
    return statistics::classLock<DynamicStatistics>();
}

} // namespace

DynamicStatistics::DynamicStatistics() : m_groupName(defaultGroupName) {}

DynamicStatistics::~DynamicStatistics() = default;

void DynamicStatistics::addOne(ValueMap &values, const std::string &name)
{
    // A script may count for as long as it likes: stop at the largest value rather than overflow.
    int32_t &value = values[name];
    // values[name] first inserts the name at 0 when it is missing, so counting an undefined name
    // creates its entry without adding it to m_statNames.
    value = incremented(value);
}

int64_t DynamicStatistics::valueOf(const ValueMap &values, const std::string &name)
{
    auto found = values.find(name);
    // A name never counted reads 0, and the map is not changed.
    return found == values.end() ? 0 : found->second;
}

void DynamicStatistics::defineStat(const std::string &name)
{
    Lock lock(classLock());
    // Defining a name twice changes nothing, so its values and its index are kept.
    if (std::find(m_statNames.begin(), m_statNames.end(), name) != m_statNames.end())
        return;
    for (ValueMap &values : m_values)
        values[name] = 0;
    m_ipTotalValues[name] = 0;
    // The position in m_statNames is the index getStatName answers.
    m_statNames.push_back(name);
}

bool DynamicStatistics::isStatDefined(const std::string &name) const
{
    Lock lock(classLock());
    return std::find(m_statNames.begin(), m_statNames.end(), name) != m_statNames.end();
}

int DynamicStatistics::getStatCount() const
{
    Lock lock(classLock());
    return static_cast<int>(m_statNames.size());
}

std::string DynamicStatistics::getStatName(int index) const
{
    Lock lock(classLock());
    // Out-of-range indices give the empty text.
    if (index < 0 || index >= static_cast<int>(m_statNames.size()))
        return "";
    return m_statNames[index];
}

std::string DynamicStatistics::getGroupName() const
{
    Lock lock(classLock());
    return m_groupName;
}

void DynamicStatistics::setGroupName(const std::string &name)
{
    Lock lock(classLock());
    m_groupName = name;
}

void DynamicStatistics::increment(uint8_t address, const std::string &name)
{
    Lock lock(classLock());
    // For example address 5 adds 1 to m_values[5] and to m_values[0]. Address 0 adds to the total
    // only once.
    if (address != 0)
        addOne(m_values[address], name);
    addOne(m_values[0], name);
}

void DynamicStatistics::incrementByName(const std::string &ipName, const std::string &name)
{
    // Checked before the lock. A name that is not an IP name still counts toward the IP total,
    // though it gets no map of its own.
    const bool named = statistics::isIpName(ipName);
    Lock lock(classLock());
    if (named)
        addOne(m_ipValues[ipName], name);
    addOne(m_ipTotalValues, name);
}

int64_t DynamicStatistics::getCount(uint8_t address, const std::string &name) const
{
    Lock lock(classLock());
    return valueOf(m_values[address], name);
}

int64_t DynamicStatistics::getCountByName(const std::string &ipName, const std::string &name) const
{
    // A name that is not an IP name reads 0 without taking the lock.
    if (!statistics::isIpName(ipName))
        return 0;
    Lock lock(classLock());
    auto device = m_ipValues.find(ipName);
    return device == m_ipValues.end() ? 0 : valueOf(device->second, name);
}

int64_t DynamicStatistics::getIpTotal(const std::string &name) const
{
    Lock lock(classLock());
    return valueOf(m_ipTotalValues, name);
}

void DynamicStatistics::clear()
{
    Lock lock(classLock());
    for (ValueMap &values : m_values)
        values.clear();
    m_ipTotalValues.clear();
    m_ipValues.clear();
    m_statNames.clear();
}

void DynamicStatistics::reset()
{
    Lock lock(classLock());
    // Values are zeroed but the entries are kept, so defined names still list and read 0.
    for (ValueMap &values : m_values)
        for (auto &entry : values)
            entry.second = 0;
    for (auto &entry : m_ipTotalValues)
        entry.second = 0;
    m_ipValues.clear();
    // Unlike clear, reset also restores the default group name.
    m_groupName = defaultGroupName;
}

std::size_t DynamicStatistics::getIpDeviceCount() const
{
    Lock lock(classLock());
    // Counts the IP names counted since the last reset or clear.
    return m_ipValues.size();
}
