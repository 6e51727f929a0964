#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The device whose counters the statistics window shows beside the totals: an RS485 or HDLC address,
// or an IP device name. For an MS3 or MS4 the window also keeps both parts' addresses and names,
// whose counters its MS3 and MS4 pages add up.
struct StatisticsSelection {
    static constexpr const char *undefined = "UNDEFINED";

    bool ipAddressing = false;
    uint8_t address = 1;
    std::string ipName;
    uint8_t msEmiAddress = 1;
    uint8_t msSignAddress = 1;
    std::string msEmiName = undefined;
    std::string msSignName = undefined;
};

// One grid row: caption, the selected device's value, the total.
struct StatisticsRow {
    std::string caption;
    std::string device;
    std::string total;
    bool operator==(const StatisticsRow &) const = default;
};

// Every row of one grid, row 0 the header.
using StatisticsPage = std::vector<StatisticsRow>;

// The row layouts of the statistics window's pages, read from the statistics singletons and the
// sign-type catalogue. Plain functions: the window only shows what they give.
namespace statisticspages {

inline constexpr const char *notApplicable = " N/A";

// The rows of the "Comms " page that open and close a block, and the blocks that are open.
struct CommsExpansion {
    bool successes = false;
    bool failures = false;
    bool illegal = false;
};

// The Comms page's Successful Replies row.
inline constexpr int successesRow = 4;

// Rows of the pages without their lists.
inline constexpr int commsRowsWithoutBlocks = 13;
inline constexpr int emiRows = 11;
inline constexpr int ms3Rows = 28;
inline constexpr int ms4Rows = 28;
inline constexpr int emi94xxRows = 10;

std::string countText(uint64_t count);
// " Address 012 (0AH) ".
std::string serialHeader(uint8_t address);
// The serial header, or the IP name when it is an IP device's, else "IP & Port NOT Configured".
std::string selectionHeader(const StatisticsSelection &selection);

// Attempt rows for the configured retries: one per attempt, bounded by the attempt counters kept.
int attemptRows(int retries);

// The rows of the Comms page that open its blocks, for K attempt rows and the blocks open.
int failuresRow(int attemptCount, const CommsExpansion &open);
int illegalRow(int attemptCount, const CommsExpansion &open);

// Serial/IP link pages. The comms page closes its illegal control byte list when there is nothing in it.
StatisticsPage comms(const StatisticsSelection &selection, int attemptCount, CommsExpansion &open);
StatisticsPage messages(const StatisticsSelection &selection);
// LCC pages, always by HDLC address.
StatisticsPage hdlcDriver(uint8_t address);
StatisticsPage hdlcMessages(uint8_t address);
StatisticsPage transponder(const StatisticsSelection &selection);

// Device pages. Those with an aspect list close it (listOpen) when its row counts nothing.
StatisticsPage emi(const StatisticsSelection &selection, bool &listOpen);
StatisticsPage ems(const StatisticsSelection &selection);
StatisticsPage vms(const StatisticsSelection &selection);
StatisticsPage ms3(const StatisticsSelection &selection, bool &listOpen);
StatisticsPage ms4(const StatisticsSelection &selection, bool &listOpen);
StatisticsPage emi94xx(const StatisticsSelection &selection, bool &listOpen);

// Whether the aspect list row of these pages counts anything (the list can open).
bool emiListCounts(const StatisticsSelection &selection);
bool ms3ListCounts(const StatisticsSelection &selection);
bool ms4ListCounts(const StatisticsSelection &selection);
bool emi94xxListCounts(const StatisticsSelection &selection);
// Whether any illegal control byte was counted in the total (the list can open).
bool illegalCounts(const StatisticsSelection &selection);

} // namespace statisticspages
