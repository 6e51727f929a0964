// The message sign picture: its size rules, property ranges, lanterns and text.
#include "MimicFixture.h"
#include "components/TEMSMimic.h"

#include <QTest>

namespace {

using namespace mimicColour;

// Each test gets a shown sign mimic, parented to `host`, that uses the fixture's character map.
class EMSMimic : public MimicFixture {
protected:
    void SetUp() override
    {
        MimicFixture::SetUp();
        mimic = new TEMSMimic(&host);
        mimic->SetBS4730Lookup(&map);
        mimic->show();
    }
    // The forms' values.
    void formValues()
    {
        // Spacing 2 in both directions grows the design from 398 × 156 to 488 × 184. The message
        // area is then 60 pixels smaller in each direction: 428 × 124.
        mimic->SetCellHSpacing(2);
        mimic->SetCellVSpacing(2);
    }
    TEMSMimic *mimic = nullptr;
};

TEST_F(EMSMimic, SizesFollowTheTextLayout)
{
    EXPECT_EQ(mimic->size(), QSize(398, 156));
    formValues();
    EXPECT_EQ(mimic->designSize(), QSize(488, 184));
    EXPECT_EQ(mimic->size(), QSize(488, 184));
    EXPECT_EQ(mimic->messageBitmap().size(), QSize(428, 124));
    // Each of these four values is out of range, and each is ignored.
    mimic->SetCharsPerLine(19);
    mimic->SetCharLines(0);
    mimic->SetCellWidth(0);
    mimic->SetCharGap(-1);
    EXPECT_EQ(mimic->designSize(), QSize(488, 184)) << "out-of-range values change nothing";
    mimic->SetCharStyle(TEMSMimic::csStyle::csSolid);
    EXPECT_EQ(mimic->designSize(), QSize(60 + 180 + 68, 60 + 56 + 12));
}

TEST_F(EMSMimic, OfflineUpdateDefersTheRelayout)
{
    formValues();
    mimic->SetOffLineUpdate(true);
    // With offline update the setters leave the size alone until GraphicUpdate. It then becomes 60
    // + 240 + 44 = 344 wide and 60 + 56 + 4 = 120 high for 12 characters on 2 lines.
    mimic->SetCharsPerLine(12);
    mimic->SetCharLines(2);
    EXPECT_EQ(mimic->size(), QSize(488, 184));
    mimic->GraphicUpdate();
    EXPECT_EQ(mimic->size(), QSize(60 + 5 * 12 * 4 + 11 * 4, 60 + 7 * 2 * 4 + 4));
}

TEST_F(EMSMimic, ShapeKeepsTheRatioAndTheMessageScales)
{
    formValues();
    // 976 × 368 is exactly twice the design size.
    mimic->resize(976, 368);
    EXPECT_EQ(mimic->size(), QSize(976, 368));
    EXPECT_EQ(mimic->messageRect(), QRect(QPoint(62, 62), QPoint(915, 307)));
    // Taller than the design: the height decides.
    mimic->resize(976, 300);
    // The height sets the scale, so the width is 300 × 488 / 184, which integer division makes
    // 795.
    EXPECT_EQ(mimic->size(), QSize(300 * 488 / 184, 300));
    EXPECT_EQ(mimic->messageRect(), QRect(QPoint(50, 50), QPoint(746, 251)));
    EXPECT_EQ(mimic->minimumSize(), QSize(488, 184));
}

TEST_F(EMSMimic, LinesShowTheirDotsAndTooLongLinesShowBlank)
{
    formValues();
    mimic->SetLine(0, "ABC");
    const TColor lit = mimic->text().litColour();
    EXPECT_EQ(lit, 0x00F9F9u);
    // 'A' at position 7 of line 0, its top row ".XXX.": the dot of column 1 is lit.
    const int x = 7 * (4 * 5 + 4) + 1 * 4;
    EXPECT_EQ(QColor(mimic->messageBitmap().pixel(x + 1, 1)), toQColor(lit));
    // Column 0 of the top row of 'A' is unlit, so it is drawn grey.
    EXPECT_EQ(QColor(mimic->messageBitmap().pixel(x - 4 + 1, 1)), toQColor(clGray));
    mimic->SetLine(1, std::string(25, 'X'));
    EXPECT_TRUE(mimic->GetFit()) << "a far too long line is a blank line, not an unfit one";
    EXPECT_EQ(mimic->text().code(0, 7), 'A');
    mimic->SetLine(1, std::string(19, 'X'));
    EXPECT_FALSE(mimic->GetFit());
    EXPECT_EQ(mimic->text().code(0, 7), 0);
    mimic->SetCharColor(0x0000FF);
    EXPECT_EQ(mimic->text().litColour(), 0x005AFFu) << "recoloured at once, each channel held at 255";
}

TEST_F(EMSMimic, LanternsFlashInPairsOnlyWhileOn)
{
    formValues();
    const QPoint topLeft(17, 17), bottomLeft(17, 184 - 17);
    mimic->FlasherSynch();
    // With the lanterns not on, FlasherSynch leaves them grey.
    EXPECT_EQ(QColor(mimic->canvas().pixel(topLeft)), toQColor(clGray));
    mimic->SetLanternsOn(true);
    EXPECT_TRUE(mimic->isFlashing());
    mimic->FlasherSynch();
    EXPECT_EQ(QColor(mimic->canvas().pixel(topLeft)), toQColor(0x00F9F9));
    EXPECT_EQ(QColor(mimic->canvas().pixel(bottomLeft)), toQColor(clGray));
    // The new luminance changes nothing on the canvas until flashTick repaints it. That tick also
    // swaps the lit pair from top to bottom.
    mimic->SetLuminanceLevel(1);
    mimic->flashTick();
    EXPECT_EQ(QColor(mimic->canvas().pixel(bottomLeft)), toQColor(0x00A5A5))
        << "lanterns see it at the next paint";
    EXPECT_EQ(QColor(mimic->canvas().pixel(topLeft)), toQColor(clGray));

    mimic->SetLanternInterval(300);
    // 300 is expected to read back as 400.
    EXPECT_EQ(mimic->GetLanternInterval(), 400);
    mimic->SetLanternsOn(false);
    EXPECT_FALSE(mimic->isFlashing());
    // Once the lanterns are switched off, changing the interval does not start the flashing again.
    mimic->SetLanternInterval(500);
    EXPECT_EQ(mimic->GetLanternInterval(), 500);
    EXPECT_FALSE(mimic->isFlashing());
    EXPECT_EQ(QColor(mimic->canvas().pixel(bottomLeft)), toQColor(clGray));
}

TEST_F(EMSMimic, CornerDragGrowsAndRebuildsTheText)
{
    formValues();
    mimic->SetDraggable(true);
    mimic->SetLine(0, "ABC");
    // The press lands in the bottom-right corner of the 488 × 184 sign. Dragging by +100 gives a
    // width of 588 and a height of 588 × 184 / 488 = 221. The text is rebuilt, so 'A' is still at
    // position 7.
    QTest::mousePress(mimic, Qt::LeftButton, {}, QPoint(485, 181));
    QTest::mouseMove(mimic, QPoint(585, 281));
    QTest::mouseRelease(mimic, Qt::LeftButton, {}, QPoint(585, 281));
    EXPECT_EQ(mimic->size(), QSize(588, 588 * 184 / 488));
    EXPECT_EQ(mimic->text().code(0, 7), 'A');
}

TEST(EMSMimicHidden, PaintsNothingBeforeItsWindowExists)
{
    qtTestApp();
    // The mimic is never shown, so no window exists and SetLine paints no canvas.
    TEMSMimic mimic;
    mimic.SetLine(0, "X");
    EXPECT_TRUE(mimic.canvas().isNull());
}

} // namespace
