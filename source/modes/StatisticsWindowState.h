#pragma once
#include "modes/StatisticsPages.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the statistics window shows, as plain C++: which page set and page by the mode, which device
// by the address or IP name the main window gives, the device type texts, the expandable rows and
// every grid's rows. The window (forms/status/TFormStatistics) asks it and shows the answer.
class StatisticsWindowState {
public:
    // The pages in the order of the page control; each has one grid.
    enum Page : int {
        pageComStats,
        pageMsgStats,
        pageHdlcDriver,
        pageHdlcFrameStats,
        pageEmi,
        pageEms,
        pageVms,
        pageMs3,
        pageMs4,
        pageEmi94xx,
        pageTransponder,
        pageCount
    };
    static constexpr int initialPage = pageEmi94xx;

    // What UpdateDisplay changes: the visible tabs, the page made active (-1: none) and the caption.
    struct Display {
        std::array<bool, pageCount> visible{};
        int activate = -1;
        std::string caption;
    };

    // What UpdateDeviceType shows.
    struct DeviceType {
        std::string addressLabel; // empty: unchanged (LCC pages)
        std::string type;
        std::string ipPort;
    };

    void setMode(int mode);
    // 0 is taken as 1.
    void setLccNumber(uint8_t number);
    void setAddress(uint8_t address);
    void setIpAddress(const std::string &name);

    Display display() const;
    // Looks the selected device up in the site and takes both parts of an MS3 or MS4 from it.
    DeviceType updateDeviceType();

    // The IP devices of the tester configuration in name order ("UNDEFINED" when there is none).
    static std::vector<std::string> ipDeviceList();

    // The spinner and arrow keys step round 1..254; a typed value selects its low eight bits.
    static int steppedAddress(int value, int step);
    static uint8_t typedAddress(int value);

    // The rows of one grid, read now. The Comms page takes the attempt rows from the settings, and a
    // page closes its list when there is nothing left in it.
    StatisticsPage fill(int page);
    // A release of Enter or a mouse button on a grid row: true when it opened or closed a block or a
    // list (the window fills the grids again).
    bool rowReleased(int page, int row);
    // Closes every block and list, then resets the statistics singletons (not the script-defined
    // statistics).
    void resetStatistics();

    int mode() const { return m_mode; }
    int previousMode() const { return m_previousMode; }
    bool lccPages() const { return m_lccPages; }
    bool ipAddressing() const { return m_selection.ipAddressing; }
    uint8_t lccNumber() const { return m_lccNumber; }
    const StatisticsSelection &selection() const { return m_selection; }
    int attemptCount() const { return m_attemptCount; }
    const statisticspages::CommsExpansion &commsExpansion() const { return m_comms; }
    bool aspectListOpen(int page) const;

private:
    bool *aspectListMember(int page);
    void selectPair(bool ms4, int emiAddress, int signAddress, const std::string &emiName,
                    const std::string &signName, const std::string &mnemonic, DeviceType &shown);

    int m_mode = 11;
    int m_previousMode = 11;
    bool m_lccPages = false;
    bool m_previousLccPages = false;
    uint8_t m_lccNumber = 0;
    StatisticsSelection m_selection;
    statisticspages::CommsExpansion m_comms;
    bool m_emiAspectsExpanded = false;
    bool m_ms3AspectsExpanded = false;
    bool m_ms4AspectsExpanded = false;
    bool m_emi94xxAspectsExpanded = false;
    int m_attemptCount = 1;
};
