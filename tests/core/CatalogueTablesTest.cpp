#include "core/catalogue/CatalogueTables.h"
#include "core/catalogue/ConfigurationManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using Row = std::vector<std::string>;

namespace {

class CatalogueTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "catalogue-tables-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        std::ofstream(m_folder / "quarnel.csv", std::ios::binary)
            << "MatrixIndicator, EMI442, 26, yes, no, yes, no\r\n"
               "MatrixIndicator, EMI443, $1B, yes, yes, yes, yes\r\n"
               "MessageSign, AMS, $51, 0, 0, yes, yes, 21, yes, yes\r\n"
               "MessageSign, EMS2x12, $40, 2, 12, no, yes, 19, no, no\r\n"
               "VariMsgSign, VMS_CIE, 2, 90, no, no, yes, no\r\n"
               "MS3, MS3_2x16, $60, 0, 16, 0, 19, no\r\n"
               "MS4, MS4_2, $70, 2, 18, yes, no, 20, yes, yes, 2\r\n"
               "IntelligentIndicator, EMI94xx, $80, yes, yes, 5\r\n"
               "StandardAspectCode, 1, Off, OFF\r\n"
               "StandardAspectCode, 4, Stop, STOP\r\n"
               "Aspect, OFF, 1, OFF.bmp\r\n"
               "Aspect, X, 9, X.bmp\r\n"
               "Aspect, STOP, 4, STOP.bmp\r\n"
               "AspectDriveCode, EMI442, OFF, 0, no, no\r\n"
               "AspectDriveCode, EMI442, STOP, $1F, yes, no\r\n"
               "Pictogram, $0A, Queue, Queue_small.bmp, Queue_large.bmp, yes\r\n";
        catalogue = ConfigurationManager::getInstance();
        ASSERT_TRUE(catalogue->load((m_folder / "quarnel.csv").string())) << catalogue->getErrorText();
    }
    void TearDown() override
    {
        ConfigurationManager::destroyInstance();
        fs::remove_all(m_folder);
    }

    fs::path m_folder;
    ConfigurationManager *catalogue = nullptr;
};

} // namespace

TEST_F(CatalogueTablesTest, StandardAspectCodesHaveARowForEveryCode)
{
    const CatalogueTable t = catalogueTables::standardAspectCodes(*catalogue);
    ASSERT_EQ(t.size(), 255u);
    EXPECT_EQ(t[0], (Row{"1", "OFF", "Off"}));
    EXPECT_EQ(t[3], (Row{"4", "STOP", "Stop"}));
    EXPECT_EQ(t[6], (Row{"7", "", "Undefined"}));
    EXPECT_EQ(t[254], (Row{"255", "", "Undefined"}));
}

TEST_F(CatalogueTablesTest, EveryKindInItsOwnForm)
{
    using namespace catalogueTables;
    const struct {
        const char *kind;
        CatalogueTable table;
        std::vector<Row> rows;
    } cases[] = {
        {"aspects",
         aspects(*catalogue),
         {{"0", "1", "OFF", "OFF", "OFF.bmp"},
          {"1", "9", "", "X", "X.bmp"},
          {"2", "4", "STOP", "STOP", "STOP.bmp"}}},
        {"pictograms",
         pictograms(*catalogue),
         {{"0", "0A", "Queue", "Queue_large.bmp", "Queue_small.bmp", "Yes"}}},
        {"matrix indicators",
         matrixIndicators(*catalogue),
         {{"0", "EMI442", "0x1A (26)", "Yes", "No", "Yes", "No"},
          {"1", "EMI443", "0x1B (27)", "Yes", "Yes", "Yes", "Yes"}}},
        {"message signs",
         messageSigns(*catalogue),
         {{"0", "AMS", "0x51 (81)", "Variable", "Variable", "Yes", "Yes", "21", "Yes", "Yes"},
          {"1", "EMS2x12", "0x40 (64)", "2", "12", "No", "Yes", "19", "No", "No"}}},
        {"VMS",
         variMessageSigns(*catalogue),
         {{"0", "VMS_CIE", "0x5A (90)", "CIE", "No", "No", "Yes", "No"}}},
        {"MS3",
         ms3Signs(*catalogue),
         {{"0", "MS3_2x16", "0x60 (96)", "Variable", "16", "Variable", "19", "No"}}},
        {"MS4", ms4Signs(*catalogue), {{"0", "MS4_2", "0x70 (112)", "Yes", "No", "20", "Yes", "Yes", "2"}}},
        {"intelligent indicators",
         intelligentIndicators(*catalogue),
         {{"0", "EMI94xx", "0x80 (128)", "Yes", "Yes", "5"}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.table, c.rows) << c.kind;
}

TEST_F(CatalogueTablesTest, DriveCodesFollowTheIndicator)
{
    EXPECT_EQ(
        catalogueTables::driveCodes(*catalogue, 0),
        (CatalogueTable{{"1", "OFF", "0x00 (0)", "No", "No"}, {"2", "STOP", "0x1F (31)", "Yes", "No"}}));
    EXPECT_TRUE(catalogueTables::driveCodes(*catalogue, 1).empty()) << "an indicator without drive codes";
    EXPECT_TRUE(catalogueTables::driveCodes(*catalogue, 7).empty());
    EXPECT_TRUE(catalogueTables::driveCodes(*catalogue, -1).empty());
}
