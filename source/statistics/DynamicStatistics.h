#pragma once
#include "core/base/Singleton.h"
#include "statistics/ClassLock.h"
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The statistics that test scripts define at run time and count themselves, per RS485 address (map 0
// the total over all addresses), per IP device and as a total over all IP devices. Values are signed
// 32-bit and stop at the largest value instead of wrapping. Process-wide singleton; every operation
// takes the class lock.
class DynamicStatistics : public Singleton<DynamicStatistics> {
public:
    static constexpr int rowCount = statistics::rowCount;
    static constexpr int32_t maximumValue = INT32_MAX;

    virtual ~DynamicStatistics();

    // The value after one increment: one higher, or the largest value once it is reached.
    static int32_t incremented(int32_t value) { return value < maximumValue ? value + 1 : maximumValue; }

    void defineStat(const std::string &name);
    bool isStatDefined(const std::string &name) const;
    int getStatCount() const;
    // The index-th defined name; the empty text outside 0 to count - 1.
    std::string getStatName(int index) const;

    std::string getGroupName() const;
    void setGroupName(const std::string &name);

    void increment(uint8_t address, const std::string &name);
    void incrementByName(const std::string &ipName, const std::string &name);

    int64_t getCount(uint8_t address, const std::string &name) const;
    int64_t getCountByName(const std::string &ipName, const std::string &name) const;
    int64_t getIpTotal(const std::string &name) const;

    // Forgets every statistic and value; the group name stays.
    void clear();
    // Every value to 0, the IP devices' values gone, the group name back to its default. The defined
    // statistics stay defined and listed, so names defined by an earlier run can still be counted.
    void reset();

    // Number of IP devices that have values of their own.
    std::size_t getIpDeviceCount() const;

private:
    friend class Singleton<DynamicStatistics>;
    using ValueMap = std::map<std::string, int32_t>;

    DynamicStatistics();
    DynamicStatistics(const DynamicStatistics &) = delete;
    DynamicStatistics &operator=(const DynamicStatistics &) = delete;

    static void addOne(ValueMap &values, const std::string &name);
    static int64_t valueOf(const ValueMap &values, const std::string &name);

    std::string m_groupName;
    std::array<ValueMap, rowCount> m_values;
    ValueMap m_ipTotalValues;
    std::map<std::string, ValueMap> m_ipValues;
    std::vector<std::string> m_statNames;
};
