// The variable message sign picture: escapes, sizes, board and border, lanterns.
#include "MimicFixture.h"
#include "components/TVMSMimic.h"

namespace {

using namespace mimicColour;

TEST(VMSLines, EscapesLengthsAndCentring)
{
    const struct {
        std::string raw;
        bool ok;
        std::string prepared;
    } cases[] = {
        {"FACE 07", true, "FACE 07"},
        {"#46#41#43#45#200#37", true, "FACE 07"},
        {"FACE 7", true, "FACE 7 "},
        {"A?B", true, "  A#B  "},
        {"#4G", false, ""},
        {"AB#4", true, "  AB   "},
        {"ABCDEFG ", true, "ABCDEFG"},
        {"ABCDEFGH", false, ""},
        {"AB\r\n", true, "  AB   "},
    };
    // Lines are 7 characters long. Shorter text is padded with the extra blank on the right: "FACE
    // 7" gains one trailing blank, and "AB" gets 2 blanks before and 3 after. A trailing blank may
    // be trimmed to fit, but 8 real characters fail. Escapes are # followed by two hex digits, so
    // #200 gives a space and then a literal 0. #4G fails, a dangling #4 is dropped, '?' shows as
    // '#', and CR LF is removed.
    for (const auto &c : cases) {
        std::string prepared;
        EXPECT_EQ(TVMSMimic::PreProcessLine(c.raw, prepared, 7), c.ok) << c.raw;
        if (c.ok) {
            EXPECT_EQ(prepared, c.prepared) << c.raw;
        }
    }
}

class VMSMimic : public MimicFixture {
protected:
    void SetUp() override
    {
        MimicFixture::SetUp();
        mimic = new TVMSMimic(&host);
        mimic->SetBS4730Lookup(&map);
        // The size is set before the first show, the point at which the picture is created.
        mimic->resize(214, 134);
    }
    TVMSMimic *mimic = nullptr;
};

TEST_F(VMSMimic, WindowCreationKeepsTheFormProportions)
{
    // The first show grows the widget to 220 x 138. Only the later SetCharsPerLine brings back the
    // form's 214 x 134.
    mimic->show();
    EXPECT_EQ(mimic->size(), QSize(220, 138));
    mimic->SetCharsPerLine(7); // the forms' values: a minimum-size update
    EXPECT_EQ(mimic->size(), QSize(214, 134));
    EXPECT_EQ(mimic->borderRect(), QRect(QPoint(26, 26), QPoint(187, 107)));
    EXPECT_EQ(mimic->boardRect(), QRect(QPoint(31, 31), QPoint(183, 103)));
    EXPECT_EQ(mimic->messageRect(), QRect(QPoint(61, 61), QPoint(153, 73)));
    EXPECT_EQ(mimic->messageBitmap().size(), QSize(94, 14));
}

TEST_F(VMSMimic, LinesStoreOnlyWhatFits)
{
    mimic->show();
    mimic->SetLine(0, "FACE 07");
    EXPECT_EQ(mimic->text().code(0, 0), 'F');
    mimic->SetLine(0, "#4G");
    EXPECT_EQ(mimic->text().code(0, 0), 'F') << "a bad escape stores nothing";
    mimic->SetLine(1, "X");
    EXPECT_EQ(mimic->text().code(1, 3), 0) << "a one-line sign has no line 1";
    // Only lit dots, in the character colour; the board shows between them.
    const QImage &message = mimic->messageBitmap();
    EXPECT_EQ(QColor(message.pixel(0, 0)), toQColor(signAmber)) << "the top-left dot of F";
    EXPECT_EQ(QColor(message.pixel(0, 1 + 0)), toQColor(signAmber));
    EXPECT_EQ(QColor(message.pixel(2, 2)), toQColor(0xFF0000)) << "between dots: the blue board";
    mimic->SetLuminanceLevel(1);
    mimic->SetLine(0, "FACE 07");
    EXPECT_EQ(QColor(mimic->messageBitmap().pixel(0, 0)), toQColor(signAmber))
        << "luminance is for the lanterns";
}

TEST_F(VMSMimic, MarginRulesAndLanterns)
{
    mimic->show();
    mimic->SetCharsPerLine(7);
    mimic->SetBoardHMargin(61);
    mimic->SetMessageHMargin(29);
    EXPECT_EQ(mimic->size(), QSize(214, 134));
    // Turning the lanterns on lights (17,17) at the next FlasherSynch, while (196,116) is still
    // olive in that same tick. Switching them off brings back olive at once, without a
    // FlasherSynch.
    mimic->FlasherSynch();
    EXPECT_EQ(QColor(mimic->canvas().pixel(17, 17)), toQColor(clOlive));
    mimic->SetLanternsOn(true);
    mimic->FlasherSynch();
    EXPECT_EQ(QColor(mimic->canvas().pixel(17, 17)), toQColor(0x00F9F9));
    EXPECT_EQ(QColor(mimic->canvas().pixel(196, 116)), toQColor(clOlive));
    mimic->SetLanternsOn(false);
    EXPECT_FALSE(mimic->isFlashing());
    EXPECT_TRUE(mimic->flashPhase()) << "the phase stays where it was";
    EXPECT_EQ(QColor(mimic->canvas().pixel(17, 17)), toQColor(clOlive));
}

} // namespace
