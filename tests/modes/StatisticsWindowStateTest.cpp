/*
 * Tests the statistics window from two sides. The statisticspages builders turn the counter
 * singletons into rows of caption, device column and total column. StatisticsWindowState tracks
 * mode, selection and the open blocks and aspect lists, and fills pages from them. Each test
 * starts and ends by destroying the link-site and statistics singletons, so counts from one test
 * do not reach the next. ' N/A' marks a column that does not apply to the addressing in use. Some
 * tests write their own catalogue into a temporary folder, because the aspect list captions come
 * from catalogue names.
 */
#include "modes/StatisticsWindowState.h"
#include "modes/StatisticsPages.h"
#include "support/LinkSite.h"
#include "support/TempProgramFolder.h"

#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/SignFamily.h"
#include "core/settings/Configuration.h"
#include "devices/StaticEMI.h"
#include "devices/StaticMS3Normal.h"
#include "devices/StaticMS4Normal.h"
#include "modes/ModeTable.h"
#include "statistics/CommsStatistics.h"
#include "statistics/EMI94xxStatistics.h"
#include "statistics/EMIStatistics.h"
#include "statistics/EMSStatistics.h"
#include "statistics/HDLCStatistics.h"
#include "statistics/MS3Statistics.h"
#include "statistics/MS4Statistics.h"
#include "statistics/TPRStatistics.h"
#include "statistics/VMSStatistics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pages = statisticspages;
using State = StatisticsWindowState;

// A host:port name for IP-addressed counters and selections.
constexpr const char *ipName = "127.0.0.1:5000";

// Drops the link-site singletons and each device statistics singleton, so the next getInstance
// starts from zero counts.
void destroyAll()
{
    linksite::destroySingletons();
    HDLCStatistics::destroyInstance();
    TPRStatistics::destroyInstance();
    EMIStatistics::destroyInstance();
    EMSStatistics::destroyInstance();
    VMSStatistics::destroyInstance();
    MS3Statistics::destroyInstance();
    MS4Statistics::destroyInstance();
    EMI94xxStatistics::destroyInstance();
}

class StatisticsWindowStateTest : public testing::Test {
protected:
    // Destroying in both SetUp and TearDown clears counts left by earlier suites as well as by
    // this one.
    void SetUp() override { destroyAll(); }
    void TearDown() override { destroyAll(); }

    // A catalogue of its own: `codes` standard aspect codes named "Aspect n", and aspect/lantern
    // combinations for the codes given.
    void loadCatalogue(int codes, const std::vector<int> &combinations)
    {
        // Binary mode writes the explicit CRLF line ends unchanged.
        std::ofstream csv(folder.path() / "test.csv", std::ios::binary);
        for (int code = 1; code <= codes; ++code)
            csv << "StandardAspectCode, " << code << ", Aspect " << code << ", A" << code << "\r\n";
        for (int code : combinations)
            csv << "AspectLanCombination, C" << code << ", " << code << ", Combination, no, no\r\n";
        csv.close();
        // A failed load ends this helper only; a fatal assertion in a void helper returns from the
        // helper, not from the test.
        ASSERT_TRUE(ConfigurationManager::getInstance()->load((folder.path() / "test.csv").string()));
    }

    TempProgramFolder folder;
    // Owns the static signs handed to the transponder by raw pointer, keeping them alive through
    // the state queries.
    std::vector<std::unique_ptr<StaticSign>> signs;
};

// --- Comms page --------------------------------------------------------------------------

struct CommsLayoutCase {
    bool successes;
    bool failures;
    int rows;
    const char *successesCaption;
    const char *failuresCaption;
    // Index of the Failures To Reply caption, which moves down by the attempt rows when the
    // Successful Replies block is open.
    int failuresRow;
    // Index of the Illegal Control Byte caption, which is the last row while its list is shut.
    int illegalRow;
};

TEST_F(StatisticsWindowStateTest, CommsPageRowsAndMarkersFollowTheOpenBlocks)
{
    // Two retries: three attempt rows per block.
    const CommsLayoutCase cases[] = {
        {false, false, 13, " Successful Replies       +", " Failures To Reply        +", 5, 12},
        {true, false, 16, " Successful Replies       -", " Failures To Reply      +", 8, 15},
        {false, true, 16, " Successful Replies       +", " Failures To Reply        -", 5, 15},
        {true, true, 19, " Successful Replies       -", " Failures To Reply      -", 8, 18},
    };
    // Worked example: there are 13 base rows, and each open block adds one row per attempt, here
    // 3. Opening successes moves Failures To Reply from 5 to 8 and the illegal row from 12 to 15.
    // Opening both blocks gives 19 rows. The '+' and '-' markers show closed and open, and their
    // padding differs.
    for (const CommsLayoutCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.successes << c.failures);
        // The third flag, the illegal list, stays shut, so the last row keeps its '+' caption.
        pages::CommsExpansion open{c.successes, c.failures, false};
        const StatisticsPage page = pages::comms({}, 3, open);
        ASSERT_EQ(static_cast<int>(page.size()), c.rows);
        EXPECT_EQ(page[4].caption, c.successesCaption);
        EXPECT_EQ(page[c.failuresRow].caption, c.failuresCaption);
        EXPECT_EQ(pages::failuresRow(3, open), c.failuresRow);
        EXPECT_EQ(pages::illegalRow(3, open), c.illegalRow);
        EXPECT_EQ(page[c.illegalRow].caption, " Illegal Control Byte     +");
        EXPECT_EQ(page.back().caption, " Illegal Control Byte     +");
    }
    pages::CommsExpansion both{true, true, false};
    const StatisticsPage page = pages::comms({}, 3, both);
    // Attempt rows sit directly under their block, numbered from 1; with successes open they fill
    // rows 5 to 7.
    EXPECT_EQ(page[5].caption, "            Attempt 1");
    EXPECT_EQ(page[7].caption, "            Attempt 3");
    // The header row has an empty caption, the selected device at its default address 1 shown in
    // decimal and hex, and the Total column.
    EXPECT_EQ(page[0], (StatisticsRow{"", " Address 001 (01H) ", " Total"}));
}

TEST_F(StatisticsWindowStateTest, CommsPageCountsTheDeviceAndTheTotal)
{
    CommsStatistics *stats = CommsStatistics::getInstance();
    stats->increment(5, CommsStatistics::PacketsTxed);
    stats->increment(6, CommsStatistics::PacketsTxed);
    stats->increment(5, CommsStatistics::PacketsWithBadParity);
    stats->incrementReplyAttempt(5, 1);
    stats->incrementByName(ipName, CommsStatistics::PacketsBroadcast);

    StatisticsSelection serial;
    serial.address = 5;
    pages::CommsExpansion open{true, false, false};
    StatisticsPage page = pages::comms(serial, 3, open);
    // Broadcasts have no per-device value under serial addressing, and the broadcast counted by IP
    // name is not part of the serial total.
    EXPECT_EQ(page[1], (StatisticsRow{" Packets Broadcast", " N/A", " 0"}));
    EXPECT_EQ(page[2], (StatisticsRow{" Packets Transmitted", " 1", " 2"}));
    // Reply attempt index 1 is shown as Attempt 2, the middle of rows 5 to 7 under the open block.
    EXPECT_EQ(page[6], (StatisticsRow{"            Attempt 2", " 1", " 1"}));
    // Parity errors are kept only as a total, so address 5's count shows in the total column and
    // the device column reads N/A.
    EXPECT_EQ(page[9], (StatisticsRow{" Parity Errors", " N/A", " 1"}));

    StatisticsSelection ip;
    ip.ipAddressing = true;
    ip.ipName = ipName;
    // Under IP addressing the header shows the IP name, and the broadcast counted by that name
    // appears in both columns.
    page = pages::comms(ip, 1, open);
    EXPECT_EQ(page[0].device, ipName);
    EXPECT_EQ(page[1], (StatisticsRow{" Packets Broadcast", " 1", " 1"}));
    // A name that is not an address replaces the header with a not-configured caption.
    ip.ipName = "not an address";
    EXPECT_EQ(pages::comms(ip, 1, open)[0].device, "IP & Port NOT Configured");
}

TEST_F(StatisticsWindowStateTest, AttemptRowsAreBoundedByTheCountersKept)
{
    // One row per attempt, never more than the 20 attempt counters; a negative setting is no retry.
    const std::pair<int, int> cases[] = {{0, 1}, {2, 3}, {19, 20}, {20, 20}, {500, 20}, {-4, 1}};
    for (const auto &[retries, rows] : cases)
        EXPECT_EQ(pages::attemptRows(retries), rows) << retries;

    // 40 retries would mean 41 attempts, but the rows stop at the 20 counters kept.
    Configuration::getInstance()->setSerialRetries(40);
    State state;
    // Releasing the Successful Replies row opens its block before the page is filled.
    state.rowReleased(State::pageComStats, pages::successesRow);
    const StatisticsPage page = state.fill(State::pageComStats);
    EXPECT_EQ(state.attemptCount(), 20);
    // 13 base rows plus 20 attempt rows give 33; attempts start on row 5, so Attempt 20 lands on
    // row 24.
    ASSERT_EQ(page.size(), 33u);
    EXPECT_EQ(page[24].caption, "            Attempt 20");
}

TEST_F(StatisticsWindowStateTest, IllegalControlBytesAreListedBelowTheirRowAndTheListClosesWhenEmpty)
{
    CommsStatistics *stats = CommsStatistics::getInstance();
    // All three codes are counted as messages, but 0x23 is not counted as a bad control; the list
    // below shows only 0x28 and 0xFF.
    for (uint8_t code : {uint8_t{0x28}, uint8_t{0xFF}, uint8_t{0x23}}) {
        stats->incrementMessage(9, code);
        if (code != 0x23)
            stats->increment(9, CommsStatistics::PacketsWithBadControl);
    }
    pages::CommsExpansion open{false, false, true};
    StatisticsPage page = pages::comms({}, 3, open);
    ASSERT_EQ(page.size(), 15u);
    EXPECT_EQ(page[12], (StatisticsRow{" Illegal Control Byte     -", " N/A", " 2"}));
    EXPECT_EQ(page[13], (StatisticsRow{"        Control Byte 0x28", " N/A", " 1"}));
    EXPECT_EQ(page[14], (StatisticsRow{"        Control Byte 0xFF", " N/A", " 1"}));

    // After the reset, the builder finds the illegal row counting nothing and clears open.illegal
    // through the reference it was given, leaving 13 rows.
    stats->reset();
    page = pages::comms({}, 3, open);
    EXPECT_FALSE(open.illegal);
    ASSERT_EQ(page.size(), 13u);
    EXPECT_EQ(page[12].caption, " Illegal Control Byte     +");
}

TEST_F(StatisticsWindowStateTest, CommsRowsOpenTheirBlocksOnlyWhereTheyStand)
{
    Configuration::getInstance()->setSerialRetries(2);
    State state;
    // The page is filled before the first release and again after successes opens, so the later
    // row numbers refer to the layout with that block open.
    state.fill(State::pageComStats);
    EXPECT_TRUE(state.rowReleased(State::pageComStats, 4));
    state.fill(State::pageComStats);
    EXPECT_FALSE(state.rowReleased(State::pageComStats, 5)); // an attempt row now
    EXPECT_TRUE(state.rowReleased(State::pageComStats, 8));  // Failures To Reply, K + 5
    EXPECT_TRUE(state.commsExpansion().failures);
    // The illegal row offers nothing while no illegal byte was counted.
    EXPECT_FALSE(state.rowReleased(State::pageComStats, 18));
    CommsStatistics::getInstance()->increment(3, CommsStatistics::PacketsWithBadControl);
    // Once one bad control is counted, row 18 opens its list; that row is the illegal row with
    // both blocks open at 3 attempts each (13 + 3 + 3 = 19 rows).
    EXPECT_TRUE(state.rowReleased(State::pageComStats, 18));
    EXPECT_TRUE(state.commsExpansion().illegal);
    // Row 1, Packets Broadcast, has no block to open.
    EXPECT_FALSE(state.rowReleased(State::pageComStats, 1));
}

TEST_F(StatisticsWindowStateTest, MessagesPageShowsNotApplicableByAddressing)
{
    CommsStatistics *stats = CommsStatistics::getInstance();
    stats->incrementMessage(4, 0x27);
    stats->incrementMessage(4, 0x2B);
    stats->incrementMessageByName(ipName, 0x27);
    StatisticsSelection serial;
    serial.address = 4;
    StatisticsPage page = pages::messages(serial);
    ASSERT_EQ(page.size(), 14u);
    // Under serial addressing a broadcast has no per-device value; address 4's message and the
    // IP-named one are not added together here.
    EXPECT_EQ(page[8], (StatisticsRow{" Flasher Synch Broadcasts", " N/A", " 1"}));
    EXPECT_EQ(page[10], (StatisticsRow{" Incomplete Multi-Messages", " 1", " 1"}));
    StatisticsSelection ip;
    ip.ipAddressing = true;
    ip.ipName = ipName;
    page = pages::messages(ip);
    EXPECT_EQ(page[8], (StatisticsRow{" Flasher Synch Broadcasts", " 1", " 1"}));
    // Incomplete multi-messages do not apply under IP addressing, in either column.
    EXPECT_EQ(page[10], (StatisticsRow{" Incomplete Multi-Messages", " N/A", " N/A"}));
}

TEST_F(StatisticsWindowStateTest, LccPagesCountByHdlcAddressInEitherAddressing)
{
    HDLCStatistics::getInstance()->increment(5, HDLCStatistics::FramesBroadcast);
    HDLCStatistics::getInstance()->increment(5, HDLCStatistics::ReceiveErrors);
    HDLCStatistics::getInstance()->incrementMessage(5, 64);
    TPRStatistics::getInstance()->increment(5, TPRStatistics::LineHogging);
    const StatisticsPage driver = pages::hdlcDriver(5);
    ASSERT_EQ(driver.size(), 11u);
    EXPECT_EQ(driver[1], (StatisticsRow{" Frames Broadcast", " N/A", " 1"}));
    EXPECT_EQ(driver[6], (StatisticsRow{" Franes Received Error", " 1", " 1"}));
    const StatisticsPage messages = pages::hdlcMessages(5);
    ASSERT_EQ(messages.size(), 29u);
    EXPECT_EQ(messages[20], (StatisticsRow{" Set Devices Complete", " 1", " 1"}));
    EXPECT_EQ(messages[25].device, " N/A");

    StatisticsSelection ip;
    ip.ipAddressing = true;
    ip.ipName = "anything";
    ip.address = 5;
    // Even under IP addressing, the transponder page counts by the HDLC address 5; only its header
    // uses the IP name.
    const StatisticsPage tpr = pages::transponder(ip);
    ASSERT_EQ(tpr.size(), 7u);
    EXPECT_EQ(tpr[0].device, " Address anything");
    EXPECT_EQ(tpr[5], (StatisticsRow{" Line Hogging", " 1", " 1"}));
}

// --- Device pages -------------------------------------------------------------------------

TEST_F(StatisticsWindowStateTest, DevicePagesHaveTheirRowsAndCaptions)
{
    bool closed = false;
    // Each case gives a built page, its expected row count and one caption at a chosen row,
    // checking both length and layout.
    const struct {
        StatisticsPage page;
        std::size_t rows;
        int row;
        const char *caption;
    } cases[] = {
        {pages::emi({}, closed), 11, 10, " Aspect Test Failures        +"},
        {pages::ems({}), 14, 13, " Heater Failures"},
        {pages::vms({}), 12, 11, " CRC Errors"},
        {pages::ms3({}, closed), 28, 24, " Red Lantern Failures (Intelligent)"},
        {pages::ms4({}, closed), 28, 27, " Aspect Test Failures        +"},
        {pages::emi94xx({}, closed), 10, 3, " Red Lanterns Faliures"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(c.page.size(), c.rows) << c.caption;
        EXPECT_EQ(c.page[c.row].caption, c.caption);
        EXPECT_EQ(c.page[0].total, " Total");
    }
}

TEST_F(StatisticsWindowStateTest, MsPagesAddBothPartsOfTheSelectedSign)
{
    MS3Statistics::getInstance()->increment(10, MSCounters::HeaterFailures);
    MS3Statistics::getInstance()->increment(10, MSCounters::HeaterFailures);
    MS3Statistics::getInstance()->increment(10, MSCounters::HeaterFailures);
    MS3Statistics::getInstance()->increment(11, MSCounters::HeaterFailures);
    MS3Statistics::getInstance()->increment(11, MSCounters::HeaterFailures);
    // The selected sign's EMS part is at 10 and its EMI part at 11, and the MS3 page adds both: 3
    // + 2 = 5.
    StatisticsSelection pair;
    pair.address = 11;
    pair.msSignAddress = 10;
    pair.msEmiAddress = 11;
    bool list = false;
    EXPECT_EQ(pages::ms3(pair, list)[13], (StatisticsRow{" Heater Failures", " 5", " 5"}));
    // Another device selected: the sums of address 1, twice.
    MS3Statistics::getInstance()->increment(1, MSCounters::Faulty);
    EXPECT_EQ(pages::ms3({}, list)[23].device, " 2");
}

TEST_F(StatisticsWindowStateTest, AspectListsNameTheFailedAspectsBelowTheirRow)
{
    loadCatalogue(62, {2, 7});
    EMI94xxStatistics *emi94xx = EMI94xxStatistics::getInstance();
    emi94xx->increment(3, EMI94xxStatistics::AspectTestFailures);
    for (int aspect : {0, 2, 7, 9}) // 9 has no combination: not listed
        emi94xx->incrementAspect(3, aspect);
    StatisticsSelection selected;
    selected.address = 3;
    bool open = true;
    // With the list open, the 10 base rows grow by three: aspect 0 gets its own caption, 2 and 7
    // take their combination names, and 9 is dropped.
    StatisticsPage page = pages::emi94xx(selected, open);
    ASSERT_EQ(page.size(), 13u);
    EXPECT_EQ(page[9].caption, " Aspect Test Failures        -");
    EXPECT_EQ(page[10], (StatisticsRow{"   Heater & Lanterns Test", " 1", " 1"}));
    EXPECT_EQ(page[11].caption, "   C2");
    EXPECT_EQ(page[12].caption, "   C7");

    // The MS3 list reads the EMI part and starts on row 28.
    MS3Statistics *ms3 = MS3Statistics::getInstance();
    ms3->increment(21, MSCounters::AspectTestFailures);
    ms3->incrementAspect(21, 0);
    selected.msEmiAddress = 21;
    page = pages::ms3(selected, open);
    ASSERT_EQ(page.size(), 29u);
    EXPECT_EQ(page[27].caption, " Aspect Test Failures        -");
    EXPECT_EQ(page[28], (StatisticsRow{"   Heater & Lanterns Test", " 1", " 1"}));

    // The EMI list names the catalogue's standard aspect codes by index.
    EMIStatistics::getInstance()->increment(3, EMIStatistics::AspectTestFailures);
    // Index 1 is the second standard code, 'Aspect 2'. It was counted on address 4, so the device
    // column for the selected address 3 reads 0 and only the total is 1.
    EMIStatistics::getInstance()->incrementAspect(4, 1);
    page = pages::emi(selected, open);
    ASSERT_EQ(page.size(), 12u);
    EXPECT_EQ(page[11], (StatisticsRow{"   Aspect 2", " 0", " 1"}));
}

TEST_F(StatisticsWindowStateTest, AListClosesWhenItsRowCountsNothing)
{
    State state;
    // Row 10 is the EMI Aspect Test Failures row; with nothing counted, releasing it opens
    // nothing.
    EXPECT_FALSE(state.rowReleased(State::pageEmi, 10));
    EMIStatistics::getInstance()->increment(7, EMIStatistics::AspectTestFailures);
    EXPECT_TRUE(state.rowReleased(State::pageEmi, 10));
    EXPECT_TRUE(state.aspectListOpen(State::pageEmi));
    // Row 9 has no list, so releasing it is refused while the list stays open.
    EXPECT_FALSE(state.rowReleased(State::pageEmi, 9));
    EMIStatistics::getInstance()->reset();
    // After the reset, the fill finds the row counting nothing, closes the list and returns the 11
    // base rows.
    EXPECT_EQ(state.fill(State::pageEmi).size(), 11u);
    EXPECT_FALSE(state.aspectListOpen(State::pageEmi));
}

TEST_F(StatisticsWindowStateTest, AspectListsEndAtTheLastCounterKept)
{
    // A catalogue with more standard aspect codes than the counters keep: the lists stop at the
    // last counter (EMI index 61, MS3 62) instead of reading past it.
    std::vector<int> all;
    // Codes 0 to 80 all get combinations, so no entry is dropped for lacking a name.
    for (int code = 0; code <= 80; ++code)
        all.push_back(code);
    loadCatalogue(80, all);
    EMIStatistics::getInstance()->increment(2, EMIStatistics::AspectTestFailures);
    EMIStatistics::getInstance()->incrementAspect(2, 61);
    MS3Statistics::getInstance()->increment(2, MSCounters::AspectTestFailures);
    MS3Statistics::getInstance()->incrementAspect(2, 62);
    StatisticsSelection selected;
    selected.address = 2;
    selected.msEmiAddress = 2;
    bool open = true;
    const StatisticsPage emi = pages::emi(selected, open);
    // One listed entry on top of the 11 base rows. Names go by position, so index 61 reads 'Aspect
    // 62'.
    ASSERT_EQ(emi.size(), 12u);
    EXPECT_EQ(emi.back().caption, "   Aspect 62");
    const StatisticsPage ms3 = pages::ms3(selected, open);
    ASSERT_EQ(ms3.size(), 29u);
    // MS3 names entries by combination code, so index 62 appears as C62 on the single listed row.
    EXPECT_EQ(ms3.back().caption, "   C62");
}

// --- Mode, selection and device type -------------------------------------------------------

TEST_F(StatisticsWindowStateTest, PageSetAndAddressingFollowTheModes)
{
    // activate is the page made active by the change, or -1 for none; caption is the window title
    // for the page set.
    struct Step {
        int mode;
        bool lcc;
        bool ip;
        int activate;
        const char *caption;
    };
    // The first OFF after a mode keeps that mode's page set and addressing, as after modeIp and
    // modeLcc; the second OFF in a row falls back to COMMS with serial addressing.
    const std::vector<Step> steps = {
        {modeIp, false, true, -1, "IP Statistics"},
        {modeOff, false, true, -1, "IP Statistics"},
        {modeOff, false, false, -1, "COMMS Statistics"},
        {modeLcc, true, false, State::pageHdlcDriver, "LCC - Transponder Statistics"},
        {modeOff, true, false, -1, "LCC - Transponder Statistics"},
        {modeTpr, false, false, State::pageComStats, "COMMS Statistics"},
        {modeMonitorHdlc, true, false, State::pageHdlcDriver, "LCC - Transponder Statistics"},
        {modeMonitorIp, false, true, State::pageComStats, "IP Statistics"},
    };
    State state;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.mode);
        state.setMode(step.mode);
        const State::Display shown = state.display();
        EXPECT_EQ(state.lccPages(), step.lcc);
        EXPECT_EQ(state.ipAddressing(), step.ip);
        EXPECT_EQ(shown.activate, step.activate);
        EXPECT_EQ(shown.caption, step.caption);
        // The HDLC driver page is visible only in the LCC set, and the EMI94xx page only outside
        // it.
        EXPECT_EQ(shown.visible[State::pageHdlcDriver], step.lcc);
        EXPECT_EQ(shown.visible[State::pageEmi94xx], !step.lcc);
        // Every later refresh of the same set makes the same page active again.
        EXPECT_EQ(state.display().activate, step.activate);
    }
}

TEST_F(StatisticsWindowStateTest, AddressesWrapAndZeroSelectsOne)
{
    // Stepping past 254 wraps to 1, stepping below 1 wraps to 254, and values in range pass
    // through unchanged.
    const std::pair<int, int> steps[] = {{254 + 1, 1}, {1 - 1, 254}, {17 + 1, 18}};
    for (const auto &[value, address] : steps)
        EXPECT_EQ(State::steppedAddress(value, 0), address);
    // Octal 0377 is 255 and is kept; 0400 is 256 and gives 0.
    EXPECT_EQ(State::typedAddress(0377), 255);
    EXPECT_EQ(State::typedAddress(0400), 0);
    State state;
    // A zero address and a zero LCC number are both taken as 1.
    state.setAddress(0);
    EXPECT_EQ(state.selection().address, 1);
    state.setLccNumber(0);
    EXPECT_EQ(state.lccNumber(), 1);
    state.setIpAddress(ipName);
    EXPECT_TRUE(state.ipAddressing());
    // Choosing a serial address after an IP name switches back to serial addressing.
    state.setAddress(9);
    EXPECT_FALSE(state.ipAddressing());
}

TEST_F(StatisticsWindowStateTest, DeviceTypeNamesThePartOfAnMs3OrMs4)
{
    auto tpr = linksite::transponder();
    // Registers a two-part sign under its own address and again at its EMI address, so either
    // address finds the same sign.
    auto addPair = [&](std::unique_ptr<StaticTwoPartSign> sign, uint8_t emi) {
        sign->setEmiAddress(emi);
        tpr->addStaticSign(sign.get());
        tpr->addStaticSignAt(sign.get(), emi);
        signs.push_back(std::move(sign));
    };
    addPair(std::make_unique<StaticMS3Normal>(tpr.get(), 10, "G", sfMS3, "MS3X", "S"), 11);
    addPair(std::make_unique<StaticMS4Normal>(tpr.get(), 20, "G", sfMS4, "MS4X", "S"), 21);
    signs.push_back(std::make_unique<StaticEMI>(tpr.get(), 30, "G", sfEMI, "EMI447", "S"));
    tpr->addStaticSign(signs.back().get());

    // emi and own are the selection's msEmiAddress and msSignAddress after the update; because the
    // same state runs every case, the EMI and unknown cases show that a sign without parts resets
    // both to 1.
    const struct {
        uint8_t address;
        const char *type;
        uint8_t emi;
        uint8_t own;
    } cases[] = {
        {11, "MS3X (EMI)", 11, 10}, {10, "MS3X (EMS)", 11, 10}, {20, "MS4X (TEXT)", 21, 20},
        {30, "EMI447", 1, 1},       {40, "UNDEFINED", 1, 1},
    };
    State state;
    for (const auto &c : cases) {
        state.setAddress(c.address);
        const State::DeviceType shown = state.updateDeviceType();
        EXPECT_EQ(shown.type, c.type);
        // Every case is serial, so the label is 'Address' and there is no IP port.
        EXPECT_EQ(shown.addressLabel, "Address");
        EXPECT_EQ(shown.ipPort, "UNDEFINED");
        EXPECT_EQ(state.selection().msEmiAddress, c.emi);
        EXPECT_EQ(state.selection().msSignAddress, c.own);
    }
}

TEST_F(StatisticsWindowStateTest, IpDeviceListAndTypeComeFromTheNames)
{
    // With no named signs, the list holds only 'UNDEFINED'.
    EXPECT_EQ(State::ipDeviceList(), std::vector<std::string>{"UNDEFINED"});
    auto tpr = linksite::transponder();
    auto ms3 = std::make_unique<StaticMS3Normal>(tpr.get(), "G", sfMS3, "MS3X", "S", "127.0.0.1:7000");
    ms3->setEmiName("127.0.0.1:6000");
    tpr->addStaticSignByName(ms3.get());
    tpr->addStaticSignByEmiName(ms3.get(), "127.0.0.1:6000");
    signs.push_back(std::move(ms3));
    signs.push_back(std::make_unique<StaticEMI>(tpr.get(), "G", sfEMI, "EMI447", "S", "127.0.0.1:8000"));
    tpr->addStaticSignByName(signs.back().get());
    // Names come out in ascending order rather than in the order they were registered, and sign
    // names and EMI names are mixed.
    EXPECT_EQ(State::ipDeviceList(),
              (std::vector<std::string>{"127.0.0.1:6000", "127.0.0.1:7000", "127.0.0.1:8000"}));

    State state;
    state.setMode(modeIp);
    // Selecting the EMI name finds the MS3 through its EMI registration and fills in the sign
    // part's name.
    state.setIpAddress("127.0.0.1:6000");
    State::DeviceType shown = state.updateDeviceType();
    EXPECT_EQ(shown.addressLabel, "IP Address");
    EXPECT_EQ(shown.type, "MS3X (EMI)");
    EXPECT_EQ(shown.ipPort, "127.0.0.1:6000");
    EXPECT_EQ(state.selection().msSignName, "127.0.0.1:7000");
    // A sign without parts resets msEmiName to 'UNDEFINED'.
    state.setIpAddress("127.0.0.1:8000");
    shown = state.updateDeviceType();
    EXPECT_EQ(shown.type, "EMI447");
    EXPECT_EQ(state.selection().msEmiName, "UNDEFINED");
}

TEST_F(StatisticsWindowStateTest, TransponderTypeInTheLccPages)
{
    COBS::getInstance()->addLCC(3, "L");
    COBS::getInstance()->getLCC(3)->addTransponder(5, "T");
    State state;
    // In LCC mode the type comes from the transponders of the chosen LCC in COBS.
    state.setMode(modeLcc);
    state.setLccNumber(3);
    state.setAddress(5);
    EXPECT_EQ(state.updateDeviceType().type, "TRANPONDER");
    // Address 6 is not a transponder of LCC 3, so every field is undefined and the address label
    // is empty.
    state.setAddress(6);
    const State::DeviceType shown = state.updateDeviceType();
    EXPECT_EQ(shown.type, "UNDEFINED");
    EXPECT_EQ(shown.ipPort, "UNDEFINED");
    EXPECT_TRUE(shown.addressLabel.empty());
}

TEST_F(StatisticsWindowStateTest, ResetClearsTheCountersAndClosesEveryBlockAndList)
{
    CommsStatistics::getInstance()->increment(2, CommsStatistics::PacketsWithBadControl);
    EMI94xxStatistics::getInstance()->increment(2, EMI94xxStatistics::AspectTestFailures);
    TPRStatistics::getInstance()->increment(2, TPRStatistics::FanFailure);
    State state;
    state.fill(State::pageComStats);
    ASSERT_TRUE(state.rowReleased(State::pageComStats, 4));
    // The illegal row is worked out from the current layout, because opening successes has already
    // moved it.
    ASSERT_TRUE(state.rowReleased(State::pageComStats,
                                  pages::illegalRow(state.attemptCount(), state.commsExpansion())));
    // Row 9 is the EMI94xx Aspect Test Failures row, which opens because a failure was counted.
    ASSERT_TRUE(state.rowReleased(State::pageEmi94xx, 9));
    // The reset both zeroes the counters and closes every block and list, so the refill is the
    // bare 13-row page.
    state.resetStatistics();
    EXPECT_FALSE(state.commsExpansion().successes);
    EXPECT_FALSE(state.commsExpansion().illegal);
    EXPECT_FALSE(state.aspectListOpen(State::pageEmi94xx));
    EXPECT_EQ(CommsStatistics::getInstance()->getCount(0, CommsStatistics::PacketsWithBadControl), 0u);
    EXPECT_EQ(TPRStatistics::getInstance()->getCount(0, TPRStatistics::FanFailure), 0u);
    EXPECT_EQ(state.fill(State::pageComStats).size(), 13u);
}

} // namespace
