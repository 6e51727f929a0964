// The MS3 sign picture: sizes at the forms' values, the display states, lanterns and lines.
#include "MimicFixture.h"
#include "components/TMS3Mimic.h"

namespace {

using namespace mimicColour;

class MS3Mimic : public MimicFixture {
protected:
    void SetUp() override
    {
        MimicFixture::SetUp();
        mimic = new TMS3Mimic(&host);
        mimic->SetBS4730Lookup(&map);
        mimic->SetAspectLookup(&aspects);
        mimic->show();
        // The forms' values.
        mimic->SetLineGap(3);
        mimic->SetCharGap(3);
        mimic->SetCharsPerLine(18);
        mimic->SetCharLines(3);
        mimic->SetCellHSpacing(2);
        mimic->SetCellVSpacing(2);
        mimic->SetCellWidth(2);
        mimic->SetCellHeight(2);
    }
    QColor pixel(QPoint at) const { return QColor(mimic->canvas().pixel(at)); }
    TMS3Mimic *mimic = nullptr;
};

TEST_F(MS3Mimic, FormValuesGiveTheWorkedLayout)
{
    EXPECT_EQ(mimic->size(), QSize(464, 183));
    EXPECT_EQ(mimic->aspectAreaWidth(), 157);
    EXPECT_EQ(mimic->messageRect(), QRect(QPoint(25, 45), QPoint(438, 137)));
    mimic->SetMS3State(TMS3Mimic::MS3Both);
    EXPECT_EQ(mimic->messageRect(), QRect(QPoint(40, 45), QPoint(315, 137)));
    EXPECT_EQ(mimic->aspectRect(), QRect(QPoint(332, 45), QPoint(438, 137)));
    mimic->SetCharsPerLine(19);
    mimic->SetCellWidth(0);
    mimic->SetLanternInterval(399);
    EXPECT_EQ(mimic->size(), QSize(464, 183));
    EXPECT_EQ(mimic->GetLanternInterval(), 400);
}

TEST_F(MS3Mimic, LanternsLightByGroupAndPhase)
{
    const QPoint leftTop(12, 12), rightTop(451, 12), rightUpperRed(451, 32), rightLowerRed(451, 150),
        aspectTop(319, 12), aspectUpperRed(319, 32), aspectLowerRed(319, 150);
    mimic->SetMS3State(TMS3Mimic::MS3Both);
    mimic->SetLanternState(TMS3Mimic::lsMS3Red);
    mimic->FlasherSynch();
    EXPECT_EQ(pixel(aspectUpperRed), toQColor(clRed));
    EXPECT_EQ(pixel(aspectLowerRed), toQColor(clRed));
    EXPECT_EQ(pixel(rightUpperRed), toQColor(clGray));
    mimic->flashTick();
    EXPECT_EQ(pixel(aspectUpperRed), toQColor(clGray));
    EXPECT_EQ(pixel(rightUpperRed), toQColor(clRed));
    EXPECT_EQ(pixel(rightLowerRed), toQColor(clRed));

    mimic->SetMS3State(TMS3Mimic::MS3AllText);
    mimic->FlasherSynch();
    EXPECT_EQ(pixel(aspectUpperRed), toQColor(clGray)) << "only the right red pair in all-text";
    mimic->flashTick();
    EXPECT_EQ(pixel(rightUpperRed), toQColor(clRed));
    EXPECT_EQ(pixel(aspectUpperRed), toQColor(clGray));

    mimic->SetLanternState(TMS3Mimic::lsMS3Amber);
    mimic->FlasherSynch();
    EXPECT_EQ(pixel(leftTop), toQColor(clYellow));
    EXPECT_EQ(pixel(rightTop), toQColor(clYellow));
    EXPECT_EQ(pixel(aspectTop), toQColor(clGray));
}

TEST_F(MS3Mimic, LinesFollowTheEffectiveColumnCount)
{
    mimic->SetMS3State(TMS3Mimic::MS3AllText);
    mimic->SetLine(0, "ABCDEFGHIJKLMNOPQR");
    mimic->SetMS3State(TMS3Mimic::MS3Both);
    mimic->SetLine(1, std::string(12, 'B') + " ");
    EXPECT_TRUE(mimic->GetFit());
    EXPECT_EQ(mimic->text().code(1, 11), 'B');
    EXPECT_EQ(mimic->text().code(0, 11), 'L') << "the first 12 stored codes are shown beside the aspect";
    mimic->SetLine(0, "XY");
    mimic->SetMS3State(TMS3Mimic::MS3AllText);
    EXPECT_EQ(mimic->text().code(0, 12), 'M') << "columns 12 to 17 keep their codes";
    EXPECT_EQ(mimic->text().code(0, 5), 'X');
    mimic->SetMS3State(TMS3Mimic::MS3Both);
    mimic->SetLine(1, std::string(13, 'B'));
    EXPECT_FALSE(mimic->GetFit());
    mimic->SetLine(3, "X");
    mimic->SetLine(1, "OK");
    EXPECT_FALSE(mimic->GetFit()) << "line 3 stays unfit while CharLines is 3";
    mimic->Clear();
    mimic->SetLine(1, "OK");
    EXPECT_TRUE(mimic->GetFit());
}

TEST_F(MS3Mimic, PartEMIAndBothLookAlike)
{
    std::string message;
    ASSERT_TRUE(mimic->SetAspect("STOP", message));
    mimic->SetLine(0, "HELLO");
    mimic->SetMS3State(TMS3Mimic::MS3PartEMI);
    mimic->SetLanternState(TMS3Mimic::lsMS3Off);
    const QImage part = mimic->canvas();
    mimic->SetMS3State(TMS3Mimic::MS3Both);
    EXPECT_EQ(mimic->canvas(), part);
    TMS3Mimic bare(&host);
    EXPECT_FALSE(bare.SetAspect("STOP", message));
    EXPECT_EQ(message, "aspect lookup is not defined.");
    EXPECT_FALSE(mimic->SetAspect("NONE", message));
    EXPECT_EQ(message, "aspect 'NONE' not found.");
    EXPECT_EQ(mimic->GetAspectBmp(), aspects.lookupAspect("STOP"));
}

TEST_F(MS3Mimic, BoardColourReturnsAnEnlargedPictureToItsSmallestSize)
{
    mimic->resize(928, 366);
    EXPECT_EQ(mimic->size(), QSize(928, 366));
    mimic->SetBoardColor(0x101010);
    EXPECT_EQ(mimic->size(), QSize(464, 183));
    mimic->SetOffLineUpdate(true);
    mimic->SetCharsPerLine(12);
    EXPECT_EQ(mimic->size(), QSize(464, 183));
    mimic->SetOffLineUpdate(false);
    mimic->GraphicUpdate();
    EXPECT_EQ(mimic->size(), QSize(50 + 12 * 23, 183));
}

} // namespace
