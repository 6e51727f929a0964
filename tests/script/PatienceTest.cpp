// The patient wait for a run of events, here beside the script tests that wait for the longest runs:
// the shared support code has no test program of its own.
#include "support/Patience.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::MatchesRegex;

// With short bounds: a run that never ends gives up at its bound, one that stops at its patience,
// and each says which with the progress it saw.
TEST(Patience, AWaitForARunGivesUpSayingWhetherItStoppedOrWentOnTooLong)
{
    int events = 0;
    const auto never = [] { return false; };
    const ::testing::AssertionResult endless = waitWhileProgressing(
        never, [&] { return ++events; }, 50, 200);
    EXPECT_FALSE(endless);
    EXPECT_THAT(endless.message(),
                MatchesRegex("still going on after 200 ms: progress went from 1 to [0-9]+"));

    events = 0;
    const ::testing::AssertionResult stalled = waitWhileProgressing(
        never, [&] { return events < 5 ? ++events : events; }, 50, patientRunMs);
    EXPECT_FALSE(stalled);
    EXPECT_EQ(std::string(stalled.message()), "no progress within 50 ms: progress stayed at 5");

    events = 0;
    EXPECT_TRUE(waitWhileProgressing([&] { return events >= 5; }, [&] { return ++events; }));
}

} // namespace
