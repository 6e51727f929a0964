// The character map viewer: sizes, scale factors, focus moves and the map it shows.
#include "MimicFixture.h"
#include "components/TBS4730Grid.h"
#include "support/qt/Gallery.h"

namespace {

using namespace mimicColour;

// The grid is a child of the fixture's `host`, is loaded with the map file from the build
// directory, and is shown so its window exists before each test.
class BS4730Grid : public MimicFixture {
protected:
    void SetUp() override
    {
        MimicFixture::SetUp();
        grid = new TBS4730Grid(&host);
        grid->SetBS4730MapFile((std::filesystem::path(QUARNEL_BIN_DIR) / "bs4730.fnt").string());
        grid->show();
    }
    TBS4730Grid *grid = nullptr;
};

TEST_F(BS4730Grid, SizesAndScaleFactors)
{
    EXPECT_EQ(grid->designSize(), QSize(359, 94));
    EXPECT_EQ(grid->size(), QSize(359, 94));
    // 300 is expected to read back as 400. The cell spacing leaves the design size at 359 × 94.
    grid->SetUpdateInterval(300);
    grid->SetCellHSpacing(14);
    EXPECT_EQ(grid->GetUpdateInterval(), 400);
    EXPECT_EQ(grid->designSize(), QSize(359, 94));
    // 718 / 359 = 2 and 188 / 94 = 2. For 718 × 300 the vertical ratio would be about 3.2, but
    // both factors stay 2.0 and the work area stays 718 × 188, so the smaller ratio governs both
    // axes.
    for (const QSize client : {QSize(718, 188), QSize(718, 300)}) {
        grid->resize(client);
        grid->SetScaleFactors();
        EXPECT_DOUBLE_EQ(grid->GetHScaleFactor(), 2.0);
        EXPECT_DOUBLE_EQ(grid->GetVScaleFactor(), 2.0);
        EXPECT_EQ(grid->workArea(), QSize(718, 188));
    }
}

TEST_F(BS4730Grid, FocusMovesWithinThePrintableCodes)
{
    // The cases expect printable codes 32 to 151 in rows 24 apart: 56 up is 32 and 127 down is
    // 151. A move that would leave that range keeps the focus where it is, as with 55 up to 31,
    // 128 down to 152, 151 right and 32 left.
    const struct {
        int from;
        char move; // Up, Down, Left, Right
        int to;
    } cases[] = {{56, 'U', 32},   {127, 'D', 151}, {128, 'D', 128},
                 {151, 'R', 151}, {32, 'L', 32},   {55, 'U', 55}};
    // With no focused cell the grid reports 0, and each toggle on starts again at 32.
    EXPECT_EQ(grid->focusedCode(), 0);
    for (const auto &c : cases) {
        grid->ToggleCellFocus();
        ASSERT_EQ(grid->focusedCode(), 32);
        while (grid->focusedCode() < c.from)
            grid->MoveRight();
        ASSERT_EQ(grid->focusedCode(), c.from);
        switch (c.move) {
        case 'U':
            grid->MoveUp();
            break;
        case 'D':
            grid->MoveDown();
            break;
        case 'L':
            grid->MoveLeft();
            break;
        default:
            grid->MoveRight();
            break;
        }
        EXPECT_EQ(grid->focusedCode(), c.to) << c.from << " " << c.move;
        grid->ToggleCellFocus();
        EXPECT_EQ(grid->focusedCode(), 0);
    }
}

TEST_F(BS4730Grid, ShowsTheMapAndBlanksAForeignFile)
{
    // At 718 × 188 the scale is 2, hence the `* 2 + 1` in the pixel positions. Toggling focuses
    // cell 32, whose area includes pixel (4, 30).
    grid->resize(718, 188);
    grid->ToggleCellFocus();
    QImage picture = grid->picture();
    // 'A' (65) is row 1, column 9; its top-middle dot at design (9 * 15 + 2 + 2 * 2, 19 + 2).
    EXPECT_EQ(QColor(picture.pixel((9 * 15 + 6) * 2 + 1, (19 + 2) * 2 + 1)), toQColor(clYellow));
    EXPECT_EQ(QColor(picture.pixel(4, 30)), toQColor(clMaroon)) << "the focused cell";
    EXPECT_TRUE(saveToGallery(picture, QStringLiteral("bs4730_grid")));
    grid->SetCellColor(clRed);
    EXPECT_EQ(grid->picture(), picture) << "CellColor changes nothing on the screen";
    // This file is not a BS4730 map, so the map name reads back empty and the dot of 'A' is no
    // longer drawn yellow.
    grid->SetBS4730MapFile((std::filesystem::path(QUARNEL_BIN_DIR) / "MS4Font.ini").string());
    EXPECT_EQ(grid->GetBS4730MapFile(), "");
    EXPECT_NE(QColor(grid->picture().pixel((9 * 15 + 6) * 2 + 1, (19 + 2) * 2 + 1)), toQColor(clYellow));
}

} // namespace
