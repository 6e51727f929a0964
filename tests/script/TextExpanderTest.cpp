/*
 * Checks TextExpander::expand on quoted literals against a plain array of 26 variables. Small
 * scripts are also run through the harness to see expanded DISPLAY texts, the window messages they
 * post, and a CALLSCRIPT file name built from a variable.
 */
#include "ScriptHarness.h"

#include "script/TextExpander.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

TEST(TextExpander, EscapesExpandAsTheTableSays)
{
    // Indexes 0 to 25 stand for @A to @Z, and every unset one stays 0.
    int32_t variables[26] = {};
    variables[0] = 42;  // @A
    variables[1] = 65;  // @B
    variables[2] = 5;   // @C
    variables[3] = 255; // @D
    variables[4] = -5;  // @E
    variables[5] = 0;   // @F
    // @ takes an optional width and radix letter before the variable letter, # takes hex digits,
    // and @@ is a literal @. An escape cut off at the end of the text is dropped, so "a@5" gives
    // "a". @bE shows -5 as 32 bits, and the last case shows a huge width ending at 255 characters
    // in all: 253 zeros and the two digits of 42.
    const std::pair<const char *, std::string> cases[] = {
        {"\"@F\"", "0"},
        {"\"@dF\"", "0"},
        {"\"@oF\"", "0"},
        {"\"@hF\"", "0"},
        {"\"@bF\"", "0"},
        {"\"@2F\"", "00"},
        {"\"@cB@F\"", "A0"},
        {"\"#41#42\"", "AB"},
        {"\"#4G\"", std::string(1, '\x40')},
        {"\"##41\"", std::string(1, '\x04') + "1"},
        {"\"@@\"", "@"},
        {"\"@A\"", "42"},
        {"\"@5A\"", "00042"},
        {"\"@3E\"", "-005"},
        {"\"@hD\"", "FF"},
        {"\"@4hD\"", "00FF"},
        {"\"@oD\"", "377"},
        {"\"@8bC\"", "00000101"},
        {"\"@bC\"", "101"},
        {"\"@bE\"", "11111111111111111111111111111011"},
        {"\"@cB\"", "A"},
        {"\"@3cB\"", "065"},
        {"\"@3dA\"", "042"},
        {"\"@ A\"", "42"},
        {"\"&TIM\"", "&TIM"},
        {"\"&X\"", "&X"},
        {"\"a#\"", "a"},
        {"\"a#4\"", "a"},
        {"\"a&\"", "a"},
        {"\"a@\"", "a"},
        {"\"a@5\"", "a"},
        {"\"\"", ""},
        {"\"@99999999999999A\"", std::string(255 - 2, '0').append("42")},
    };
    for (const auto &[literal, expected] : cases)
        EXPECT_EQ(TextExpander::expand(literal, variables), expected) << literal;
    // The time of day: "at hh:mm:ss.cc."
    const std::string timed = TextExpander::expand("\"at &TIME.\"", variables);
    // "at " is 3 characters, hh:mm:ss.cc is 11 and the final dot is 1, making 15. The digits sit
    // at 3-4, 6-7, 9-10 and 12-13, and the separators at 5, 8, 11 and 14 are checked together
    // below.
    ASSERT_EQ(timed.size(), 15u) << timed;
    for (std::size_t i : {3u, 4u, 6u, 7u, 9u, 10u, 12u, 13u})
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(timed[i]))) << timed;
    EXPECT_EQ(timed.substr(0, 3) + timed[5] + timed[8] + timed[11] + timed[14], "at ::..");
}

TEST(TextExpander, DisplayListsEachEntryAndTellsTheWindow)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.open({"@A := 7", "DISPLAY \"first @A\"", "DISPLAY \"second\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.displayed(), (std::vector<std::string>{"first 7", "second"}));
    std::vector<intptr_t> indexes;
    // Each DISPLAY posts WM_SCRIPT_MESSAGE with the index of its entry in wParam, so two displays
    // give 0 then 1. Other messages in the sink are skipped.
    for (const auto &m : harness.sink->messages())
        if (m.message == WM_SCRIPT_MESSAGE)
            indexes.push_back(m.wParam);
    EXPECT_EQ(indexes, (std::vector<intptr_t>{0, 1}));
}

// A variable equal to 0 is the digit 0 wherever a text is expanded: in what DISPLAY shows, and in
// the file name of CALLSCRIPT (expanded while the script loads, with every variable 0).
TEST(TextExpander, AVariableOfZeroIsWrittenAsADigit)
{
    ScriptHarness harness;
    // s.scr is what would load if @A expanded to nothing, and its text in the display list would
    // show that.
    harness.write("s.scr", {"DISPLAY \"wrong script\""});
    harness.write("s0.scr", {"DISPLAY \"script 0\""});
    ASSERT_TRUE(harness.open({"@E := 0", "DISPLAY \"E=@E\"", "CALLSCRIPT \"s@A.scr\""}));
    ASSERT_TRUE(harness.runToEnd());
    // No runtime error means s0.scr was found under the expanded name.
    EXPECT_TRUE(harness.runtimeErrors().empty());
    EXPECT_EQ(harness.displayed(), (std::vector<std::string>{"E=0", "script 0"}));
}

} // namespace
