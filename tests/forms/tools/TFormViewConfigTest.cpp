#include "forms/tools/TFormViewConfig.h"
#include "support/SpecialFiles.h"
#include "support/TempProgramFolder.h"
#include "support/qt/QtTestApp.h"
#include "widgets/StringGrid.h"

#include "core/catalogue/ConfigurationManager.h"

#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

// A catalogue in a program folder of its own; the pictures are those the build drew.
class CatalogueViewer : public ::testing::Test {
protected:
    void TearDown() override { ConfigurationManager::destroyInstance(); }

    void load(const std::string &lines)
    {
        std::ofstream(folder.path() / "quarnel.csv", std::ios::binary) << lines;
        ASSERT_TRUE(ConfigurationManager::getInstance()->load((folder.path() / "quarnel.csv").string()))
            << ConfigurationManager::getInstance()->getErrorText();
        fs::create_directories(folder.path() / "Aspects");
    }
    void picture(const std::string &name)
    {
        fs::copy_file(fs::path(QUARNEL_BIN_DIR) / "Aspects" / name, folder.path() / "Aspects" / name);
    }
    static void select(StringGrid *grid, int row)
    {
        grid->selectionModel()->setCurrentIndex(
            grid->model()->index(row, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    static bool shows(QLabel *image) { return !image->pixmap().isNull(); }

    QApplication &app = qtTestApp();
    TempProgramFolder folder;
};

const char *const smallCatalogue = "MatrixIndicator, EMI442, $1A, yes, no, yes, no\n"
                                   "MatrixIndicator, EMI443, $1B, yes, yes, yes, yes\n"
                                   "MessageSign, EMS2x12, $40, 2, 12, no, yes, 19, no, no\n"
                                   "StandardAspectCode, 1, Off, OFF\n"
                                   "StandardAspectCode, 4, Stop, STOP\n"
                                   "Aspect, OFF, 1, OFF.bmp\n"
                                   "Aspect, STOP, 4, STOP.bmp\n"
                                   "Aspect, LDR, 14, ../LDR.bmp\n"
                                   "AspectDriveCode, EMI442, OFF, 0, no, no\n"
                                   "AspectDriveCode, EMI442, STOP, 1, yes, no\n"
                                   "Pictogram, $A0, Accident, Accident_small.bmp, Accident_large.bmp, no\n";

} // namespace

// A missing picture of aspect 0 used to end the filling there, leaving every later tab empty.
TEST_F(CatalogueViewer, AMissingPictureLeavesOnlyItsPictureEmpty)
{
    load(smallCatalogue);
    picture("STOP.bmp");
    TFormViewConfig viewer;
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Information"));
    EXPECT_FALSE(shows(viewer.ImageAspect)) << "OFF.bmp is missing";
    EXPECT_FALSE(shows(viewer.ImagePictogram));
    EXPECT_EQ(viewer.StringGridMessageSign->cells().cell(1, 1), QStringLiteral("EMS2x12"));
    EXPECT_EQ(viewer.StringGridMatrixIndicator->cells().rowCount(), 3);
    EXPECT_EQ(viewer.StringGridPictogram->cells().cell(1, 1), QStringLiteral("A0"));

    select(viewer.StringGridAspect, 2);
    EXPECT_TRUE(shows(viewer.ImageAspect));
    // Wider than the 121-pixel square, the picture is shown whole, scaled down to it.
    const QSize file = QImage(QString::fromStdString((folder.path() / "Aspects/STOP.bmp").string())).size();
    ASSERT_GT(file.width(), 121);
    EXPECT_EQ(viewer.ImageAspect->pixmap().size(), file.scaled(121, 121, Qt::KeepAspectRatio));
    select(viewer.StringGridAspect, 1);
    EXPECT_FALSE(shows(viewer.ImageAspect)) << "no picture rather than the one of another aspect";
    select(viewer.StringGridAspect, 3);
    EXPECT_FALSE(shows(viewer.ImageAspect)) << "a file outside the pictures' folder is not read";

    // The heading row holds no aspect and cannot be selected.
    select(viewer.StringGridAspect, 0);
    EXPECT_EQ(viewer.StringGridAspect->selectionModel()->currentIndex().row(), 3);
}

TEST_F(CatalogueViewer, FillsEveryTabFromTheCatalogue)
{
    load(smallCatalogue);
    picture("OFF.bmp");
    picture("Accident_large.bmp");
    TFormViewConfig viewer;
    const char *tabs[] = {
        "Standard Aspect Codes",  "Aspects", "Pictogram", "Matrix Indicators",     "Message Signs",
        "Variable Message Signs", "MS3",     "MS4",       "Intelligent Indicators"};
    ASSERT_EQ(viewer.PageControl->count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(viewer.PageControl->tabText(i), QString::fromLatin1(tabs[i]));
    EXPECT_TRUE(shows(viewer.ImageAspect));
    EXPECT_TRUE(shows(viewer.ImagePictogram));

    StringGridModel &sac = viewer.StringGridSac->cells();
    EXPECT_EQ(sac.rowCount(), 256);
    EXPECT_EQ(sac.cell(0, 2), QStringLiteral("Name"));
    EXPECT_EQ(sac.cell(4, 1), QStringLiteral("STOP"));
    EXPECT_EQ(sac.cell(7, 2), QStringLiteral("Undefined"));
    EXPECT_EQ(viewer.StringGridSac->columnWidth(2), 235);
    EXPECT_EQ(viewer.StringGridAspect->cells().cell(2, 2), QStringLiteral("STOP"));
    EXPECT_EQ(viewer.StringGridMatrixIndicator->cells().cell(1, 2), QStringLiteral("0x1A (26)"));
    EXPECT_GE(viewer.StringGridMessageSign->columnWidth(9), 70);
    EXPECT_EQ(viewer.StringGridVMS->cells().rowCount(), 1) << "only its heading";
    EXPECT_EQ(viewer.StringGridEMI94xx->cells().cell(0, 5), QStringLiteral("Default CountdownDelay(sec)"));

    // The drive codes start empty and follow the indicator selected.
    StringGridModel &codes = viewer.StringGridAspectDriveCode->cells();
    EXPECT_EQ(codes.rowCount(), TFormViewConfig::driveCodeRows);
    EXPECT_TRUE(codes.cell(1, 1).isEmpty());
    select(viewer.StringGridMatrixIndicator, 1);
    EXPECT_EQ(codes.cell(1, 1), QStringLiteral("OFF"));
    EXPECT_EQ(codes.cell(2, 2), QStringLiteral("0x01 (1)"));
    EXPECT_EQ(codes.cell(2, 3), QStringLiteral("Yes"));
    select(viewer.StringGridMatrixIndicator, 2);
    EXPECT_TRUE(codes.cell(1, 1).isEmpty()) << "an indicator without drive codes";
    EXPECT_TRUE(codes.cell(2, 2).isEmpty());
    EXPECT_EQ(codes.cell(0, 0), QStringLiteral("Aspect #"));

    QTest::keyClick(&viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
}

// The aspect picture was read straight from its path: a FIFO in its place held the window for ever,
// when the viewer was made and again when its row was selected.
TEST_F(CatalogueViewer, AFifoInAPicturesPlaceIsPassedOver)
{
    load(smallCatalogue);
    picture("STOP.bmp");
    const fs::path path = folder.path() / "Aspects" / "OFF.bmp";
    std::optional<specialfiles::Fifo> fifo;
    fifo.emplace(path);
    ASSERT_TRUE(fifo->made());
    TFormViewConfig viewer;
    EXPECT_TRUE(fifo->done()) << "filling the viewer waited on the FIFO";
    EXPECT_FALSE(shows(viewer.ImageAspect));
    EXPECT_EQ(viewer.StringGridPictogram->cells().cell(1, 1), QStringLiteral("A0")) << "the filling went on";

    fifo.reset();
    fifo.emplace(path);
    select(viewer.StringGridAspect, 2);
    EXPECT_TRUE(shows(viewer.ImageAspect));
    select(viewer.StringGridAspect, 1);
    EXPECT_TRUE(fifo->done()) << "selecting its row waited on the FIFO";
    EXPECT_FALSE(shows(viewer.ImageAspect));
}

// The drive-code grid had 31 rows below its heading: an indicator with all 32 codes lost one.
TEST_F(CatalogueViewer, TheDriveCodeGridGrowsToTheIndicatorsCodes)
{
    std::string lines = "MatrixIndicator, EMI442, $1A, yes, no, yes, no\n";
    for (int code = 1; code <= 32; ++code)
        lines += "StandardAspectCode, " + std::to_string(code) + ", Aspect " + std::to_string(code) + ", A" +
                 std::to_string(code) + "\n";
    for (int code = 1; code <= 32; ++code)
        lines += "Aspect, A" + std::to_string(code) + ", " + std::to_string(code) + ", A.bmp\n";
    for (int code = 0; code < 32; ++code)
        lines += "AspectDriveCode, EMI442, A" + std::to_string(code + 1) + ", " + std::to_string(code) +
                 ", no, no\n";
    load(lines);
    TFormViewConfig viewer;
    select(viewer.StringGridMatrixIndicator, 1);
    StringGridModel &codes = viewer.StringGridAspectDriveCode->cells();
    ASSERT_EQ(codes.rowCount(), 33);
    EXPECT_EQ(codes.cell(32, 0), QStringLiteral("32"));
    EXPECT_EQ(codes.cell(32, 1), QStringLiteral("A32"));
    EXPECT_EQ(codes.cell(32, 2), QStringLiteral("0x1F (31)"));
    EXPECT_EQ(codes.cell(0, 4), QStringLiteral("Red Lanterns"));
}

// The viewer kept the catalogue instance it was made with; selecting a row after the catalogue was
// reset read the freed one.
TEST_F(CatalogueViewer, SelectingARowReadsTheCatalogueOfNow)
{
    load(smallCatalogue);
    TFormViewConfig viewer;
    ConfigurationManager::destroyInstance();
    load(smallCatalogue);
    select(viewer.StringGridMatrixIndicator, 1);
    EXPECT_EQ(viewer.StringGridAspectDriveCode->cells().cell(2, 1), QStringLiteral("STOP"));
}

// The columns had the widths of another platform's font: headings and long names were cut off.
TEST_F(CatalogueViewer, ColumnsAreWideEnoughForTheirHeadingsAndValues)
{
    const std::string longName = "EMS2x12_WITH_A_LONG_NAME";
    load(std::string(smallCatalogue) + "MessageSign, " + longName + ", $41, 2, 12, no, yes, 19, no, no\n");
    TFormViewConfig viewer;
    for (StringGrid *grid :
         {viewer.StringGridSac, viewer.StringGridAspect, viewer.StringGridPictogram,
          viewer.StringGridMatrixIndicator, viewer.StringGridAspectDriveCode, viewer.StringGridMessageSign,
          viewer.StringGridVMS, viewer.StringGridMS3, viewer.StringGridMS4, viewer.StringGridEMI94xx}) {
        QFont bold = grid->font();
        bold.setBold(true);
        for (int c = 0; c < grid->cells().columnCount(); ++c)
            EXPECT_GT(grid->columnWidth(c), QFontMetrics(bold).horizontalAdvance(grid->cells().cell(0, c)))
                << grid->objectName().toStdString() << " column " << c;
    }
    EXPECT_GT(viewer.StringGridMessageSign->columnWidth(1),
              QFontMetrics(viewer.StringGridMessageSign->font())
                  .horizontalAdvance(QString::fromStdString(longName)));
    EXPECT_EQ(viewer.StringGridSac->columnWidth(2), 235) << "a column wide enough keeps its width";
}
