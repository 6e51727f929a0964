// The count-down and RE-end sequencing of the intelligent indicators, on fake timers.
#include "components/AspectSequencer.h"
#include "FakeTimerService.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Each TEST_F gets a new fixture, so every test starts from a sequencer that shows code 1 and has
// no timer running; `timers` is declared before `sequencer` so it already exists when the
// sequencer is built with a reference to it.
class Sequencing : public ::testing::Test {
protected:
    Sequencing()
    {
        // Every fake expiry goes to the sequencer, so `timers.advance` is the only thing that
        // moves a count-down or RE-end forward in these tests.
        timers.onFire = [this](int id) { sequencer.timerExpired(id); };
    }

    // Shows a code; the codes listed in `missing` have no picture.
    bool show(int code, const std::string &)
    {
        // Returning false without recording the code is how a missing picture reaches the
        // sequencer.
        if (missing.count(code))
            return false;
        shown.push_back(code);
        return true;
    }
    // The codes shown over the next `seconds`, one second at a time, as GetAspect reports them.
    std::vector<int> reported(int seconds)
    {
        // GetAspect is read only after each one-second step, so time 0 is never sampled. Repeats
        // are dropped, so for example 4 s of 7, 5 s of 6 and 2 s of 5 come back as {7, 6, 5}.
        std::vector<int> codes;
        for (int s = 0; s < seconds; ++s) {
            timers.advance(1000);
            if (codes.empty() || codes.back() != sequencer.GetAspect())
                codes.push_back(sequencer.GetAspect());
        }
        return codes;
    }
    void start(int code)
    {
        int delay = 0;
        std::string message;
        ASSERT_TRUE(sequencer.SetAspect(code, delay, message)) << message;
        // 1000 s is well past the 180 s RE-end and any count-down used here, so every timer the
        // first request started has fired and stopped before the test begins.
        timers.advance(1000 * 1000); // let the request's own timer run out
        // Cleared so that each test sees only the draws its own requests cause.
        shown.clear();
    }

    FakeTimerService timers;
    std::vector<int> shown;
    std::set<int> missing;
    // The third argument is an error text that `show` leaves untouched.
    AspectSequencer sequencer{timers, [this](int code, const std::string &mnemonic, std::string &) {
                                  return show(code, mnemonic);
                              }};
};

TEST_F(Sequencing, WorkedSequences)
{
    // `delay` is the returned seconds, and the cases expect it to be the number of later steps
    // times the 5 s default step: 2 to 5 draws 7 now, then 6 and 5, which gives 10; 2 to 37 has
    // three later steps, which gives 15.
    const struct {
        int from, request, delay;
        std::vector<int> shownAtOnce, shownLater; // later: over the next 200 s
    } cases[] = {
        {2, 5, 10, {7}, {6, 5}},  {7, 5, 5, {6}, {5}}, {2, 37, 15, {40}, {39, 38, 37}},
        {5, 9, 0, {9}, {}},       {9, 4, 0, {4}, {4}}, // the count-down timer runs once and shows STOP again
        {9, 3, 180, {3}, {1}},    {9, 9, 0, {}, {9}},  // the code already shown: drawn again at the expiry
        {38, 5, 10, {7}, {6, 5}},                      // the two scales do not compare
        {5, 6, 0, {6}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " to " + std::to_string(c.request));
        start(c.from);
        int delay = -1;
        std::string message;
        ASSERT_TRUE(sequencer.SetAspect(c.request, delay, message)) << message;
        EXPECT_EQ(delay, c.delay);
        EXPECT_EQ(shown, c.shownAtOnce);
        shown.clear();
        // 200 s covers the 180 s RE-end and every count-down here, and both timers are expected to
        // have stopped by then.
        timers.advance(200 * 1000);
        EXPECT_EQ(shown, c.shownLater);
        EXPECT_FALSE(timers.running(SequenceTimerService::countDownTimer));
        EXPECT_FALSE(timers.running(SequenceTimerService::reEndTimer));
    }
}

TEST_F(Sequencing, CountDownStepsFollowTheDelay)
{
    start(2);
    // With 5 s steps, 7 is shown for seconds 1 to 4, 6 for seconds 5 to 9, and 5 from second 10,
    // so 11 samples collapse to {7, 6, 5}.
    sequencer.SetCountDownDelay(5);
    int delay = 0;
    std::string message;
    ASSERT_TRUE(sequencer.SetAspect(5, delay, message));
    EXPECT_EQ(sequencer.GetAspect(), 7);
    EXPECT_EQ(reported(11), (std::vector<int>{7, 6, 5}));
    // The count-down finished at 10 s. The RE-end then has to hold 3 for exactly 180 s: 179 s
    // later it is still 3, and one second more shows 1.
    timers.advance(4000);
    ASSERT_TRUE(sequencer.SetAspect(3, delay, message));
    EXPECT_EQ(sequencer.GetAspect(), 3);
    timers.advance(179 * 1000);
    EXPECT_EQ(sequencer.GetAspect(), 3);
    timers.advance(1000);
    EXPECT_EQ(sequencer.GetAspect(), 1);
}

TEST_F(Sequencing, REInterruptsACountDown)
{
    start(2);
    int delay = 0;
    std::string message;
    ASSERT_TRUE(sequencer.SetAspect(5, delay, message));
    // After 5 s one step has run. The second request must cancel the count-down and start the
    // RE-end timer in its place.
    timers.advance(5000);
    ASSERT_TRUE(sequencer.SetAspect(3, delay, message));
    EXPECT_EQ(sequencer.GetAspect(), 3);
    EXPECT_FALSE(timers.running(SequenceTimerService::countDownTimer));
    EXPECT_TRUE(timers.running(SequenceTimerService::reEndTimer));
}

TEST_F(Sequencing, SwitchesChangeWhatIsShownAndWhen)
{
    start(2);
    sequencer.SetCountDownEnabled(false);
    int delay = -1;
    std::string message;
    ASSERT_TRUE(sequencer.SetAspect(5, delay, message));
    EXPECT_EQ(delay, 0);
    EXPECT_EQ(shown, std::vector<int>{5});
    ASSERT_TRUE(sequencer.SetAspect(3, delay, message));
    timers.advance(500 * 1000);
    EXPECT_EQ(sequencer.GetAspect(), 3) << "RE stays up without the count-down";

    // The switches persist through `start`, which only calls SetAspect and advances time.
    sequencer.SetCountDownEnabled(true);
    sequencer.SetActualAspectEnabled(false);
    start(2);
    ASSERT_TRUE(sequencer.SetAspect(5, delay, message));
    EXPECT_EQ(delay, 10);
    EXPECT_EQ(shown, std::vector<int>{5}) << "the requested code at once";
    shown.clear();
    timers.advance(100 * 1000);
    EXPECT_EQ(shown, std::vector<int>{5}) << "shown again at the expiry, then the timer stops";
    ASSERT_TRUE(sequencer.SetAspect(3, delay, message));
    EXPECT_EQ(delay, 180);
    timers.advance(500 * 1000);
    EXPECT_EQ(sequencer.GetAspect(), 3) << "OFF never follows";
}

TEST_F(Sequencing, AShownAtOnceRequestLeavesAnEarlierTimerRunning)
{
    start(2);
    int delay = 0;
    std::string message;
    ASSERT_TRUE(sequencer.SetAspect(5, delay, message)); // 40 shown, count-down running
    // 9 is drawn at once with delay 0, yet the count-down started by the request for 5 keeps
    // running.
    ASSERT_TRUE(sequencer.SetAspect(9, delay, message)); // 40 is more restrictive than 60
    EXPECT_EQ(delay, 0);
    EXPECT_TRUE(timers.running(SequenceTimerService::countDownTimer));
    shown.clear();
    // Its next expiry, at 5 s, redraws the current code 9 and then stops the timer.
    timers.advance(5000);
    EXPECT_EQ(shown, std::vector<int>{9});
    EXPECT_FALSE(timers.running(SequenceTimerService::countDownTimer));
}

TEST_F(Sequencing, MissingPicturesAndBadCodes)
{
    int delay = 0;
    std::string message;
    // Code 7 is the first count-down step from 2 to 5, and the message gives its mnemonic as '40'.
    // Because it cannot be drawn, the whole request fails and 2 stays shown.
    missing = {7};
    start(2);
    EXPECT_FALSE(sequencer.SetAspect(5, delay, message));
    EXPECT_EQ(message, "aspect mnemonic '40' not found.");
    EXPECT_EQ(sequencer.GetAspect(), 2);
    EXPECT_FALSE(sequencer.SetAspect(256, delay, message));
    EXPECT_EQ(message, "aspect code 256 is out of range.");
    EXPECT_FALSE(sequencer.SetAspect(-1, delay, message));
    EXPECT_EQ(sequencer.GetAspect(), 2);

    // A step that cannot be shown at an expiry is tried again at the next one.
    missing.clear();
    start(2);
    ASSERT_TRUE(sequencer.SetAspect(5, delay, message));
    // Expiries at 5, 10 and 15 s all fail to draw 6, so 7 stays shown and the timer keeps running.
    // After the picture is back, 6 is drawn at 20 s and 5 at 25 s.
    missing = {6};
    timers.advance(15000);
    EXPECT_EQ(sequencer.GetAspect(), 7);
    EXPECT_TRUE(timers.running(SequenceTimerService::countDownTimer));
    missing.clear();
    timers.advance(10000);
    EXPECT_EQ(sequencer.GetAspect(), 5);
}

TEST_F(Sequencing, PropertiesAndTables)
{
    const struct {
        int written, read;
    } delays[] = {{0, 1}, {-4, 1}, {12, 12}, {33, 32}};
    for (const auto &d : delays) {
        sequencer.SetCountDownDelay(d.written);
        EXPECT_EQ(sequencer.GetCountDownDelay(), d.read);
    }
    // The RE-end delay has no such bound.
    sequencer.SetREENDDelay(100000);
    EXPECT_EQ(sequencer.GetREENDDelay(), 100000);
    EXPECT_EQ(AspectSequencer::getMnemonic(0), "UNDEFINED");
    EXPECT_EQ(AspectSequencer::getMnemonic(62), "END(P)");
    EXPECT_EQ(AspectSequencer::getMnemonic(63), "OFF");
    // Codes past 63 up to 255 are expected to give the same mnemonic as 63.
    EXPECT_EQ(AspectSequencer::getMnemonic(255), "OFF");
    EXPECT_TRUE(sequencer.moreRestrictive(4, 37)) << "STOP is on both scales";
    EXPECT_FALSE(sequencer.moreRestrictive(5, 38)) << "plain and R do not compare";
    EXPECT_FALSE(sequencer.moreRestrictive(55, 4)) << "equal ranks";
    EXPECT_FALSE(sequencer.moreRestrictive(14, 13));
    EXPECT_EQ(sequencer.GetAspect(), 1);

    // CountdownDelay alone computes and sets the modes, nothing else.
    int delay = 0;
    // With 12 s steps, 2 to 37 takes three later steps, so 3 × 12 = 36.
    sequencer.SetCountDownDelay(12);
    sequencer.CountdownDelay(2, 37, delay);
    EXPECT_EQ(delay, 36);
    EXPECT_TRUE(sequencer.countDownMode());
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(timers.running(SequenceTimerService::countDownTimer));
}

} // namespace
