#include "core/catalogue/ConfigurationManager.h"

#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string SHIPPED_CATALOGUE = std::string(QUARNEL_SOURCE_DIR) + "/assets/files/quarnel.csv";

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "catalogue-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_catalogue = ConfigurationManager::getInstance();
    }

    void TearDown() override
    {
        ConfigurationManager::destroyInstance();
        fs::remove_all(m_folder);
    }

    // Writes the lines with the given line end and returns the file's path.
    std::string write(const std::vector<std::string> &lines, const std::string &lineEnd = "\r\n")
    {
        const std::string path = (m_folder / ("test" + std::to_string(m_files++) + ".csv")).string();
        std::ofstream file(path, std::ios::binary);
        for (const auto &line : lines)
            file << line << lineEnd;
        return path;
    }

    bool loadLines(const std::vector<std::string> &lines) { return m_catalogue->load(write(lines)); }

    fs::path m_folder;
    int m_files = 0;
    ConfigurationManager *m_catalogue = nullptr;
};

TEST_F(CatalogueTest, SingletonIsCreatedOnceAndRecreatedAfterDestroy)
{
    EXPECT_EQ(ConfigurationManager::getInstance(), m_catalogue);
    EXPECT_TRUE(m_catalogue->isTesterCatalogueSelected());
    EXPECT_EQ(m_catalogue->getMatrixIndicatorCount(), 0);
    ConfigurationManager::destroyInstance();
    ConfigurationManager::destroyInstance(); // a second destroy is harmless
    m_catalogue = ConfigurationManager::getInstance();
    EXPECT_NE(m_catalogue, nullptr);
}

// The catalogue we ship: it loads without a message and has every name the rest of the program
// looks for.
TEST_F(CatalogueTest, ShippedCatalogueLoadsWithEveryNameTheProgramUses)
{
    ASSERT_TRUE(m_catalogue->load(SHIPPED_CATALOGUE)) << m_catalogue->getErrorText();
    EXPECT_EQ(m_catalogue->getErrorText(), "");

    struct Family {
        const char *name;
        SignFamily family;
    };
    const Family families[] = {
        {"EMI442", sfEMI},  {"EMI443", sfEMI},  {"EMI444", sfEMI},      {"EMI445", sfEMI},
        {"EMI446", sfEMI},  {"EMI447", sfEMI},  {"EMS2x16", sfEMS},     {"EMS3x18", sfEMS},
        {"EMS2X12", sfEMS}, {"MS4", sfMS4},     {"AMS", sfAMS},         {"TR2095", sfVMS},
        {"VMS_MM", sfVMS},  {"VMS_CIE", sfVMS}, {"MS3_2x16", sfMS3},    {"MS3_3x18", sfMS3},
        {"MS4_2", sfMS4},   {"MS4_4", sfMS4},   {"EMI94xx", sfEMI94xx}, {"UNKNOWN", sfNone},
    };
    for (const auto &f : families)
        EXPECT_EQ(m_catalogue->getSignFamily(f.name), f.family) << f.name;

    EXPECT_EQ(m_catalogue->findVariMessageSign("TR2095")->getProtocolName(), "SET");
    EXPECT_EQ(m_catalogue->findVariMessageSign("VMS_MM")->getProtocolName(), "Multi-Message");
    EXPECT_EQ(m_catalogue->findVariMessageSign("VMS_CIE")->getProtocolName(), "CIE");
    EXPECT_EQ(m_catalogue->findMS4Sign("MS4_2")->getBlankMessageLines(), 2);
    EXPECT_EQ(m_catalogue->findMS4Sign("MS4_4")->getBlankMessageLines(), 4);
    EXPECT_EQ(m_catalogue->findMS3Sign("MS3_2x16")->getLines(), 2);
    EXPECT_EQ(m_catalogue->findMS3Sign("MS3_3x18")->getLines(), 3);
    EXPECT_GT(m_catalogue->findIntelligentIndicator("EMI94xx")->getDefaultCountDownDelay(), 0);
    for (const char *aspect : {"STOP", "AMB", "OFF", "REDX", "HSD", "LDR"})
        EXPECT_NE(m_catalogue->findAspect(aspect), nullptr) << aspect;

    // The per-aspect statistics expect SACs 1 to 62 in order; the intelligent indicators expect
    // combinations numbered 1 to their count.
    ASSERT_EQ(m_catalogue->getStandardAspectCodeCount(), 62);
    ASSERT_EQ(m_catalogue->getAspectLanCombinationCount(), 62);
    for (int i = 0; i < 62; ++i) {
        EXPECT_EQ(m_catalogue->getStandardAspectCode(i)->getCode(), i + 1);
        EXPECT_EQ(m_catalogue->getAspectLanCombination(i)->getCode(), i + 1);
    }
    EXPECT_TRUE(m_catalogue->findAspectLanCombination("STOP")->getRedLanterns());
    EXPECT_TRUE(m_catalogue->findAspectLanCombination("AMB")->getAmberLanterns());

    for (int code = 0xA0; code <= 0xA6; ++code)
        EXPECT_NE(m_catalogue->findPictogramByCode(code), nullptr) << code;

    // Every matrix indicator: REDX on drive code 1, HSD on 9, OFF on 0, red lanterns with REDX
    // exactly on the types that have them, and no more rows than the status grid shows.
    for (int i = 0; i < m_catalogue->getMatrixIndicatorCount(); ++i) {
        const auto indicator = m_catalogue->getMatrixIndicator(i);
        const int id = indicator->getId();
        EXPECT_EQ(m_catalogue->getAspectByDriveCode(id, 0)->getMnemonic(), "OFF");
        EXPECT_EQ(m_catalogue->getAspectByDriveCode(id, 1)->getMnemonic(), "REDX");
        EXPECT_EQ(m_catalogue->getAspectByDriveCode(id, 9)->getMnemonic(), "HSD");
        EXPECT_EQ(m_catalogue->findAspectDriveCodeByCode(id, 1)->getRedLanterns(),
                  indicator->hasRedLanterns());
        int rows = (indicator->hasAmberLanterns() ? 1 : 0) + (indicator->hasRedLanterns() ? 1 : 0);
        for (int d = 0; d < m_catalogue->getAspectDriveCodeCount(); ++d) {
            const auto driveCode = m_catalogue->getAspectDriveCode(d);
            if (driveCode->getIndicatorId() != id)
                continue;
            const auto aspect = m_catalogue->getIndicatorAspect(id, driveCode->getAspectId());
            ASSERT_NE(aspect, nullptr);
            if (aspect->getMnemonic() != "AMB")
                ++rows;
        }
        EXPECT_LE(rows, 24) << indicator->getMnemonic();
    }

    // One running id for the six sign-type kinds.
    std::set<int> ids;
    const int signTypes = m_catalogue->getMatrixIndicatorCount() + m_catalogue->getMessageSignCount() +
                          m_catalogue->getVariMessageSignCount() + m_catalogue->getMS3SignCount() +
                          m_catalogue->getMS4SignCount() + m_catalogue->getIntelligentIndicatorCount();
    for (const char *name :
         {"EMI442", "EMI447", "EMS2x12", "AMS", "TR2095", "VMS_CIE", "MS3_2x16", "MS4_4", "EMI94xx"})
        ids.insert(m_catalogue->getSignTypeId(name));
    EXPECT_EQ(ids.size(), 9u);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), signTypes - 1);
}

TEST_F(CatalogueTest, ProgramFolderHoldsTheShippedCatalogue)
{
    const std::string laidOut = std::string(QUARNEL_BIN_DIR) + "/quarnel.csv";
    if (!fs::exists(laidOut))
        GTEST_SKIP() << "program folder not laid out";
    EXPECT_TRUE(m_catalogue->load(laidOut)) << m_catalogue->getErrorText();
}

// Each case: the lines before the last, and the whole error text of the load. Every file ends
// with a good line, which must load: a wrong line never stops the reading.
TEST_F(CatalogueTest, BadLinesGiveTheirMessageAndReadingGoesOn)
{
    const std::string mi = "MatrixIndicator, EMI442, 1, yes, no, no, no";
    const std::string ms = "MessageSign, EMS2x16, 2, 2, 16, yes, yes, 19, no, no";
    const std::string vms = "VariMsgSign, TR2095, 0, 81, yes, no, no, no";
    const std::string ms3 = "MS3, MS3_2x16, 1, 2, 16, 16, 19, no";
    struct Case {
        std::vector<std::string> lines;
        std::string errors;
    };
    const Case cases[] = {
        {{"MatrixIndicator, EMI442, $1A, yes, maybe, TRUE, 0"},
         "Bad token 'maybe' at line 1 - expected Boolean\n"},
        {{"MatrixIndicator, EMI442, 1A, yes, no, no, no"}, "Bad token '1A' at line 1, - expected Integer\n"},
        // A wrong field is reported before missing fields.
        {{"MatrixIndicator, EMI442, zz"}, "Bad token 'zz' at line 1, - expected Integer\n"},
        {{"MatrixIndicator, EMI442, 1, yes, no, no"},
         "Missing fields in 'MatrixIndicator' definition at line 1\n"},
        {{"MatrixIndicator"}, "Missing fields in 'MatrixIndicator' definition at line 1\n"},
        {{"MessageSign, ems1, 1, 3, 16, yes, no, 2, no, no", "MatrixIndicator, EMS1, 1, no, no, no, no"},
         "Matrix Indicator duplicates entry for Message Sign 'EMS1' at line 2\n"},
        {{mi, "MatrixIndicator, EMI442, 2, no, no, no, no"},
         "Duplicate entry for Matrix Indicator 'EMI442' at line 2\n"},
        {{mi, "MatrixIndicator, emi442, 2, no, no, no, no"}, ""},
        {{"MessageSign, EMS, 1, 2"}, "Missing fields in 'MessageSign' definition at line 1\n"},
        {{mi, "MessageSign, EMI442, 2, 2, 16, yes, yes, 19, no, no"},
         "Message Sign duplicates entry for Matrix Indicator 'EMI442' at line 2\n"},
        {{ms, "MessageSign, ems2X16, 2, 2, 16, yes, yes, 19, no, no"},
         "Duplicate entry for Message Sign 'ems2X16' at line 2\n"},
        {{"VariMsgSign, V, 1"}, "Missing fields in 'VariMessageSign' definition at line 1\n"},
        {{mi, "VariMsgSign, EMI442, 0, 81, yes, no, no, no"},
         "Variable Message Sign duplicates entry for Matrix Indicator 'EMI442' at line 2\n"},
        {{ms, "VariMsgSign, ems2x16, 0, 81, yes, no, no, no"},
         "Variable Message Sign duplicates entry for Message Sign 'ems2x16' at line 2\n"},
        {{vms, "VariMsgSign, tr2095, 0, 81, yes, no, no, no"},
         "Duplicate entry for Variable Message Sign 'tr2095' at line 2\n"},
        {{"MS3, M, 1, 2, 16, 16"}, "Missing fields in 'MS3' definition at line 1\n"},
        {{mi, "MS3, EMI442, 1, 2, 16, 16, 19, no"},
         "Duplicates entry for Matrix Indicator 'EMI442' at line 2\n"},
        {{ms, "MS3, EMS2X16, 1, 2, 16, 16, 19, no"},
         "Duplicate entry for Message Sign 'EMS2X16' at line 2\n"},
        {{vms, "MS3, TR2095, 1, 2, 16, 16, 19, no"},
         "Duplicate entry for Variable Message Sign 'TR2095' at line 2\n"},
        {{ms3, "MS3, ms3_2X16, 1, 2, 16, 16, 19, no"}, "Duplicate entry for MS3 'ms3_2X16' at line 2\n"},
        {{"MS4, M, 1, 2, 18, yes, yes, 20, yes, yes"}, "Missing fields in 'MS4Sign' definition at line 1\n"},
        {{mi, "MS4, EMI442, 1, 2, 18, yes, yes, 20, yes, yes, 2"},
         "Message Sign duplicates entry for Matrix Indicator 'EMI442' at line 2\n"},
        {{"MS4, MS4_2, 1, 2, 18, yes, yes, 20, yes, yes, 2",
          "MS4, ms4_2, 1, 2, 18, yes, yes, 20, yes, yes, 2"},
         "Duplicate entry for Message Sign 'ms4_2' at line 2\n"},
        // An MS4 type is checked only against matrix indicators and MS4 types.
        {{ms, "MS4, EMS2x16, 1, 2, 18, yes, yes, 20, yes, yes, 2"}, ""},
        {{"IntelligentIndicator, EMI94xx, 1, yes, yes"},
         "Missing fields in 'IntelligentIndicator' definition at line 1\n"},
        {{mi, "IntelligentIndicator, EMI442, 1, yes, yes, 5"},
         "Duplicates entry for Matrix Indicator 'EMI442' at line 2\n"},
        {{ms, "IntelligentIndicator, EMS2X16, 1, yes, yes, 5"},
         "Duplicate entry for Message Sign 'EMS2X16' at line 2\n"},
        {{vms, "IntelligentIndicator, TR2095, 1, yes, yes, 5"},
         "Duplicate entry for Variable Message Sign 'TR2095' at line 2\n"},
        {{ms3, "IntelligentIndicator, MS3_2X16, 1, yes, yes, 5"},
         "Duplicate entry for MS3 'MS3_2X16' at line 2\n"},
        {{"IntelligentIndicator, EMI94xx, 1, yes, yes, 5", "IntelligentIndicator, EMI94xx, 1, yes, yes, 5"},
         "Duplicate entry for IntelligentIndicator 'EMI94xx' at line 2\n"},
        {{"MS4, MS4_2, 1, 2, 18, yes, yes, 20, yes, yes, 2", "IntelligentIndicator, MS4_2, 1, yes, yes, 5"},
         ""},
        {{"StandardAspectCode, 4, Stop"}, "Missing fields in 'StandardAspectCode' definition at line 1\n"},
        {{"StandardAspectCode, 4, Stop, STOP", "StandardAspectCode, 5, Stop again, STOP"},
         "Duplicate entry for Standard Aspect Code 'STOP' at line 2\n"},
        {{"Aspect, STOP, 4"}, "Missing fields in 'Aspect' definition at line 1\n"},
        {{"Aspect, STOP, 4, STOP.bmp", "Aspect, STOP, 4, STOP.bmp"},
         "Duplicate entry for Aspect 'STOP' at line 2\n"},
        {{"AspectLanCombination, STOP, 4, Stop, no"}, "Missing fields in 'Aspect' definition at line 1\n"},
        {{"AspectLanCombination, STOP, 4, Stop, no, yes", "AspectLanCombination, STOP, 5, Stop, no, yes"},
         "Duplicate entry for Aspect 'STOP' at line 2\n"},
        {{"Pictogram, $A0, Fog, f_small.bmp"}, "Missing fields in 'Pictogram' definition at line 1\n"},
        {{"Pictogram, $A0, Fog, f_small.bmp, f_large.bmp", "Pictogram, $A1, FOG, g_small.bmp, g_large.bmp"},
         "Duplicate entry for Pictogram 'FOG' at line 2\n"},
        {{"Frobnicate, 1, 2"}, "Unrecognised token 'Frobnicate' at line 1\n"},
        {{"matrixindicator, EMI442, 1, yes, no, no, no"}, "Unrecognised token 'matrixindicator' at line 1\n"},
        {{"   , 1, 2"}, ""},
        // Comments and empty lines count: messages name physical lines.
        {{"; a comment", "", "   ; indented comment", "Frobnicate ; trailing"},
         "Unrecognised token 'Frobnicate' at line 4\n"},
        {{"Frobnicate", "MatrixIndicator, A, x, no, no, no, no", "Aspect, Z"},
         "Unrecognised token 'Frobnicate' at line 1\nBad token 'x' at line 2, - expected Integer\n"
         "Missing fields in 'Aspect' definition at line 3\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> lines = c.lines;
        lines.push_back("Aspect, NEXT, 1, next.bmp");
        const bool result = loadLines(lines);
        EXPECT_EQ(result, c.errors.empty()) << lines.front();
        EXPECT_EQ(m_catalogue->getErrorText(), c.errors) << lines.front();
        EXPECT_NE(m_catalogue->findAspect("NEXT"), nullptr) << lines.front();
    }
}

TEST_F(CatalogueTest, ErrorTextStaysBoundedForManyBadLinesAndLongTokens)
{
    // A long bad token is quoted by its beginning only.
    const std::string longToken(100'000, 'x');
    EXPECT_FALSE(loadLines({"MatrixIndicator, EMI442, " + longToken + ", yes, no, no, no"}));
    EXPECT_EQ(m_catalogue->getErrorText(),
              "Bad token '" + std::string(80, 'x') + "...' at line 1, - expected Integer\n");

    // Past the first thousand messages only a count is kept; good lines still load.
    std::vector<std::string> lines(1500, "Nonsense");
    lines.push_back("MatrixIndicator, EMI442, 1, yes, no, no, no");
    EXPECT_FALSE(loadLines(lines));
    const std::string text = m_catalogue->getErrorText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1001);
    EXPECT_NE(text.find("Unrecognised token 'Nonsense' at line 1000\n"), std::string::npos);
    EXPECT_EQ(text.find("at line 1001\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("... and 500 more errors\n"));
    EXPECT_NE(m_catalogue->findMatrixIndicator("EMI442"), nullptr);
}

TEST_F(CatalogueTest, DriveCodeLinesNeedEarlierRecordsAValidCodeAndPossibleLanterns)
{
    const std::vector<std::string> head = {
        "MatrixIndicator, AMBER, 1, yes, no, no, no", // id 0
        "MatrixIndicator, BOTH, 2, yes, yes, no, no", // id 1
        "Aspect, OFF, 1, OFF.bmp",                    // aspect 0
        "Aspect, REDX, 15, REDX.bmp",                 // aspect 1
    };
    struct Case {
        std::string line;
        std::string error; // %d stands for the line number (5)
        bool kept;
    };
    const Case cases[] = {
        {"AspectDriveCode, BOTH, REDX, 1, no, yes", "", true},
        {"AspectDriveCode, BOTH, OFF, 0, no, no", "", true},
        {"AspectDriveCode, BOTH, OFF, 31, no, no", "", true},
        {"AspectDriveCode, BOTH, OFF, 32, no, no", "Drive Code value out of range in definition at line 5\n",
         false},
        {"AspectDriveCode, BOTH, OFF, -1, no, no", "Drive Code value out of range in definition at line 5\n",
         false},
        {"AspectDriveCode, NONE, OFF, 1, no, no", "Missing entry for Matrix Indicator 'NONE' at line 5\n",
         false},
        {"AspectDriveCode, both, OFF, 1, no, no", "Missing entry for Matrix Indicator 'both' at line 5\n",
         false},
        {"AspectDriveCode, BOTH, LATER, 1, no, no", "Missing entry for Aspect 'LATER' at line 5\n", false},
        // The names are looked up before the other fields are converted.
        {"AspectDriveCode, BOTH, LATER, x", "Missing entry for Aspect 'LATER' at line 5\n", false},
        {"AspectDriveCode, BOTH, OFF, x", "Bad token 'x' at line 5, - expected Integer\n", false},
        {"AspectDriveCode, BOTH, OFF, 1, no", "Missing fields in 'Drive Code' definition at line 5\n", false},
        {"AspectDriveCode, BOTH", "Missing fields in 'Drive Code' definition at line 5\n", false},
        // The two lantern errors fail the load but keep the drive code.
        {"AspectDriveCode, BOTH, OFF, 0, yes, yes",
         "Amber and Red lanterns both set in Drive Code definition at line 5\n", true},
        {"AspectDriveCode, AMBER, REDX, 1, no, yes",
         "Invalid Red lantern setting in Drive Code definition at line 5\n", true},
    };
    for (const auto &c : cases) {
        std::vector<std::string> lines = head;
        lines.push_back(c.line);
        lines.push_back("Aspect, LATER, 2, LATER.bmp");
        EXPECT_EQ(loadLines(lines), c.error.empty()) << c.line;
        EXPECT_EQ(m_catalogue->getErrorText(), c.error) << c.line;
        EXPECT_EQ(m_catalogue->getAspectDriveCodeCount(), c.kept ? 1 : 0) << c.line;
    }

    ASSERT_TRUE(loadLines({head[0], head[1], head[2], head[3], "AspectDriveCode, BOTH, REDX, 1, no, yes"}));
    const auto driveCode = m_catalogue->getAspectDriveCode(0);
    EXPECT_EQ(driveCode->getIndicatorId(), 1);
    EXPECT_EQ(driveCode->getAspectId(), 1);
    EXPECT_EQ(driveCode->getDriveCode(), 1);
    EXPECT_FALSE(driveCode->getAmberLanterns());
    EXPECT_TRUE(driveCode->getRedLanterns());
}

TEST_F(CatalogueTest, IntegerAndBooleanFieldsFollowTheirRules)
{
    struct IntegerCase {
        const char *text;
        bool ok;
        int value;
    };
    const IntegerCase integers[] = {
        {"26", true, 26},
        {"+26", true, 26},
        {"-26", true, -26},
        {"$1a", true, 26},
        {"$1A", true, 26},
        {"x1A", true, 26},
        {"X1a", true, 26},
        {"0x1A", true, 26},
        {"0X1a", true, 26},
        {"-$1A", true, -26},
        {"+0x1A", true, 26},
        {"007", true, 7},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"$7FFFFFFF", true, INT_MAX},
        {"-$80000000", true, INT_MIN},
        {"2147483648", false, 0},
        {"$80000000", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"-", false, 0},
        {"1.5", false, 0},
        {"--1", false, 0},
        {"1 2", false, 0},
        {"$1G", false, 0},
        {"12a", false, 0},
        {"$-1", false, 0},
    };
    for (const auto &c : integers) {
        const std::string line = std::string("StandardAspectCode, ") + c.text + ", Name, M";
        EXPECT_EQ(loadLines({line}), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(m_catalogue->getStandardAspectCode(0)->getCode(), c.value) << c.text;
        else
            EXPECT_EQ(m_catalogue->getErrorText(),
                      std::string("Bad token '") + c.text + "' at line 1, - expected Integer\n");
    }

    struct BooleanCase {
        const char *text;
        bool ok;
        bool value;
    };
    const BooleanCase booleans[] = {
        {"TRUE", true, true},
        {"true", true, true},
        {"Yes", true, true},
        {"y", true, true},
        {"1", true, true},
        {"False", true, false},
        {"NO", true, false},
        {"n", true, false},
        {"0", true, false},
        {"2", false, false},
        {"T", false, false},
        {"", false, false},
        {"yes please", false, false},
        {"01", false, false},
    };
    for (const auto &c : booleans) {
        const std::string line = std::string("Pictogram, 1, P, s.bmp, l.bmp, ") + c.text;
        EXPECT_EQ(loadLines({line}), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(m_catalogue->getPictogram(0)->isDisplaySettingString(), c.value) << c.text;
        else
            EXPECT_EQ(m_catalogue->getErrorText(),
                      std::string("Bad token '") + c.text + "' at line 1 - expected Boolean\n");
    }
}

TEST_F(CatalogueTest, RecordsTakeTheirFieldsInOrder)
{
    ASSERT_TRUE(loadLines({
        "MatrixIndicator, EMI442, $1A, yes, no, TRUE, 0",
        "MessageSign, EMS3x18, 7, 3, 18, no, yes, 21, yes, no, extra, fields",
        "VariMsgSign, VMS_MM, 1, 83, yes, no, yes, no",
        "VariMsgSign, ODD, 7, 84, no, no, no, yes",
        "MS3, MS3_3x18, 9, 3, 18, 17, 21, yes",
        "MS4, MS4_4, 11, 4, 18, yes, no, 20, yes, no, 3",
        "IntelligentIndicator, EMI94xx, 12, no, yes, 5",
        "StandardAspectCode, 4, Stop, STOP",
        "Aspect, STOP, 4, STOP.bmp",
        "AspectLanCombination, AMB, 51, Amber only, yes, no",
        "Pictogram, 12, Roadworks, rw_small.bmp, rw_large.bmp",
        "Pictogram, $A2, Queue, q_small.bmp, q_large.bmp, yes",
    })) << m_catalogue->getErrorText();

    const auto mi = m_catalogue->findMatrixIndicator("EMI442");
    EXPECT_EQ(mi->getId(), 0);
    EXPECT_EQ(mi->getStoresCode(), 26);
    EXPECT_TRUE(mi->hasAmberLanterns());
    EXPECT_FALSE(mi->hasRedLanterns());
    EXPECT_TRUE(mi->hasFlasherDimBright());
    EXPECT_FALSE(mi->hasLuminance());

    const auto ms = m_catalogue->findMessageSign("EMS3x18");
    EXPECT_EQ(ms->getId(), 1);
    EXPECT_EQ(ms->getStoresCode(), 7);
    EXPECT_EQ(ms->getLines(), 3);
    EXPECT_EQ(ms->getWidth(), 18);
    EXPECT_FALSE(ms->hasFlasherDimBright());
    EXPECT_TRUE(ms->hasLuminance());
    EXPECT_EQ(ms->getTest2Stages(), 21);
    EXPECT_TRUE(ms->hasLanternOverride());
    EXPECT_FALSE(ms->hasPictograms());

    // The file has the protocol before the stores code.
    const auto vms = m_catalogue->findVariMessageSign("VMS_MM");
    EXPECT_EQ(vms->getId(), 2);
    EXPECT_EQ(vms->getProtocol(), 1);
    EXPECT_EQ(vms->getStoresCode(), 83);
    EXPECT_EQ(vms->getProtocolName(), "Multi-Message");
    EXPECT_TRUE(vms->hasLanterns());
    EXPECT_FALSE(vms->hasFlasherDimBright());
    EXPECT_TRUE(vms->hasLuminance());
    EXPECT_FALSE(vms->hasLanternOverride());
    EXPECT_EQ(m_catalogue->findVariMessageSign("ODD")->getProtocolName(), "");
    EXPECT_TRUE(m_catalogue->findVariMessageSign("ODD")->hasLanternOverride());

    const auto ms3 = m_catalogue->findMS3Sign("MS3_3x18");
    EXPECT_EQ(ms3->getId(), 4);
    EXPECT_EQ(ms3->getStoresCode(), 9);
    EXPECT_EQ(ms3->getLines(), 3);
    EXPECT_EQ(ms3->getWidth(), 18);
    EXPECT_EQ(ms3->getTextWidth(), 17);
    EXPECT_EQ(ms3->getTest2Stages(), 21);
    EXPECT_TRUE(ms3->hasPictograms());

    const auto ms4 = m_catalogue->findMS4Sign("MS4_4");
    EXPECT_EQ(ms4->getId(), 5);
    EXPECT_EQ(ms4->getStoresCode(), 11);
    EXPECT_TRUE(ms4->hasFlasherDimBright());
    EXPECT_FALSE(ms4->hasLuminance());
    EXPECT_EQ(ms4->getTest2Stages(), 20);
    EXPECT_TRUE(ms4->hasLanternOverride());
    EXPECT_FALSE(ms4->hasPictograms());
    EXPECT_EQ(ms4->getBlankMessageLines(), 3);

    const auto ii = m_catalogue->findIntelligentIndicator("EMI94xx");
    EXPECT_EQ(ii->getId(), 6);
    EXPECT_EQ(ii->getStoresCode(), 12);
    EXPECT_FALSE(ii->hasFlasherDimBright());
    EXPECT_TRUE(ii->hasLuminance());
    EXPECT_EQ(ii->getDefaultCountDownDelay(), 5);

    const auto sac = m_catalogue->findStandardAspectCode("STOP");
    EXPECT_EQ(sac->getCode(), 4);
    EXPECT_EQ(sac->getName(), "Stop");
    const auto aspect = m_catalogue->findAspect("STOP");
    EXPECT_EQ(aspect->getId(), 0);
    EXPECT_EQ(aspect->getSac(), 4);
    EXPECT_EQ(aspect->getFileName(), "STOP.bmp");
    const auto combination = m_catalogue->findAspectLanCombination("AMB");
    EXPECT_EQ(combination->getCode(), 51);
    EXPECT_TRUE(combination->getAmberLanterns());
    EXPECT_FALSE(combination->getRedLanterns());

    const auto roadworks = m_catalogue->findPictogram("roadworks");
    EXPECT_EQ(roadworks->getCode(), 12);
    EXPECT_EQ(roadworks->getSmallFileName(), "rw_small.bmp");
    EXPECT_EQ(roadworks->getLargeFileName(), "rw_large.bmp");
    EXPECT_FALSE(roadworks->isDisplaySettingString());
    EXPECT_TRUE(m_catalogue->findPictogramByCode(0xA2)->isDisplaySettingString());

    // The stage counts are the only fields that change after loading.
    ms->setTest2Stages(3);
    ms3->setTest2Stages(4);
    ms4->setTest2Stages(5);
    EXPECT_EQ(m_catalogue->findMessageSign("ems3x18")->getTest2Stages(), 3);
    EXPECT_EQ(m_catalogue->findMS3Sign("ms3_3x18")->getTest2Stages(), 4);
    EXPECT_EQ(m_catalogue->findMS4Sign("ms4_4")->getTest2Stages(), 5);
}

TEST_F(CatalogueTest, IdsRunAcrossSignTypesInFileOrderAndSkipRejectedLines)
{
    ASSERT_FALSE(loadLines({
        "VariMsgSign, V1, 0, 81, yes, no, no, no",         // 0
        "MatrixIndicator, M1, 1, no, no, no, no",          // 1
        "MatrixIndicator, M1, 1, no, no, no, no",          // rejected: no id
        "Aspect, A0, 1, a.bmp",                            // aspect 0
        "MS4, S4, 1, 2, 18, yes, yes, 20, yes, yes, 2",    // 2
        "Aspect, A0, 1, a.bmp",                            // rejected
        "Aspect, A1, 1, a.bmp",                            // aspect 1
        "IntelligentIndicator, I1, 1, yes, yes, 5",        // 3
        "MS3, S3, 1, 2, 16, 16, 19, no",                   // 4
        "MessageSign, E1, 1, 2, 16, yes, yes, 19, no, no", // 5
    }));
    EXPECT_EQ(m_catalogue->getSignTypeId("V1"), 0);
    EXPECT_EQ(m_catalogue->getSignTypeId("M1"), 1);
    EXPECT_EQ(m_catalogue->getSignTypeId("S4"), 2);
    EXPECT_EQ(m_catalogue->getSignTypeId("I1"), 3);
    EXPECT_EQ(m_catalogue->getSignTypeId("s3"), 4);
    EXPECT_EQ(m_catalogue->getSignTypeId("e1"), 5);
    EXPECT_EQ(m_catalogue->getSignTypeId("i1"), -1); // intelligent indicators compare exactly
    EXPECT_EQ(m_catalogue->getSignTypeId("nothing"), -1);
    EXPECT_EQ(m_catalogue->findAspect("A1")->getId(), 1);
    EXPECT_EQ(m_catalogue->getAspect(1)->getMnemonic(), "A1");

    // A reload numbers from 0 again.
    ASSERT_TRUE(loadLines({"MessageSign, E1, 1, 2, 16, yes, yes, 19, no, no"}));
    EXPECT_EQ(m_catalogue->getSignTypeId("E1"), 0);
}

TEST_F(CatalogueTest, LookupsFamiliesAndIndexes)
{
    ASSERT_TRUE(loadLines({
        "MatrixIndicator, EMI442, 1, yes, no, no, no",
        "MatrixIndicator, BOTH, 1, no, no, no, no",
        "MessageSign, both, 1, 2, 16, yes, yes, 19, no, no", // also a matrix indicator (other case)
        "MessageSign, MS4, 1, 4, 18, yes, yes, 20, no, yes",
        "MessageSign, AMS, 1, 0, 0, yes, yes, 21, no, yes",
        "MessageSign, ams2, 1, 0, 0, yes, yes, 21, no, yes",
        "MS4, MS4_2, 1, 2, 18, yes, yes, 20, yes, yes, 2",
        "StandardAspectCode, 4, Stop, STOP",
        "StandardAspectCode, 4, Stop again, STOP2",
        "AspectLanCombination, A, 7, first, no, no",
        "AspectLanCombination, B, 7, second, no, no",
        "Aspect, OFF, 1, OFF.bmp",
        "Aspect, REDX, 15, REDX.bmp",
        "Aspect, HSD, 54, HSD.bmp",
        "AspectDriveCode, EMI442, REDX, 1, no, no",
        "AspectDriveCode, EMI442, HSD, 1, no, no",
        "AspectDriveCode, EMI442, REDX, 3, no, no",
        "Pictogram, $A0, Skid risk, s.bmp, l.bmp",
        "Pictogram, $A0, Other, s.bmp, l.bmp",
    })) << m_catalogue->getErrorText();

    EXPECT_EQ(m_catalogue->getSignFamily("EMI442"), sfEMI);
    EXPECT_EQ(m_catalogue->getSignFamily("BOTH"), sfEMI);
    EXPECT_EQ(m_catalogue->getSignFamily("both"), sfEMS);
    EXPECT_EQ(m_catalogue->getSignFamily("MS4"), sfMS4);
    EXPECT_EQ(m_catalogue->getSignFamily("ms4"), sfMS4); // the record's own mnemonic decides
    EXPECT_EQ(m_catalogue->getSignFamily("AMS"), sfAMS);
    EXPECT_EQ(m_catalogue->getSignFamily("AMS2"), sfEMS);
    EXPECT_EQ(m_catalogue->getSignFamily("ms4_2"), sfMS4);
    EXPECT_EQ(m_catalogue->getSignFamily("emi442"), sfNone);

    EXPECT_EQ(m_catalogue->getMatrixIndicator(-1), nullptr);
    EXPECT_EQ(m_catalogue->getMatrixIndicator(m_catalogue->getMatrixIndicatorCount()), nullptr);
    EXPECT_EQ(m_catalogue->getMatrixIndicator(1)->getMnemonic(), "BOTH");
    EXPECT_EQ(m_catalogue->getPictogram(2), nullptr);
    EXPECT_EQ(m_catalogue->getAspectDriveCode(-1), nullptr);

    // Repeated codes are kept; the by-code lookups give the earlier record.
    EXPECT_EQ(m_catalogue->findStandardAspectCodeByCode(4)->getMnemonic(), "STOP");
    EXPECT_EQ(m_catalogue->findAspectLanCombinationByCode(7)->getMnemonic(), "A");
    EXPECT_EQ(m_catalogue->findPictogramByCode(0xA0)->getText(), "Skid risk");
    EXPECT_EQ(m_catalogue->findPictogram("SKID RISK")->getCode(), 0xA0);
    EXPECT_EQ(m_catalogue->findStandardAspectCodeByCode(5), nullptr);

    const int emi = m_catalogue->findMatrixIndicator("EMI442")->getId();
    EXPECT_EQ(m_catalogue->getAspectByDriveCode(emi, 1)->getMnemonic(), "REDX");
    EXPECT_EQ(m_catalogue->getAspectByDriveCode(emi, 3)->getMnemonic(), "REDX");
    EXPECT_EQ(m_catalogue->getAspectByDriveCode(emi, 2), nullptr);
    EXPECT_EQ(m_catalogue->findAspectDriveCode(emi, 1)->getDriveCode(), 1);
    EXPECT_EQ(m_catalogue->findAspectDriveCodeByCode(emi, 1)->getAspectId(), 1);
    EXPECT_EQ(m_catalogue->getIndicatorAspect(emi, 2)->getMnemonic(), "HSD");
    EXPECT_EQ(m_catalogue->getIndicatorAspect(emi, 0), nullptr); // no drive code for OFF
    EXPECT_EQ(m_catalogue->getIndicatorAspect(emi + 1, 1), nullptr);
}

TEST_F(CatalogueTest, FilesOfOnlyCommentsEmptyOrWithoutFinalLineEndLoad)
{
    EXPECT_TRUE(loadLines({"; nothing here", "", "   ", ";; more"}));
    EXPECT_EQ(m_catalogue->getMatrixIndicatorCount(), 0);
    EXPECT_EQ(m_catalogue->getAspectCount(), 0);
    EXPECT_TRUE(loadLines({}));

    // No line end after the last line; LF-only and CR LF files give the same line numbers.
    const std::vector<std::string> lines = {"; c", "", "Aspect, A, 1, a.bmp", "Frobnicate",
                                            "Aspect, B, 2, b.bmp"};
    for (const char *lineEnd : {"\r\n", "\n", "\r"}) {
        std::string path = write(lines, lineEnd);
        fs::resize_file(path, fs::file_size(path) - std::string(lineEnd).size());
        EXPECT_FALSE(m_catalogue->load(path));
        EXPECT_EQ(m_catalogue->getErrorText(), "Unrecognised token 'Frobnicate' at line 4\n");
        EXPECT_EQ(m_catalogue->getAspectCount(), 2);
        EXPECT_EQ(m_catalogue->findAspect("B")->getSac(), 2);
    }
}

TEST_F(CatalogueTest, MissingFileEmptiesBothCatalogues)
{
    ASSERT_TRUE(loadLines({"MatrixIndicator, EMI442, 1, yes, no, no, no", "Aspect, A, 1, a.bmp"}));
    m_catalogue->setTesterCatalogueSelected(false);
    m_catalogue->addMatrixIndicator(std::make_shared<MatrixIndicator>(0, "SITE", 0, true, true, true, true));
    m_catalogue->setTesterCatalogueSelected(true);

    EXPECT_FALSE(m_catalogue->load((m_folder / "absent.csv").string()));
    EXPECT_EQ(m_catalogue->getErrorText(), "Unable to open Config file.");
    EXPECT_EQ(m_catalogue->getMatrixIndicatorCount(), 0);
    EXPECT_EQ(m_catalogue->getAspectCount(), 0);
    m_catalogue->setTesterCatalogueSelected(false);
    EXPECT_EQ(m_catalogue->getMatrixIndicatorCount(), 0);
}

TEST_F(CatalogueTest, AFifoADeviceOrAHugeFileIsRefusedAtOnceNamingIt)
{
    specialfiles::Fifo fifo(m_folder / "pipe.csv");
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(specialfiles::makeHugeFile(m_folder / "huge.csv"));
    const std::pair<std::string, std::string> cases[] = {
        {fifo.string(), "Unable to open Config file. pipe.csv: is not a regular file"},
        {"/dev/zero", "Unable to open Config file. zero: is not a regular file"},
        {(m_folder / "huge.csv").string(),
         "Unable to open Config file. huge.csv: is too large to be read (104857600 bytes, at most 10485760)"},
    };
    for (const auto &[path, text] : cases) {
        EXPECT_FALSE(m_catalogue->load(path)) << path;
        EXPECT_EQ(m_catalogue->getErrorText(), text);
        // Why it was refused, on its own, for the start-up box.
        EXPECT_EQ("Unable to open Config file. " + m_catalogue->getOpenError(), text);
    }
    EXPECT_TRUE(fifo.done()) << "the load waited on the FIFO";
    // A missing file, or one that opens, has no such reason.
    EXPECT_FALSE(m_catalogue->load((m_folder / "missing.csv").string()));
    EXPECT_EQ(m_catalogue->getOpenError(), "");
    EXPECT_TRUE(loadLines({"Aspect, OFF, 1, OFF.bmp"}));
    EXPECT_EQ(m_catalogue->getOpenError(), "");
}

TEST_F(CatalogueTest, SelectorChoosesTheSiteListsForTheFourKindsThatHaveThem)
{
    ASSERT_TRUE(loadLines({
        "MatrixIndicator, EMI442, 1, yes, no, no, no",
        "MessageSign, EMS2x16, 1, 2, 16, yes, yes, 19, no, no",
        "VariMsgSign, TR2095, 0, 81, yes, no, no, no",
        "MS3, MS3_2x16, 1, 2, 16, 16, 19, no",
        "Aspect, OFF, 1, OFF.bmp",
        "AspectDriveCode, EMI442, OFF, 0, no, no",
    }));
    m_catalogue->setTesterCatalogueSelected(false);
    EXPECT_EQ(m_catalogue->findMatrixIndicator("EMI442"), nullptr);
    EXPECT_EQ(m_catalogue->findMessageSign("EMS2x16"), nullptr);
    EXPECT_EQ(m_catalogue->getVariMessageSignCount(), 0);
    EXPECT_EQ(m_catalogue->getAspectDriveCodeCount(), 0);
    EXPECT_NE(m_catalogue->findMS3Sign("MS3_2x16"), nullptr);
    EXPECT_NE(m_catalogue->findAspect("OFF"), nullptr);

    // Site records keep the ids their loader gives them; adding does not touch the tester ids.
    m_catalogue->addMatrixIndicator(
        std::make_shared<MatrixIndicator>(0, "EMI445", 0, true, true, true, true));
    m_catalogue->addMessageSign(
        std::make_shared<MessageSign>(0, "EMS2X12", 0, 2, 12, true, false, 19, false, false));
    m_catalogue->addVariMessageSign(
        std::make_shared<VariMessageSign>(0, "VMS_CIE", 90, 2, false, false, false, false));
    m_catalogue->addAspectDriveCode(std::make_shared<AspectDriveCode>(0, 0, 5, false, false));
    m_catalogue->addMatrixIndicator(nullptr);
    EXPECT_EQ(m_catalogue->getMatrixIndicatorCount(), 1);
    EXPECT_EQ(m_catalogue->getSignFamily("EMI445"), sfEMI);
    EXPECT_EQ(m_catalogue->getSignFamily("EMI442"), sfNone);
    EXPECT_EQ(m_catalogue->getSignFamily("ems2x12"), sfEMS);
    EXPECT_EQ(m_catalogue->getSignFamily("VMS_CIE"), sfVMS);
    EXPECT_EQ(m_catalogue->getSignFamily("MS3_2x16"), sfMS3);
    EXPECT_EQ(m_catalogue->getAspectByDriveCode(0, 5)->getMnemonic(), "OFF");

    m_catalogue->setTesterCatalogueSelected(true);
    EXPECT_EQ(m_catalogue->getMatrixIndicatorCount(), 1);
    EXPECT_EQ(m_catalogue->getMatrixIndicator(0)->getMnemonic(), "EMI442");
    EXPECT_EQ(m_catalogue->getAspectByDriveCode(0, 5), nullptr);
    EXPECT_EQ(m_catalogue->getSignTypeId("EMS2x16"), 1);

    // Clearing one kind touches only the tester list; clearing the site catalogue only the site.
    m_catalogue->clearMatrixIndicators();
    EXPECT_EQ(m_catalogue->getMatrixIndicatorCount(), 0);
    m_catalogue->setTesterCatalogueSelected(false);
    EXPECT_EQ(m_catalogue->getMatrixIndicatorCount(), 1);
    m_catalogue->clearSiteCatalogue();
    EXPECT_EQ(m_catalogue->getMatrixIndicatorCount(), 0);
    EXPECT_EQ(m_catalogue->getMessageSignCount(), 0);
    EXPECT_EQ(m_catalogue->getVariMessageSignCount(), 0);
    EXPECT_EQ(m_catalogue->getAspectDriveCodeCount(), 0);
    m_catalogue->setTesterCatalogueSelected(true);
    EXPECT_EQ(m_catalogue->getMessageSignCount(), 1);
    EXPECT_EQ(m_catalogue->getMS3SignCount(), 1);

    m_catalogue->clear();
    EXPECT_EQ(m_catalogue->getMessageSignCount(), 0);
    EXPECT_EQ(m_catalogue->getMS3SignCount(), 0);
    EXPECT_EQ(m_catalogue->getAspectCount(), 0);
}

// A record handed out stays usable after the catalogue has been reloaded or cleared.
TEST_F(CatalogueTest, RecordsOutliveReloadAndClear)
{
    ASSERT_TRUE(
        loadLines({"MessageSign, EMS2x16, 1, 2, 16, yes, yes, 19, no, no", "Aspect, OFF, 1, OFF.bmp"}));
    const auto sign = m_catalogue->findMessageSign("EMS2x16");
    const auto aspect = m_catalogue->getAspect(0);
    ASSERT_TRUE(loadLines({"MessageSign, OTHER, 1, 2, 16, yes, yes, 19, no, no"}));
    m_catalogue->clear();
    EXPECT_EQ(sign->getMnemonic(), "EMS2x16");
    EXPECT_EQ(sign->getWidth(), 16);
    EXPECT_EQ(aspect->getFileName(), "OFF.bmp");
}

// Driver, IP and replay threads read the catalogue while the GUI thread reloads it and the site
// loaders fill and clear the site part. Readers must never see a torn list or a freed record.
TEST_F(CatalogueTest, ReadersOnOtherThreadsRunSafelyWhileTheCatalogueIsReloaded)
{
    const std::string first = write({
        "MatrixIndicator, EMI442, 1, yes, no, no, no",
        "MessageSign, EMS2x16, 1, 2, 16, yes, yes, 19, no, no",
        "Aspect, OFF, 1, OFF.bmp",
        "Aspect, REDX, 15, REDX.bmp",
        "AspectDriveCode, EMI442, OFF, 0, no, no",
        "AspectDriveCode, EMI442, REDX, 1, no, no",
    });
    ASSERT_TRUE(m_catalogue->load(first));

    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            std::vector<std::shared_ptr<MessageSign>> held;
            while (!stop.load()) {
                if (auto indicator = m_catalogue->findMatrixIndicator("EMI442")) {
                    if (indicator->getMnemonic() != "EMI442")
                        ++wrong;
                    const auto aspect = m_catalogue->getAspectByDriveCode(indicator->getId(), 1);
                    if (aspect && aspect->getMnemonic() != "REDX")
                        ++wrong;
                }
                for (int i = 0; i < m_catalogue->getAspectDriveCodeCount(); ++i) {
                    if (auto driveCode = m_catalogue->getAspectDriveCode(i))
                        (void)m_catalogue->getIndicatorAspect(driveCode->getIndicatorId(),
                                                              driveCode->getAspectId());
                }
                const SignFamily family = m_catalogue->getSignFamily("EMS2x16");
                if (family != sfEMS && family != sfNone)
                    ++wrong;
                if (auto sign = m_catalogue->findMessageSign("ems2x16")) {
                    held.push_back(sign);
                    if (held.size() > 50)
                        held.erase(held.begin());
                }
                for (const auto &sign : held) {
                    if (sign->getMnemonic() != "EMS2x16" || sign->getWidth() != 16)
                        ++wrong;
                }
                ++reads;
            }
        });
    }

    for (int round = 0; round < 200; ++round) {
        m_catalogue->setTesterCatalogueSelected(round % 2 == 0);
        m_catalogue->load(first);
        m_catalogue->setTesterCatalogueSelected(false);
        m_catalogue->addMatrixIndicator(
            std::make_shared<MatrixIndicator>(0, "EMI442", 0, true, true, false, false));
        m_catalogue->addAspectDriveCode(std::make_shared<AspectDriveCode>(0, 1, 1, false, true));
        m_catalogue->clearSiteCatalogue();
        m_catalogue->setTesterCatalogueSelected(true);
        if (round % 10 == 0)
            m_catalogue->clear();
    }
    while (reads.load() < 100)
        std::this_thread::yield();
    stop = true;
    for (auto &reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
