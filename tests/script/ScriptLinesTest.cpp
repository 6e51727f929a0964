#include "script/ScriptLines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The store of a script's lines: every line by its number with its text, and the walk over the
// lines that hold text, which names each by its number.

namespace {

using Walked = std::vector<std::pair<int, std::string>>;

Walked walk(const ScriptLines &lines, int from = 0)
{
    Walked walked;
    for (const ScriptLines::TextLine line : lines.textLines(from))
        walked.emplace_back(line.number, std::string(line.text));
    return walked;
}

// Lines 0..10: text, blanks, empty and blanks that repeat, change and come back.
ScriptLines someLines()
{
    ScriptLines lines;
    for (const char *text : {"@A := 1", " ", " ", "", " ", "\t", "LABEL x", " \t", " \t", " \t", ""})
        lines.append(text);
    return lines;
}

TEST(ScriptLines, EveryLineKeepsItsTextAndTheWalkGivesTheLinesWithTextByNumber)
{
    const ScriptLines lines = someLines();
    ASSERT_EQ(lines.count(), 11);
    const char *const texts[] = {"@A := 1", " ", " ", "", " ", "\t", "LABEL x", " \t", " \t", " \t", ""};
    for (int line = 0; line < 11; ++line) {
        EXPECT_EQ(lines.text(line), texts[line]) << line;
        EXPECT_EQ(lines.line(line).number, line);
        EXPECT_EQ(lines.line(line).text, texts[line]) << line;
        EXPECT_FALSE(lines.executable(line)) << line;
    }
    for (const int outside : {-1, 11, 1'000'000}) {
        EXPECT_EQ(lines.text(outside), "") << outside;
        EXPECT_FALSE(lines.executable(outside)) << outside;
    }
    EXPECT_EQ(walk(lines), (Walked{{0, "@A := 1"}, {6, "LABEL x"}}));
    EXPECT_EQ(walk(lines, 1), (Walked{{6, "LABEL x"}}));
    EXPECT_EQ(walk(lines, 6), (Walked{{6, "LABEL x"}}));
    EXPECT_TRUE(walk(lines, 7).empty());
    EXPECT_EQ(walk(lines, -5), walk(lines));
}

// A terminal line may mark a line without text executable: that line is walked from then on,
// with the text it holds, and every line keeps its text.
TEST(ScriptLines, ALineWithoutTextMarkedExecutableIsWalkedWithItsOwnText)
{
    ScriptLines lines = someLines();
    lines.setExecutable(6, true);
    lines.setExecutable(8, true);
    lines.setExecutable(3, true);
    lines.setExecutable(2, false);
    lines.setExecutable(11, true); // past the end: nothing
    EXPECT_EQ(walk(lines), (Walked{{0, "@A := 1"}, {3, ""}, {6, "LABEL x"}, {8, " \t"}}));
    for (const int line : {3, 6, 8})
        EXPECT_TRUE(lines.executable(line)) << line;
    for (const int line : {0, 2, 7, 9})
        EXPECT_FALSE(lines.executable(line)) << line;
    const char *const texts[] = {"@A := 1", " ", " ", "", " ", "\t", "LABEL x", " \t", " \t", " \t", ""};
    for (int line = 0; line < 11; ++line)
        EXPECT_EQ(lines.text(line), texts[line]) << line;
    std::vector<bool> flags;
    for (const ScriptLines::TextLine line : lines.textLines())
        flags.push_back(line.executable);
    EXPECT_EQ(flags, (std::vector<bool>{false, true, true, true}));

    // Lines appended afterwards take their own texts.
    lines.append("  ");
    lines.append("@B := 2");
    EXPECT_EQ(lines.text(11), "  ");
    EXPECT_EQ(lines.text(12), "@B := 2");
    EXPECT_EQ(lines.text(10), "");
    EXPECT_EQ(walk(lines, 9), (Walked{{12, "@B := 2"}}));
}

TEST(ScriptLines, OnlyACharacterOtherThanSpaceOrTabIsText)
{
    EXPECT_FALSE(ScriptLines::holdsText(""));
    EXPECT_FALSE(ScriptLines::holdsText(" \t \t"));
    EXPECT_TRUE(ScriptLines::holdsText(" ;"));
    EXPECT_TRUE(ScriptLines::holdsText("\f"));
    EXPECT_TRUE(ScriptLines::holdsText(std::string(" \0", 2)));
}

} // namespace
