/*
 * Tests ControlMatrix, which turns a State (mode, device kind, busy, link and connection flags,
 * replay flags) into Controls: which lettered commands are shown and enabled and their captions,
 * plus the panel, action enables, short-cut keys and link text. update works on an existing
 * Controls and can keep what an earlier call set, as the H caption kept after LCC shows. So most
 * tests go through afterOff, which applies OFF before the mode under test. DeviceAddress::wrap and
 * the ModeTable rows are checked as well.
 */
#include "modes/ControlMatrix.h"
#include "core/catalogue/SignFamily.h"
#include "modes/DeviceAddress.h"
#include "modes/ModeTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CM = ControlMatrix;

// The commands as letters: shown ones in upper case when enabled, lower case when not.
std::string commandPattern(const CM::Controls &c)
{
    // Position i is letter 'A' + i. A hidden command adds nothing, so "" means no command is
    // shown; "aBc" means A shown but disabled, B enabled, C disabled.
    std::string out;
    for (int i = 0; i < CM::commandCount; ++i)
        if (c.commands[i].visible)
            out += c.commands[i].enabled ? static_cast<char>('A' + i) : static_cast<char>('a' + i);
    return out;
}

// Returns the Controls for state as reached from OFF, which the captions it checks depend on.
CM::Controls afterOff(CM::State state)
{
    // Every mode is entered from OFF, so the captions start from OFF's.
    CM::Controls c = CM::initial();
    // A default-constructed State is taken as OFF here, as the OFF short-cut test also relies on.
    CM::State off;
    CM::update(off, c);
    CM::update(state, c);
    return c;
}

// pattern is what commandPattern should give; captionA and captionH are the captions expected on
// commands 0 and 7.
struct CommandCase {
    const char *name;
    int mode;
    int kind;
    bool busy;
    bool typeKnown;
    bool connected;
    const char *pattern;
    const char *captionA;
    const char *captionH;
};

class CommandMatrix : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandMatrix, ShowsEnablesAndCaptionsByModeAndKind)
{
    const auto &p = GetParam();
    CM::State s;
    s.mode = p.mode;
    s.deviceKind = p.kind;
    s.busy = p.busy;
    s.signTypeKnown = p.typeKnown;
    s.ipConnected = p.connected;
    const auto c = afterOff(s);
    EXPECT_EQ(commandPattern(c), p.pattern);
    EXPECT_EQ(c.commands[0].caption, p.captionA);
    EXPECT_EQ(c.commands[7].caption, p.captionH);
}

// Each instance is named by its name field, so names must stay unique and be plain identifiers.
// The rows show, for example, that busy in TPR keeps all twelve commands shown but disables every
// one, that busy does not disable LCC, that IP without a connection enables only E and F, and that
// an unready script shows just five commands.
INSTANTIATE_TEST_SUITE_P(Modes, CommandMatrix,
                         testing::Values(CommandCase{"OffShowsNothing", modeOff, sfNone, false, false, false,
                                                     "", "SET", "SET ALL ASPECTS"},
                                         CommandCase{"TprUnknownDevice", modeTpr, sfNone, false, false, false,
                                                     "aBcDEFGhijkL", "SET", "SET ALL ASPECTS"},
                                         CommandCase{"TprEmi", modeTpr, sfEMI, false, true, false,
                                                     "ABCDEFGHIJKL", "SET ASPECT", "SET ALL ASPECTS"},
                                         CommandCase{"TprEmsHasNoAllAspects", modeTpr, sfEMS, false, true,
                                                     false, "ABCDEFGhIJKL", "SET MESSAGE", "SET ALL ASPECTS"},
                                         CommandCase{"TprVms", modeTpr, sfVMS, false, true, false,
                                                     "ABcdEFGHijKL", "SET FACE", "SET ALL FACES"},
                                         CommandCase{"TprBusy", modeTpr, sfEMI, true, true, false,
                                                     "abcdefghijkl", "SET ASPECT", "SET ALL ASPECTS"},
                                         CommandCase{"IpNotConnected", modeIp, sfEMI, false, true, false,
                                                     "abcdEFghijkl", "SET ASPECT", "SET ALL ASPECTS"},
                                         CommandCase{"IpConnected", modeIp, sfMS3, false, true, true,
                                                     "ABCDEFGHIJKL", "SET SIGN", "SET ALL ASPECTS"},
                                         CommandCase{"LccAlwaysEnabled", modeLcc, sfNone, true, false, false,
                                                     "ABCDEFGHIJKL", "SET DEVICES", "STATION STATUS REQUEST"},
                                         CommandCase{"MonitorShowsNothing", modeMonitor5Byte, sfEMI, false,
                                                     true, false, "", "SET", "SET ALL ASPECTS"},
                                         CommandCase{"ScriptNotReady", modeScript, sfNone, false, false,
                                                     false, "abcde", "AUTO RUN SCRIPT", "SET ALL ASPECTS"}),
                         [](const auto &info) { return std::string(info.param.name); });

// After LCC, OFF restores OFF's captions on A and L but H keeps LCC's caption; with hdlcLink set,
// the panel stays Transponder rather than Off.
TEST(ControlMatrix, OffAfterLccRestoresBasicCaptionsButKeepsH)
{
    CM::Controls c = CM::initial();
    CM::State s;
    s.mode = modeLcc;
    CM::update(s, c);
    s.mode = modeOff;
    s.hdlcLink = true;
    CM::update(s, c);
    EXPECT_EQ(c.commands[0].caption, "SET");
    EXPECT_EQ(c.commands[11].caption, "FAST POLL");
    EXPECT_EQ(c.commands[7].caption, "STATION STATUS REQUEST");
    // OFF after an HDLC mode keeps the transponder panel.
    EXPECT_EQ(c.panel, CM::Panel::Transponder);
}

TEST(ControlMatrix, PanelFollowsLinkAndMode)
{
    struct Row {
        int mode;
        bool hdlc, ip;
        CM::Panel panel;
    };
    // OFF with only ipLink set gives the Off panel; code 13 gives Panel::None.
    for (const Row &r :
         {Row{modeOff, false, true, CM::Panel::Off}, Row{modeIp, false, true, CM::Panel::Ip},
          Row{modeTpr, false, false, CM::Panel::Sign}, Row{modeLcc, true, false, CM::Panel::Transponder},
          Row{10 + 3, false, false, CM::Panel::None}}) {
        CM::State s;
        s.mode = r.mode;
        s.hdlcLink = r.hdlc;
        s.ipLink = r.ip;
        auto c = CM::initial();
        CM::update(s, c);
        EXPECT_EQ(c.panel, r.panel) << "mode " << r.mode;
    }
}

TEST(ControlMatrix, ModeKeysAndReplayControls)
{
    CM::State s;
    auto c = CM::initial();
    CM::update(s, c);
    // In the default state the P key belongs to auto step. Opening a replay log enables the replay
    // controls and moves P to replay play, leaving auto step at 0.
    EXPECT_TRUE(c.enabled[CM::actF2]);
    EXPECT_FALSE(c.enabled[CM::actF7]);
    EXPECT_TRUE(c.enabled[CM::actShowTerminal]);
    EXPECT_FALSE(c.enabled[CM::actReplayControls]);
    EXPECT_EQ(c.shortCuts[CM::scAutoStep], 'P');

    s.replayLogOpen = true;
    CM::update(s, c);
    EXPECT_TRUE(c.enabled[CM::actReplayControls]);
    EXPECT_EQ(c.shortCuts[CM::scReplayPlay], 'P');
    EXPECT_EQ(c.shortCuts[CM::scAutoStep], 0);

    // A replay that plays keeps every mode key but F7 off.
    s.replaying = true;
    CM::update(s, c);
    for (auto a : {CM::actF2, CM::actF3, CM::actF4, CM::actF5, CM::actF6, CM::actShowTerminal})
        EXPECT_FALSE(c.enabled[a]);

    // Resetting to a default State before TPR: F2 turns off, F7 and seek turn on, and the link
    // text reads RS485.
    s = {};
    s.mode = modeTpr;
    CM::update(s, c);
    EXPECT_FALSE(c.enabled[CM::actF2]);
    EXPECT_TRUE(c.enabled[CM::actF7]);
    EXPECT_TRUE(c.enabled[CM::actSeek]);
    EXPECT_EQ(c.linkText, "RS485");
}

TEST(ControlMatrix, IpBroadcastCommandsNeedAConnectionOnlyOverTcp)
{
    CM::State s;
    s.mode = modeIp;
    s.deviceKind = sfEMI;
    s.signTypeKnown = true;
    // Command 4 (E) is disabled when broadcasts go over TCP and no connection is up; with another
    // method, E and F are enabled though ipConnected is false.
    s.ipBroadcastTcp = true;
    auto c = afterOff(s);
    EXPECT_FALSE(c.commands[4].enabled);
    s.ipBroadcastTcp = false;
    c = afterOff(s);
    EXPECT_TRUE(c.commands[4].enabled);
    EXPECT_TRUE(c.commands[5].enabled);
}

// Connect is offered in IP mode only for a listed station that is not connected.
TEST(ControlMatrix, ConnectNeedsAListedStationNotYetConnected)
{
    struct Row {
        int mode;
        bool listed, connected, enabled;
    };
    // Only the first row enables Connect: IP mode, listed, not connected. IP script and OFF never
    // enable it.
    for (const Row &r :
         {Row{modeIp, true, false, true}, Row{modeIp, false, false, false}, Row{modeIp, true, true, false},
          Row{modeIpScript, true, false, false}, Row{modeOff, true, false, false}}) {
        CM::State s;
        s.mode = r.mode;
        s.ipDeviceListed = r.listed;
        s.ipConnected = r.connected;
        EXPECT_EQ(afterOff(s).enabled[CM::actConnect], r.enabled)
            << r.mode << " listed " << r.listed << " connected " << r.connected;
    }
}

TEST(ControlMatrix, IntelligentIpDeviceShowsM)
{
    CM::State s;
    s.mode = modeIp;
    s.deviceKind = sfEMI94xx;
    s.signTypeKnown = s.ipConnected = s.intelligentIpDevice = true;
    const auto c = afterOff(s);
    // Index 12 is a thirteenth command, M, past the twelve letters the other patterns show.
    EXPECT_TRUE(c.commands[12].visible);
    EXPECT_TRUE(c.commands[12].enabled);
    EXPECT_EQ(c.commands[12].caption, "REQ TEST RESULT (ALL)");
}

TEST(DeviceAddress, WrapsAtBothEnds)
{
    struct Row {
        int in, out;
    };
    // 0377 is octal for 255, so both wrap to 1; 0 and -1 wrap to 254. Values from 1 to 254 pass
    // unchanged.
    for (const Row &r :
         {Row{255, 1}, Row{0377, 1}, Row{0, 254}, Row{-1, 254}, Row{1, 1}, Row{254, 254}, Row{17, 17}})
        EXPECT_EQ(DeviceAddress::wrap(r.in), r.out) << r.in;
}

TEST(ModeTable, EveryModeHasOneRowAndOffKeepsTheLink)
{
    // Code 10 is the only code below modeCount with no row.
    for (int code = 0; code < ModeTable::modeCount; ++code) {
        const ModeInfo *row = ModeTable::find(code);
        if (code == 10)
            EXPECT_EQ(row, nullptr);
        else
            ASSERT_NE(row, nullptr) << code;
    }
    // raisesTiming is set for TPR only among these three modes. Leaving HDLC monitor keeps the
    // HDLC link and leaving IP script keeps the IP link; leaving TPR does not keep the IP link.
    EXPECT_TRUE(ModeTable::find(modeTpr)->raisesTiming);
    EXPECT_FALSE(ModeTable::find(modeLcc)->raisesTiming);
    EXPECT_FALSE(ModeTable::find(modeMonitorHdlc)->raisesTiming);
    EXPECT_TRUE(ModeTable::hdlcLinkAfterLeaving(modeMonitorHdlc));
    EXPECT_TRUE(ModeTable::ipLinkAfterLeaving(modeIpScript));
    EXPECT_FALSE(ModeTable::ipLinkAfterLeaving(modeTpr));
}

// Coming from OFF, whose C opens the device configuration, no other mode keeps that key: it would
// make the C command's letter ambiguous.
TEST(ControlMatrix, OnlyOffKeepsTheDeviceConfigurationKey)
{
    // Each of these modes, entered from OFF, clears the device-configuration short cut to 0.
    for (int mode : {modeTpr, modeIp, modeLcc, modeDiagnostic, modeTest, modeScript, modeIpScript}) {
        CM::State s;
        s.mode = mode;
        EXPECT_EQ(afterOff(s).shortCuts[CM::scDeviceConfig], 0) << mode;
    }
    CM::State off;
    EXPECT_EQ(afterOff(off).shortCuts[CM::scDeviceConfig], 'C');
}

} // namespace
