/*
 * Checks the aspectFaceChoice helpers against a small CSV catalogue that each fixture test writes
 * to a temporary folder and loads into the ConfigurationManager singleton; the plain TEST cases
 * need no catalogue. The tests cover listing a matrix indicator type's drive codes, the lantern
 * and bright rules, the F2 lantern cycle, the intelligent indicator's entries and choices, face
 * wrapping and text, picture header and footer, and number reading. TearDown destroys the
 * singleton, so each test's catalogue lives in an instance that ends with it.
 */
#include "devices/AspectFaceChoice.h"
#include "core/catalogue/ConfigurationManager.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace aspectFaceChoice;

namespace {

// Two matrix-indicator types whose drive codes interleave in the file, and the intelligent
// indicators' combinations, in an order that is not alphabetical.
const char *const choiceCatalogue = R"(MatrixIndicator, EMIA, 1, yes, no, no, no
MatrixIndicator, EMIR, 2, yes, yes, no, no
Aspect, OFF, 1, off.bmp
Aspect, STOP, 4, stop.bmp
Aspect, 50, 8, 50.bmp
Aspect, AMB, 51, amb.bmp
AspectDriveCode, EMIA, STOP, 1, no, no
AspectDriveCode, EMIR, OFF, 0, no, no
AspectDriveCode, EMIA, OFF, 0, no, no
AspectDriveCode, EMIA, 50, 31, no, no
AspectDriveCode, EMIR, STOP, 1, no, yes
IntelligentIndicator, EMI94xx, 30, no, no, 5
AspectLanCombination, STOP, 4, Stop, no, yes
AspectLanCombination, OFF, 1, Off, no, no
AspectLanCombination, AMB, 51, Amber, yes, no
AspectLanCombination, 50, 8, Speed 50, yes, no
)";

class AspectFaceChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = (m_folder.path() / "quarnel.csv").string();
        // The temporary ofstream is closed at the end of this statement, so the file is complete
        // before load reads it.
        std::ofstream(path) << choiceCatalogue;
        // A failed load stops the test in SetUp and prints the manager's error text.
        ASSERT_TRUE(ConfigurationManager::getInstance()->load(path))
            << ConfigurationManager::getInstance()->getErrorText();
    }
    void TearDown() override { ConfigurationManager::destroyInstance(); }

    const ConfigurationManager &catalogue() const { return *ConfigurationManager::getInstance(); }

    // The folder outlives SetUp, since it is a member destroyed with the fixture after TearDown.
    TempProgramFolder m_folder;
};

} // namespace

TEST_F(AspectFaceChoiceTest, TheIndicatorListsHoldTheTypesDriveCodesInCatalogueOrder)
{
    std::vector<DriveCodeEntry> entries;
    // EMIA rows are interleaved with EMIR rows in the catalogue, so getting exactly three proves
    // the list is filtered by type.
    ASSERT_TRUE(indicatorEntries(catalogue(), "EMIA", entries));
    ASSERT_EQ(entries.size(), 3u);
    // The entries keep file order (STOP, OFF, 50), not sorted order. Drive codes show as two hex
    // digits plus H, so 1 becomes 01H and 31 becomes 1FH.
    const std::pair<const char *, const char *> expected[] = {{"STOP", "01H"}, {"OFF", "00H"}, {"50", "1FH"}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].mnemonic, expected[i].first) << i;
        EXPECT_EQ(entries[i].driveCode, expected[i].second) << i;
    }

    // The list is pre-filled so the failing calls below can show they leave it untouched.
    entries = {{"kept", "00H"}};
    EXPECT_FALSE(indicatorEntries(catalogue(), "emia", entries)) << "the type is matched exactly";
    // EMI94xx is in the catalogue, but only as an IntelligentIndicator row.
    EXPECT_FALSE(indicatorEntries(catalogue(), "EMI94xx", entries)) << "not a matrix indicator";
    ASSERT_EQ(entries.size(), 1u) << "an unknown type leaves the lists as they were";
}

TEST_F(AspectFaceChoiceTest, TheLanternAndBrightRulesOfAChosenAspect)
{
    struct Case {
        bool test;
        const char *mnemonic;
        int driveCode;
        bool recordAmber, recordRed;
        EmiLanterns expected;
    };
    // Expected fields are lanternsSelectable, amber, red and forceBright, in the order the loop
    // compares them. For example, STOP in set mode with drive code 1 and a red record gives
    // selectable and red.
    const Case cases[] = {
        // Set mode: the boxes follow the drive code's record; AMB always lights amber.
        {false, "STOP", 1, false, true, {true, false, true, false}},
        {false, "50", 3, true, false, {true, true, false, false}},
        {false, "AMB", 0, false, false, {true, true, false, false}},
        // OFF without lanterns forces bright; with lanterns dim/bright stays.
        {false, "OFF", 0, false, false, {true, false, false, true}},
        {false, "OFF", 0, true, false, {true, true, false, false}},
        // Test mode: lanterns may be chosen only with drive code 0 and not for AMB.
        {true, "OFF", 0, false, false, {true, false, false, true}},
        {true, "STOP", 1, false, true, {false, false, false, false}},
        {true, "AMB", 0, false, false, {false, true, false, false}},
    };
    for (const Case &c : cases) {
        const EmiLanterns got = emiLanterns(c.test, c.mnemonic, c.driveCode, c.recordAmber, c.recordRed);
        // The trace names the mnemonic and mode, so a failing case can be told apart from the
        // others.
        SCOPED_TRACE(std::string(c.mnemonic) + (c.test ? " test" : " set"));
        EXPECT_EQ(got.lanternsSelectable, c.expected.lanternsSelectable);
        EXPECT_EQ(got.amber, c.expected.amber);
        EXPECT_EQ(got.red, c.expected.red);
        EXPECT_EQ(got.forceBright, c.expected.forceBright);
    }
}

TEST(AspectFaceChoice, F2CyclesNoneAmberRedNoneAndSkipsADisabledRed)
{
    struct Case {
        bool amber, red, redEnabled;
        LanternStep expected;
    };
    // The cases trace the cycle: none goes to amber with focus on red; amber goes to red when red
    // is enabled; red goes to none; and amber with red disabled skips straight to none.
    const Case cases[] = {
        {false, false, true, {true, false, false}},  {true, false, true, {false, true, true}},
        {false, true, true, {false, false, false}},  {false, false, false, {true, false, false}},
        {true, false, false, {false, false, false}},
    };
    for (const Case &c : cases) {
        const LanternStep got = nextLanterns(c.amber, c.red, c.redEnabled);
        EXPECT_EQ(got.amber, c.expected.amber);
        EXPECT_EQ(got.red, c.expected.red);
        EXPECT_EQ(got.focusRed, c.expected.focusRed);
    }
}

TEST_F(AspectFaceChoiceTest, TheIntelligentIndicatorListAndItsChoices)
{
    // The entries follow the AspectLanCombination rows in file order, and test mode adds "Heater &
    // Lanterns" at the end.
    const std::vector<std::string> set = {"STOP", "OFF", "AMB", "50"};
    EXPECT_EQ(emi94xxEntries(catalogue(), false), set);
    std::vector<std::string> test = set;
    test.push_back("Heater & Lanterns");
    EXPECT_EQ(emi94xxEntries(catalogue(), true), test);

    struct Case {
        bool test;
        const char *entry;
        bool found;
        int sac;
        bool amber, red;
    };
    // sac is the combination's number column (STOP 4, 50 8, AMB 51). In set mode, amber and red
    // follow the row's flags. In test mode only AMB keeps amber. "Heater & Lanterns" exists only
    // in test mode, and the lowercase "stop" fails because names match exactly.
    const Case cases[] = {
        {false, "STOP", true, 4, false, true},
        {false, "50", true, 8, true, false},
        {false, "AMB", true, 51, true, false},
        {true, "STOP", true, 4, false, false},
        {true, "50", true, 8, false, false},
        {true, "AMB", true, 51, true, false},
        {true, "Heater & Lanterns", true, 0, false, false},
        {false, "Heater & Lanterns", false, 0, false, false},
        {false, "stop", false, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.test ? " test" : " set"));
        Emi94xxChoice choice;
        ASSERT_EQ(emi94xxChoice(catalogue(), c.test, c.entry, choice), c.found);
        // Only found entries are checked, since nothing is asserted about the choice's contents
        // after a miss.
        if (!c.found)
            continue;
        EXPECT_EQ(choice.sac, c.sac);
        EXPECT_EQ(choice.amber, c.amber);
        EXPECT_EQ(choice.red, c.red);
    }
}

TEST(AspectFaceChoice, FacesWrapAndShowTheirNumber)
{
    // Faces wrap modulo 16 both ways: 16 becomes 0 and -1 becomes 15.
    const std::pair<int, int> wraps[] = {{16, 0}, {-1, 15}, {0, 0}, {15, 15}, {7, 7}};
    for (const auto &[face, wrapped] : wraps)
        EXPECT_EQ(wrapFace(face), wrapped) << face;
    // Face 0 has no preview, and other faces show two digits.
    EXPECT_EQ(facePreview(0), "");
    EXPECT_EQ(facePreview(7), "FACE 07");
    EXPECT_EQ(facePreview(10), "FACE 10");
    const std::vector<std::string> codes = faceDriveCodes();
    ASSERT_EQ(codes.size(), 16u);
    EXPECT_EQ(codes.front(), "00H");
    EXPECT_EQ(codes[10], "0AH");
    EXPECT_EQ(codes.back(), "0FH");
}

TEST(AspectFaceChoice, PictureHeaderFooterAndNumberFields)
{
    // The number shows as three octal digits and then hex: 10 is 012(0AH) and 254 is 376(FEH).
    // With true, only the mnemonic remains.
    EXPECT_EQ(pictureHeader(false, 10, "EMI442"), "012(0AH) EMI442");
    EXPECT_EQ(pictureHeader(false, 254, "EMI442"), "376(FEH) EMI442");
    EXPECT_EQ(pictureHeader(true, 254, "EMI442"), "EMI442");
    EXPECT_EQ(pictureFooter("NOT SPECIFIED"), "");
    EXPECT_EQ(pictureFooter("M1/1234A"), "M1/1234A");

    // Surrounding spaces are accepted, so " 7 " reads as 7.
    const std::pair<const char *, int> numbers[] = {{"51", 51}, {" 7 ", 7}, {"0", 0}};
    for (const auto &[text, expected] : numbers) {
        int value = -1;
        EXPECT_TRUE(readNumber(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    // Empty, blank, trailing junk and non-digits are all rejected, and value keeps its -1.
    for (const char *text : {"", "  ", "5x", "x"}) {
        int value = -1;
        EXPECT_FALSE(readNumber(text, value)) << "'" << text << "'";
        EXPECT_EQ(value, -1) << "nothing is read from '" << text << "'";
    }
}
