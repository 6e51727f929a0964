/*
 * Checks the script's named data, meaning counters, arrays, text fields and the statistics store.
 * Each case runs a script and compares a flat list of what it left behind. outcome() renders
 * counters, arrays and fields as the viewer lists them, then DISPLAY texts and run-time errors, in
 * that order. One harness is reused across cases because opening a script resets the names. The
 * statistics tests destroy the DynamicStatistics singleton before and after, and clear it before
 * each case, so no count carries over between cases.
 */
#include "ScriptHarness.h"
#include "ScriptLogFiles.h"

#include "statistics/DynamicStatistics.h"

#include <gtest/gtest.h>

namespace {

// What a run leaves behind: counters, arrays and fields as the script viewer lists them, the
// DISPLAY texts and the run-time errors.
std::vector<std::string> outcome(ScriptHarness &harness)
{
    std::vector<std::string> lines;
    // Reads the processor's named data once, so counters, arrays and fields come from one
    // snapshot.
    const Processor::NamedData data = harness.processor->getNamedData();
    for (const auto &[name, value] : data.counters)
        lines.push_back(name + "=" + std::to_string(value));
    for (const auto &[name, elements] : data.arrays) {
        std::string text = name + "[";
        for (int32_t value : elements)
            text += std::to_string(value) + ",";
        lines.push_back(text + "]");
    }
    for (const auto &[name, text] : data.fields)
        lines.push_back(name + "='" + text + "'");
    for (const std::string &text : harness.displayed())
        lines.push_back("display " + text);
    for (const std::string &text : harness.runtimeErrors())
        lines.push_back("error " + text);
    return lines;
}

// name labels the failure, script is the list of lines, and after is the exact outcome() list
// expected.
struct Case {
    const char *name;
    std::vector<std::string> script;
    std::vector<std::string> after;
};

// Each script runs from a reset (so every name is undefined at its start).
TEST(NamedData, CountersArraysAndFieldsRunAsTheScriptSays)
{
    const Case cases[] = {
        {"a counter defined twice",
         {"DEFINECOUNTER \"c\"", "DEFINECOUNTER \"c\""},
         {"c=0", "error 1 (118) variable already exists"}},
        {"names differ in case; synonyms share a keyword",
         {"DEFINEVAR \"c\"", "DEFINEVARIABLE \"C\"", "INCVAR \"C\"", "INCVARIABLE \"C\"", "SETVAR \"c\", 7"},
         {"c=7", "C=2"}},
        // The viewer gets the stored name itself; expanding it again would read @B as a variable.
        {"a stored name with an at sign", {"DEFINECOUNTER \"a@@B\"", "SETCOUNTER \"a@@B\", 3"}, {"a@B=3"}},
        {"undefined counter", {"INCCOUNTER \"x\""}, {"error 0 (121) variable not found"}},
        {"undefined counter set", {"SETCOUNTER \"x\", 1"}, {"error 0 (121) variable not found"}},
        {"undefined counter read", {"@A := GETCOUNTER(\"x\")"}, {"error 0 (121) variable not found"}},
        {"a counter wraps",
         {"DEFINECOUNTER \"c\"", "SETCOUNTER \"c\", 2147483647", "INCCOUNTER \"c\""},
         {"c=-2147483648"}},
        {"names are expanded",
         {"@A := 3", "DEFINECOUNTER \"n@A\"", "SETCOUNTER \"n3\", 4", "@B := GETVAR(\"n@A\") * 2",
          "DISPLAY \"@1B\""},
         {"n3=4", "display 8"}},
        {"255 elements, the last index 254",
         {"DEFINEARRAY \"a\", 255", "SETARRAY \"a\", 254, 9", "@A := GETARRAY(\"a\", 254)", "DISPLAY \"@1A\"",
          "@A := GETARRAY(\"a\", 255)"},
         {std::string("a[") +
              [] {
                  std::string s;
                  for (int i = 0; i < 254; ++i)
                      s += "0,";
                  return s + "9,";
              }() +
              "]",
          "display 9", "error 4 (122) array index out of range"}},
        {"index -1",
         {"DEFINEARRAY \"a\", 1", "SETARRAY \"a\", -1, 1"},
         {"a[0,]", "error 1 (122) array index out of range"}},
        {"256 elements", {"DEFINEARRAY \"a\", 256"}, {"error 0 (131) maximum array size exceeded"}},
        {"an empty array",
         {"DEFINEARRAY \"z\", 0", "SETARRAY \"z\", 0, 1"},
         {"z[]", "error 1 (122) array index out of range"}},
        {"an array defined twice",
         {"DEFINEARRAY \"z\", 0", "DEFINEARRAY \"z\", 2"},
         {"z[]", "error 1 (117) array already exists"}},
        {"undefined array set", {"SETARRAY \"q\", 0, 1"}, {"error 0 (117) array not found"}},
        {"undefined array read", {"@A := GETARRAY(\"q\", 0)"}, {"error 0 (124) array not found"}},
        {"the index before the value",
         {"DEFINEARRAY \"a\", 3", "@A := 1", "SETARRAY \"a\", @A, @A + 1"},
         {"a[0,2,0,]"}},
        {"a field set without a definition is not listed and cannot be defined",
         {"SETFIELD \"f\", \"x@@\"", "DEFINEFIELD \"g\"", "SETFIELD \"g\", \"y\"", "DEFINEFIELD \"f\""},
         {"g='y'", "error 3 (120) field already exists"}},
        {"a field defined twice",
         {"DEFINEFIELD \"g\"", "DEFINEFIELD \"g\""},
         {"g=''", "error 1 (120) field already exists"}},
        {"an undefined field logged", {"LOGFIELD \"nothing\""}, {"error 0 (123) field not found"}},
    };
    ScriptHarness harness;
    // Each open resets the shared harness, so the errors and names of a case belong to its own
    // script alone.
    for (const Case &c : cases) {
        ASSERT_TRUE(harness.open(c.script)) << c.name;
        ASSERT_TRUE(harness.runToEnd()) << c.name;
        EXPECT_EQ(outcome(harness), c.after) << c.name;
    }
}

TEST(NamedData, AResetForgetsEveryNameSoTheSameRunDefinesThemAgain)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.open(
        {"DEFINECOUNTER \"c\"", "INCCOUNTER \"c\"", "DEFINEARRAY \"a\", 1", "DEFINEFIELD \"f\""}));
    // Running twice reports no "already exists" errors, and the counter stays 1 rather than 2.
    // This shows the second run started from forgotten names.
    ASSERT_TRUE(harness.runToEnd());
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(outcome(harness), (std::vector<std::string>{"c=1", "a[0,]", "f=''"}));
    // clearScripts drops all names, so the outcome is empty.
    harness.processor->clearScripts();
    EXPECT_TRUE(outcome(harness).empty());
}

TEST(NamedData, LogFieldWritesNameAndTextToTheScriptLog)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.open(
        {"DEFINEFIELD \"empty\"", "SETFIELD \"f@1A\", \"a b\"", "LOGFIELD \"f0\"", "LOGFIELD \"empty\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_TRUE(harness.runtimeErrors().empty());
    EXPECT_EQ(readFile(harness.processor->getCurrentLogFile()), "f0: a b\r\nempty: \r\n");
}

// Script-defined statistics: what a serial or IP script counts and reads back.
TEST(ScriptStatistics, CountPerAddressWithTheTotalInRowZero)
{
    DynamicStatistics::destroyInstance();
    const Case cases[] = {
        {"counting before the definition", {"INCSTAT 5, \"s\""}, {"error 0 (115) statistic not found"}},
        {"reading before the definition", {"@A := GETSTAT(5, \"s\")"}, {"error 0 (115) statistic not found"}},
        {"defined twice",
         {"DEFINESTAT \"s\"", "DEFINESTAT \"s\""},
         {"error 1 (119) statistic already exists"}},
        {"per address and the total; address 0 counts nothing; 256 only the total",
         {"DEFINESTAT \"s\"", "INCSTAT 5, \"s\"", "INCSTAT 5, \"s\"", "INCSTAT 2 + 3, \"s\"",
          "INCSTAT 6, \"s\"", "INCSTAT 0, \"s\"", "INCSTAT 256, \"s\"", "DISPLAY \"@1A @1B @1C\"",
          "@A := GETSTAT(5, \"s\")", "@B := GETSTAT(6, \"s\")", "@C := GETSTAT(0, \"s\")",
          "DISPLAY \"@1A @1B @1C\""},
         {"display 0 0 0", "display 3 1 5"}},
        {"the name is expanded; case counts",
         {"@A := 7", "DEFINESTAT \"n@A\"", "INCSTAT 1, \"n7\"", "INCSTAT 1, \"N7\""},
         {"error 3 (115) statistic not found"}},
    };
    ScriptHarness harness;
    for (const Case &c : cases) {
        // The main window empties the store before each run from the beginning.
        DynamicStatistics::getInstance()->clear();
        ASSERT_TRUE(harness.open(c.script)) << c.name;
        ASSERT_TRUE(harness.runToEnd()) << c.name;
        EXPECT_EQ(outcome(harness), c.after) << c.name;
    }
    DynamicStatistics::destroyInstance();
}

TEST(ScriptStatistics, TheLastGroupNameCaptionsTheStatistics)
{
    DynamicStatistics::destroyInstance();
    ScriptHarness harness;
    ASSERT_TRUE(harness.open({"DEFINESTATGROUP \"First\"", "DEFINESTATGROUP \"Run @1A\""}));
    ASSERT_TRUE(harness.runToEnd());
    // Only the last DEFINESTATGROUP is kept, with @1A expanded to 0.
    EXPECT_EQ(DynamicStatistics::getInstance()->getGroupName(), "Run 0");
    DynamicStatistics::destroyInstance();
}

TEST(ScriptStatistics, AnIpScriptCountsPerStationAndInTheIpTotal)
{
    DynamicStatistics::destroyInstance();
    ScriptHarness harness(Parser::IpScriptMode);
    ASSERT_TRUE(harness.open({"TESTER IP", "DEFINESTAT \"s\"", "INCSTAT \"127.0.0.1:50@1A\", \"s\"",
                              "INCSTAT \"127.0.0.1:500\", \"s\"", "INCSTAT \"not a station\", \"s\"",
                              "@A := GETSTAT(\"127.0.0.1:500\", \"s\")",
                              "@B := GETSTAT(\"not a station\", \"s\")", "DISPLAY \"@1A @1B\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(outcome(harness), (std::vector<std::string>{"display 2 0"}));
    EXPECT_EQ(DynamicStatistics::getInstance()->getIpTotal("s"), 3);
    DynamicStatistics::destroyInstance();
}

} // namespace
