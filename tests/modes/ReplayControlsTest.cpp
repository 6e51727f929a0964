/*
 * Tests the replay buttons, speed table and replay-log name check of ReplayControls, and the
 * filter action table of LogFilterActions. Each button row builds a fresh ReplayControls and makes
 * its 'before' presses, ignoring what they return. It then compares the commands returned by the
 * last press and the three flags left behind. The action table test checks that every name and
 * every (map, key) pair is distinct. It then drives apply and tick against a Logger.
 */
#include "modes/ReplayControls.h"
#include "modes/LogFilterActions.h"

#include "core/log/LogFilterFlag.h"
#include "core/log/Logger.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using C = ReplayControls::Command;

// Each press from each state: what the replayer is told and the state after (PLAY down, PAUSE
// down, replaying).
TEST(ReplayControls, EachPressFromEachState)
{
    // Picks which ReplayControls method the lambda below calls; Stop is the default branch, so any
    // value other than the first three presses STOP.
    enum Press { Play, Pause, Step, Stop };
    struct Row {
        const char *what;
        std::vector<Press> before;
        Press press;
        std::vector<C> told;
        bool play, pause, replaying;
    };
    // Each row is a label, the presses made first, the press under test, the commands it must
    // return in order, then playDown, pauseDown and replaying. For example, 'armed PLAY' presses
    // PAUSE first, so PLAY returns ResetStatistics, Start, Pause and leaves both buttons down.
    const Row rows[] = {
        {"idle PLAY", {}, Play, {C::ResetStatistics, C::Start}, true, false, true},
        {"idle STEP", {}, Step, {C::Start, C::Pause}, true, true, true},
        {"idle PAUSE", {}, Pause, {}, false, true, false},
        {"idle STOP", {}, Stop, {}, false, false, false},
        {"armed PLAY", {Pause}, Play, {C::ResetStatistics, C::Start, C::Pause}, true, true, true},
        {"armed PAUSE", {Pause}, Pause, {C::Resume}, false, false, false},
        {"armed STOP", {Pause}, Stop, {}, false, true, false},
        {"armed STEP", {Pause}, Step, {C::Step}, false, true, true},
        {"armed, stepped, STOP", {Pause, Step}, Stop, {}, false, false, false},
        {"playing PLAY", {Play}, Play, {}, true, false, true},
        {"playing PAUSE", {Play}, Pause, {C::Pause}, true, true, true},
        {"playing STEP", {Play}, Step, {C::Pause}, true, true, true},
        {"playing STOP", {Play}, Stop, {C::Stop}, false, false, false},
        {"paused PAUSE", {Play, Pause}, Pause, {C::Resume}, true, false, true},
        {"paused STEP", {Play, Pause}, Step, {C::Step}, true, true, true},
        {"paused STOP", {Play, Pause}, Stop, {C::Stop}, false, false, false},
    };
    for (const Row &r : rows) {
        // A new object for every row, so no state carries from one row into the next.
        ReplayControls c;
        const auto press = [&](Press p) {
            switch (p) {
            case Play:
                return c.play();
            case Pause:
                return c.pause();
            case Step:
                return c.step();
            default:
                return c.stop();
            }
        };
        for (Press p : r.before)
            press(p);
        // The whole command vector is compared, so both the order and the number of commands
        // matter.
        EXPECT_EQ(press(r.press), r.told) << r.what;
        EXPECT_EQ(c.playDown(), r.play) << r.what;
        EXPECT_EQ(c.pauseDown(), r.pause) << r.what;
        EXPECT_EQ(c.replaying(), r.replaying) << r.what;
    }
    // STEP from idle starts a paused replay; finished() must then release both buttons and end
    // replaying.
    ReplayControls paused;
    paused.step();
    paused.finished();
    EXPECT_FALSE(paused.playDown() || paused.pauseDown() || paused.replaying());
}

TEST(ReplayControls, SpeedsAndReplayLogNames)
{
    // Expected factor for each speed tag in order; tag 4 is the real-time entry.
    const double factors[] = {5, 4, 3, 2, 1, 0.5, 1.0 / 3, 0.25, 0.2};
    for (int tag = 0; tag < ReplayControls::speedCount; ++tag)
        EXPECT_DOUBLE_EQ(ReplayControls::speedFactor(tag), factors[tag]) << tag;
    // A tag outside the table, such as 9, falls back to real time, 1.0.
    EXPECT_DOUBLE_EQ(ReplayControls::speedFactor(9), 1.0);
    EXPECT_STREQ(ReplayControls::speedCaption(4), "Real time");
    EXPECT_STREQ(ReplayControls::speedCaption(8), "Fifth");
    // As these cases show, a name counts only when its last path part starts with upper-case
    // 5BYTE; a matching folder, a prefix, a shortened name or lower case are all rejected.
    EXPECT_TRUE(ReplayControls::isReplayLog("/x/LOG/5BYTE_2026_01_01_00_00_00(1).LOG"));
    EXPECT_TRUE(ReplayControls::isReplayLog("5BYTE"));
    for (const char *other : {"/x/5BYTE/IP_PKT_1.log", "HDLC_1.log", "5BYT.log", "x5BYTE.log", "5byte_1.log"})
        EXPECT_FALSE(ReplayControls::isReplayLog(other)) << other;
}

TEST(LogFilterActions, FiftyFiveActionsOneEntryEachAndTheBroadcastPair)
{
    const auto &rows = LogFilterActions::rows();
    ASSERT_EQ(rows.size(), 55u);
    std::set<std::string> names;
    std::set<std::pair<int, int>> keys;
    for (const auto &r : rows) {
        names.insert(r.name);
        // Keying by map and key together lets one key value appear once in each map.
        keys.insert({static_cast<int>(r.map), r.key});
    }
    EXPECT_EQ(names.size(), 55u);
    EXPECT_EQ(keys.size(), 55u);
    // No action for AMS, nor for 0x44 and the illegal codes.
    EXPECT_EQ(keys.count({static_cast<int>(LogFilterActions::Map::Flag), LF_AMS}), 0u);
    EXPECT_EQ(keys.count({static_cast<int>(LogFilterActions::Map::Ci), 0x44}), 0u);

    // Only the CI filters of this logger are read and written below.
    Logger logger(nullptr, nullptr, nullptr);
    const LogFilterActions::Row *pair = nullptr;
    for (const auto &r : rows)
        if (std::string(r.name) == "ActionFilterSignalBroadcast")
            pair = &r;
    ASSERT_NE(pair, nullptr);
    // Applying false to the broadcast pair clears both of its CI codes, 0x47 and 0x48.
    LogFilterActions::apply(logger, *pair, false);
    EXPECT_FALSE(logger.getCiFilter(0x47));
    EXPECT_FALSE(logger.getCiFilter(0x48));
    logger.storeCiFilter(0x48, true);
    // With only 0x48 set, tick reports true, so the pair's tick follows its second code and not
    // its first.
    EXPECT_TRUE(LogFilterActions::tick(logger, *pair)) << "the pair reads as its second code";
    // Applying false to every row must leave each one unticked, including the pair that was just
    // set.
    for (const auto &r : rows) {
        LogFilterActions::apply(logger, r, false);
        EXPECT_FALSE(LogFilterActions::tick(logger, r)) << r.name;
    }
}

} // namespace
