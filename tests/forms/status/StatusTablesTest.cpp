/*
 * Checks the status window's pure lookup tables and text helpers, and the MS4 message layout,
 * without a window or a site model. Each test is a table of cases; each case goes through one
 * function and is compared with the expected result. The statusTables functions turn a mode, a
 * notification or a number into view flags, refresh lists, countdown steps, cell texts and tree
 * pictures. ms4message::prepare reads four lines through a two-lookup catalogue.
 * ms4message::choose then turns the prepared message, whether the EMI is active and whether a
 * bitmap was found into a state and up to four texts.
 */
#include "forms/status/StatusTables.h"
#include "core/threads/DateTimestamp.h"
#include "forms/common/MS4MessageLayout.h"

#include <gtest/gtest.h>

using namespace statusTables;
using ms4message::MS4State;

// The table shows the rules: modes 1, 6 and 9 set the first flag, 2 and 7 the second, and 0, 8 and
// 12 set neither. Mode 11 takes the flags of the mode before it: after 1 or 9 the first, after 2
// the second, after 0 or 11 neither. Mode 10 after 7 gives the second.
TEST(StatusTables, ViewFollowsTheModeAndOffKeepsTheViewOfTheModeLeft)
{
    struct Case {
        int mode, previous;
        ViewFlags view;
    };
    const Case cases[] = {
        {1, 11, {true, false}}, {6, 0, {true, false}},   {9, 8, {true, false}},    {2, 11, {false, true}},
        {7, 1, {false, true}},  {11, 1, {true, false}},  {11, 9, {true, false}},   {11, 2, {false, true}},
        {10, 7, {false, true}}, {11, 0, {false, false}}, {11, 11, {false, false}}, {0, 1, {false, false}},
        {8, 2, {false, false}}, {12, 6, {false, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(viewFor(c.mode, c.previous), c.view) << c.mode << " after " << c.previous;
}

// Address 255 is the broadcast address: FlasherSync (0x27) and Luminance (0x2A) refresh even when
// the device is not on display, while its 0x20 refreshes nothing. Any other address refreshes only
// when on display: 0x20, 0x23 and 0x31 each have their own refresh, 0x2B and 0x2C share
// MultiMessage, and 0x21, 0x24 and 0x26 give none.
TEST(StatusTables, SerialNotificationsRefreshByAddressAndCode)
{
    using R = std::vector<Refresh>;
    struct Case {
        uint8_t address;
        int code;
        bool onDisplay;
        R refresh;
    };
    const Case cases[] = {
        {255, 0x27, false, {Refresh::FlasherSync}},
        {255, 0x2A, false, {Refresh::Luminance}},
        {255, 0x20, true, {}},
        {3, 0x20, true, {Refresh::SetCommand}},
        {3, 0x23, true, {Refresh::StatusReply}},
        {3, 0x2B, true, {Refresh::MultiMessage}},
        {3, 0x2C, true, {Refresh::MultiMessage}},
        {3, 0x31, true, {Refresh::DeviceModification}},
        {3, 0x21, true, {}},
        {3, 0x24, true, {}},
        {3, 0x26, true, {}},
        {3, 0x20, false, {}},
        {3, 0x27, false, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(serialRefresh(c.address, c.code, c.onDisplay), c.refresh)
            << int(c.address) << " " << c.code;
}

// Multicast notifications behave like the serial broadcast. Unicast 0x27 and 0x2A map to the IP
// variants, and 0x27 refreshes even off display. The other unicast codes refresh only on display.
TEST(StatusTables, IpNotificationsRefreshByNameAndCode)
{
    using R = std::vector<Refresh>;
    struct Case {
        bool multicast;
        int code;
        bool onDisplay;
        R refresh;
    };
    const Case cases[] = {
        {true, 0x27, false, {Refresh::FlasherSync}},
        {true, 0x2A, true, {Refresh::Luminance}},
        {true, 0x20, true, {}},
        {false, 0x27, false, {Refresh::IpFlasherSync}},
        {false, 0x2A, true, {Refresh::IpLuminance}},
        {false, 0x20, true, {Refresh::SetCommand}},
        {false, 0x23, true, {Refresh::StatusReply}},
        {false, 0x2C, true, {Refresh::MultiMessage}},
        {false, 0x2B, true, {}}, // over IP only the complete message counts
        {false, 0x31, true, {Refresh::DeviceModification}},
        {false, 0x20, false, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ipRefresh(c.multicast, c.code, c.onDisplay), c.refresh) << c.multicast << " " << c.code;
}

// A timer that is running but not expired normally gives ShowCurrent. With delayCheck true and a
// delay of 0 it gives Refresh instead, as the fifth case shows.
TEST(StatusTables, CountDownStepOfTheIntelligentKinds)
{
    struct Case {
        bool delayCheck;
        int delay;
        bool running, expired;
        CountDown step;
    };
    const Case cases[] = {
        // MS3 Int and MS4 Int.
        {false, 5, false, false, CountDown::Refresh},
        {false, 0, false, false, CountDown::Refresh},
        {false, 5, true, true, CountDown::RefreshAndStop},
        {false, 5, true, false, CountDown::ShowCurrent},
        // EMI94xx: no delay always refreshes; a stopped timer with a delay leaves the group.
        {true, 0, true, false, CountDown::Refresh},
        {true, -1, false, false, CountDown::Refresh},
        {true, 5, false, false, CountDown::Leave},
        {true, 5, true, true, CountDown::RefreshAndStop},
        {true, 5, true, false, CountDown::ShowCurrent},
    };
    for (const Case &c : cases)
        EXPECT_EQ(countDownStep(c.delayCheck, c.delay, c.running, c.expired), c.step)
            << c.delayCheck << c.delay << c.running << c.expired;
}

// Each count is one more than its list because row 0 of the grid holds the titles, so entry i
// shows on row i+1. The serial list has 13 entries and the IP list 9, matching the 14 and 10 grid
// rows the window tests expect.
TEST(StatusTables, MessageRowsOfBothViews)
{
    const auto serial = messageRows(false);
    ASSERT_EQ(serial.size() + 1, size_t(serialMessageRowCount));
    EXPECT_STREQ(serial[0].title, " SET COMMAND");
    EXPECT_STREQ(serial[7].title, " MUL MSG INCOMPLETE");
    EXPECT_STREQ(serial[11].title, " FLAHSER SYNC");
    EXPECT_EQ(serial[12].code, 0x2A);
    const auto ip = messageRows(true);
    ASSERT_EQ(ip.size() + 1, size_t(ipMessageRowCount));
    const int ipCodes[] = {0x20, 0x22, 0x23, 0x24, 0x25, 0x30, 0x31, 0x27, 0x2A};
    for (size_t i = 0; i < ip.size(); ++i)
        EXPECT_EQ(ip[i].code, ipCodes[i]);
    // The separate IP grid lists the complete multi-message (0x2C) on its row 1.
    EXPECT_EQ(ipGridRows()[1].code, 0x2C);
}

// Worked texts: each data byte gives eight binary digits, then two hex digits, so 0x05 gives
// "00000101" and "05". The time is the last cell. deviceModificationText writes three octal digits
// and then the hex value with H: 200 is "310 (C8H)". A serial header puts octal(hex) before the
// mnemonic with no space; an IP header is the mnemonic alone. "NOT SPECIFIED" becomes an empty
// footer, and face 0 an empty line.
TEST(StatusTables, CellTexts)
{
    const DateTimestamp time(9, 5, 3, 70);
    const std::vector<std::string> cells = messageCells(0x05, 0xFF, time);
    EXPECT_EQ(cells, (std::vector<std::string>{"00000101", "05", "11111111", "FF", "09:05:03.07"}));
    EXPECT_EQ(messageCells(0x00, 0x00, time)[0], "00000000");
    EXPECT_EQ(ipBytesText(std::string("\x2C\x01\xAB", 3)), " 2C 01 AB");
    EXPECT_EQ(ipBytesText(""), "");
    EXPECT_EQ(deviceModificationText(15), "017 (0FH)");
    EXPECT_EQ(deviceModificationText(8), "010 (08H)");
    EXPECT_EQ(deviceModificationText(200), "310 (C8H)");
    EXPECT_EQ(signHeader(false, 15, "EMI442"), "017(0FH) EMI442");
    EXPECT_EQ(signHeader(false, 1, "EMS2x16"), "001(01H) EMS2x16");
    EXPECT_EQ(signHeader(true, 1, "EMS2x16"), "EMS2x16");
    EXPECT_EQ(twoPartHeader("MS3_2x16", "EMI442"), "MS3_2x16 (EMI442)");
    EXPECT_EQ(signFooter("NOT SPECIFIED"), "");
    EXPECT_EQ(signFooter("M1/1234A"), "M1/1234A");
    EXPECT_EQ(faceLine(0), "");
    EXPECT_EQ(faceLine(7), "FACE 07");
    EXPECT_EQ(hexAddressText(1), " 01H");
}

// resultPicture swaps 0 and 1, leaves 3, and sends 2 and any unlisted value to 0. testStageRows(n)
// is TEST 1, n stage rows and END TEST 2, and n below one is treated as one stage.
TEST(StatusTables, ResultGridRows)
{
    EXPECT_EQ(resultPicture(0), 1);
    EXPECT_EQ(resultPicture(1), 2);
    EXPECT_EQ(resultPicture(2), 0);
    EXPECT_EQ(resultPicture(3), 3);
    EXPECT_EQ(resultPicture(99), 0);
    EXPECT_EQ(testStageRows(3), (std::vector<std::string>{" TEST 1", " TEST 2 STAGE 1", " TEST 2 STAGE 2",
                                                          " TEST 2 STAGE 3", " END TEST 2"}));
    EXPECT_EQ(testStageRows(0).size(), 3u); // at least one stage
    const auto faces = faceRows();
    ASSERT_EQ(faces.size(), 16u);
    EXPECT_EQ(faces[0], " FACE 00");
    EXPECT_EQ(faces[15], " FACE 15");
}

// linkPicture gives 4 when not connected, 5 when connected but not responding, 6 when responding,
// and 8 when connected, not responding and the third flag is set. linkText ignores the responding
// flag while not connected.
TEST(StatusTables, TreePictures)
{
    EXPECT_EQ(statePicture(0), tpGood);
    EXPECT_EQ(statePicture(1), tpFaulty);
    EXPECT_EQ(statePicture(2), tpUnknown);
    EXPECT_EQ(groupPicture({1, 0, 10}), tpFaulty);
    EXPECT_EQ(groupPicture({1, 0, 1}), tpUnknown);
    EXPECT_EQ(groupPicture({1, 1}), tpGood);
    EXPECT_EQ(linkPicture(false, false, false), 4);
    EXPECT_EQ(linkPicture(true, false, false), 5);
    EXPECT_EQ(linkPicture(true, true, false), 6);
    EXPECT_EQ(linkPicture(true, false, true), 8);
    EXPECT_EQ(linkText(true, false), "Connected; Not Responding");
    EXPECT_EQ(linkText(true, true), "Connected; Responding");
    EXPECT_EQ(linkText(false, true), "Not Connected");
}

// The MS4 layout -----------------------------------------------------------------------------------

namespace {

// The first lookup knows only code 0xA2, which it names "Fog". The second accepts "Fog", "Queue"
// and "fog", and asks for the setting string to be shown only for "Queue".
ms4message::Catalogue catalogue()
{
    return {[](int code, std::string &text) {
                if (code != 0xA2)
                    return false;
                text = "Fog";
                return true;
            },
            [](const std::string &name, bool &displaySettingString) {
                displaySettingString = name == "Queue";
                return name == "Fog" || name == "Queue" || name == "fog";
            }};
}

struct LayoutCase {
    const char *name;
    std::array<std::string, 4> lines;
    bool emiActive;
    bool found;
    MS4State state;
    std::array<const char *, 4> texts; // null: left as it was
};

} // namespace

TEST(MS4MessageLayout, StateAndTextsFollowTheTable)
{
    const LayoutCase cases[] = {
        {"empty, EMI active", {"", "", "", ""}, true, false, MS4State::MS4Aspect, {"", "", nullptr, nullptr}},
        {"empty, EMI off", {"", "", "", ""}, false, false, MS4State::MS4AllText, {"", "", "", ""}},
        {"text, EMI off", {"A", "B", "C", "D"}, false, false, MS4State::MS4AllText, {"A", "B", "C", "D"}},
        {"one line, EMI on",
         {"A", "", "C", ""},
         true,
         false,
         MS4State::MS4A1Text,
         {"A", nullptr, nullptr, nullptr}},
        {"two lines, EMI on",
         {"A", "B", "C", "D"},
         true,
         false,
         MS4State::MS4A2Text,
         {"A", "B", "C", nullptr}},
        {"pictogram not found",
         {"LP Snow", "B", "", ""},
         false,
         false,
         MS4State::MS4AllText,
         {"LP Snow", "B", "", ""}},
        {"small, two lines",
         {"SP Fog", "B", "C", "D"},
         false,
         true,
         MS4State::MS4SP2Text,
         {"B", "C", "D", nullptr}},
        {"small, one line",
         {"P Fog", "B", "", ""},
         false,
         true,
         MS4State::MS4SP1Text,
         {"B", "", nullptr, nullptr}},
        {"small, no line",
         {"P Fog", "", "C", "D"},
         false,
         true,
         MS4State::MS4SP1Text,
         {"", "", "D", nullptr}},
        {"large, line 2",
         {"LP Fog", "B", "C", "D"},
         false,
         true,
         MS4State::MS4LP1Text,
         {"B", "C", "D", nullptr}},
        {"large, no line 2",
         {"LP Fog", "", "", "D"},
         false,
         true,
         MS4State::MS4LP1Text,
         {"", "", nullptr, nullptr}},
        {"small, EMI on, no line 2",
         {"P Fog", "", "", ""},
         true,
         false,
         MS4State::MS4SPA1Text,
         {"", "", nullptr, nullptr}},
        {"small, EMI on, found",
         {"P Fog", "B", "C", "D"},
         true,
         true,
         MS4State::MS4SPA2Text,
         {"B", "C", "D", nullptr}},
        {"large, EMI on, no line 2",
         {"LP Fog", "", "", ""},
         true,
         true,
         MS4State::MS4LPA1Text,
         {"", "", nullptr, nullptr}},
        {"large, EMI on, found",
         {"LP Fog", "B", "C", ""},
         true,
         true,
         MS4State::MS4LPA1Text,
         {"B", "C", nullptr, nullptr}},
        {"EMI on, not found",
         {"LP Fog", "B", "C", ""},
         true,
         false,
         MS4State::MS4A2Text,
         {"LP Fog", "B", "C", nullptr}},
    };
    for (const LayoutCase &c : cases) {
        // false means no test picture is looked for, so every case goes through the pictogram and
        // text rules only.
        const auto prepared = ms4message::prepare(c.lines, false, catalogue());
        const auto plan = ms4message::choose(prepared, c.emiActive, c.found);
        EXPECT_EQ(plan.state, c.state) << c.name;
        for (int i = 0; i < 4; ++i) {
            // value_or gives a readable placeholder when an expected text is missing, instead of
            // throwing from value().
            if (c.texts[i] == nullptr)
                EXPECT_FALSE(plan.texts[i].has_value()) << c.name << " text " << i + 1;
            else
                EXPECT_EQ(plan.texts[i].value_or("<kept>"), c.texts[i]) << c.name << " text " << i + 1;
        }
    }
}

TEST(MS4MessageLayout, PictogramsTestPicturesAndBitmapKeys)
{
    // A pictogram by its code: the rest of line 1 becomes line 2, line 4 is dropped.
    auto prepared = ms4message::prepare({std::string("\xFF\xA2Slow", 6), "B", "C", "D"}, false, catalogue());
    EXPECT_EQ(prepared.lines[0], "P Fog");
    EXPECT_EQ(prepared.lines[1], "Slow");
    EXPECT_EQ(prepared.lines[2], "B");
    EXPECT_EQ(prepared.lines[3], "C");
    EXPECT_EQ(prepared.size, ms4message::PictogramSize::Small);
    EXPECT_EQ(prepared.bitmapName, "Fog_small");

    // A pictogram that shows its name again puts it on line 2; the key is capitalised.
    prepared = ms4message::prepare({"lp QUEUE", "B", "", ""}, false, catalogue());
    EXPECT_EQ(prepared.size, ms4message::PictogramSize::None); // tokens are upper-case
    // Only the upper-case token LP is taken. The name QUEUE is looked up; the lookup accepts
    // "Queue", and the key is built from that form with "_large".
    prepared = ms4message::prepare({"LP QUEUE", "B", "", ""}, false, catalogue());
    EXPECT_EQ(prepared.bitmapName, "Queue_large");
    prepared = ms4message::prepare({"LP Queue", "B", "", ""}, false, catalogue());
    EXPECT_EQ(prepared.lines[1], "Queue");
    EXPECT_EQ(prepared.lines[2], "B");

    // Test picture 7 from character 150.
    prepared = ms4message::prepare({std::string(1, char(150)) + "x", "", "", ""}, true, catalogue());
    EXPECT_EQ(prepared.testPicture, 7);
    EXPECT_EQ(ms4message::choose(prepared, true, false).state, MS4State::MS4Test);

    // Blanks and control characters alone do not make a line present.
    EXPECT_FALSE(ms4message::isPresent(" \t\r"));
    EXPECT_TRUE(ms4message::isPresent(" a"));
}
