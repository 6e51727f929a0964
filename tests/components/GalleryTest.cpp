// Pictures of every sign picture in its main states, for a reviewer to look at.
#include "support/qt/Gallery.h"
#include "MimicFixture.h"
#include "components/TEMI94xxMimic.h"
#include "components/TEMIMimic.h"
#include "components/TEMSMimic.h"
#include "components/TMS3IntMimic.h"
#include "components/TMS3Mimic.h"
#include "components/TMS4IntMimic.h"
#include "components/TMS4Mimic.h"
#include "components/TPictogramLookup.h"
#include "components/TVMSMimic.h"
#include "support/TempProgramFolder.h"

namespace {

using ms4layout::MS4State;

class Gallery : public MimicFixture {};

TEST_F(Gallery, IndicatorPictures)
{
    TEMIMimic emi(&host);
    emi.SetAspectLookup(&aspects);
    emi.SetStrHeader(QStringLiteral("EMI 0x12"));
    emi.SetStrFooter(QStringLiteral("SET"));
    emi.show();
    emi.resize(250, 230);
    const struct {
        const char *aspect;
        TEMIMimic::LanternState lanterns;
        bool phase;
        const char *name;
    } states[] = {{"STOP", TEMIMimic::lsRed, true, "emi_stop_red_on"},
                  {"STOP", TEMIMimic::lsRed, false, "emi_stop_red_off"},
                  {"50R", TEMIMimic::lsAmber, true, "emi_50R_amber"},
                  {"LDR", TEMIMimic::lsAmber, false, "emi_ldr_amber_off"},
                  {"NR", TEMIMimic::lsOff, true, "emi_nr"},
                  {"TT1", TEMIMimic::lsOff, true, "emi_tt1"}};
    for (const auto &s : states) {
        std::string message;
        ASSERT_TRUE(emi.SetAspect(s.aspect, s.lanterns, message)) << message;
        emi.FlasherSynch();
        if (!s.phase)
            emi.flashTick();
        EXPECT_TRUE(saveToGallery(emi.canvas(), QString::fromLatin1(s.name)));
    }

    TEMI94xxMimic intelligent(&host);
    intelligent.SetAspectLookup(&aspects);
    intelligent.SetStrHeader(QStringLiteral("EMI94xx"));
    intelligent.show();
    intelligent.resize(177, 162);
    int delay = 0;
    std::string message;
    ASSERT_TRUE(intelligent.SetAspect(5, TEMI94xxMimic::lsEMI94xxAmber, delay, message));
    EXPECT_TRUE(saveToGallery(intelligent.canvas(), QStringLiteral("emi94xx_countdown_40")));
}

TEST_F(Gallery, MessageSignPictures)
{
    TEMSMimic ems(&host);
    ems.SetBS4730Lookup(&map);
    ems.SetCellHSpacing(2);
    ems.SetCellVSpacing(2);
    ems.SetStrHeader(QStringLiteral("EMS 0x20"));
    ems.show();
    ems.SetLine(0, "QUEUE AHEAD");
    ems.SetLine(1, "#5 FINE ~ \x80\x81\x83");
    ems.SetLine(2, "SLOW DOWN");
    ems.SetLine(3, "abc xyz 0123456789");
    ems.SetLanternsOn(true);
    ems.FlasherSynch();
    EXPECT_TRUE(saveToGallery(ems.canvas(), QStringLiteral("ems_text_lanterns")));
    ems.SetCharStyle(TEMSMimic::csStyle::csSolid);
    ems.SetBoardColor(0x202020);
    ems.resize(ems.width() * 2, ems.height() * 2);
    ems.SetLanternsOn(false);
    EXPECT_TRUE(saveToGallery(ems.canvas(), QStringLiteral("ems_solid_double")));
    ems.SetLine(1, std::string(19, 'X'));
    EXPECT_TRUE(saveToGallery(ems.canvas(), QStringLiteral("ems_unfit_blank")));
}

TEST_F(Gallery, MS3Pictures)
{
    TMS3Mimic ms3(&host);
    ms3.SetBS4730Lookup(&map);
    ms3.SetAspectLookup(&aspects);
    ms3.show();
    ms3.SetLineGap(3);
    ms3.SetCharGap(3);
    ms3.SetCharsPerLine(18);
    ms3.SetCharLines(3);
    ms3.SetCellHSpacing(2);
    ms3.SetCellVSpacing(2);
    ms3.SetCellWidth(2);
    ms3.SetCellHeight(2);
    ms3.SetStrHeader(QStringLiteral("MS3 0x30"));
    std::string message;
    ASSERT_TRUE(ms3.SetAspect("50R", message));
    ms3.SetLine(0, "ACCIDENT");
    ms3.SetLine(1, "AFTER NEXT JCT");
    ms3.SetLine(2, "LANE 1 CLOSED");
    ms3.SetLanternState(TMS3Mimic::lsMS3Amber);
    ms3.FlasherSynch();
    EXPECT_TRUE(saveToGallery(ms3.canvas(), QStringLiteral("ms3_alltext_amber")));
    ms3.SetMS3State(TMS3Mimic::MS3Both);
    ms3.SetLine(0, "QUEUE");
    ms3.SetLine(1, "AHEAD");
    ms3.SetLine(2, "");
    ms3.SetLanternState(TMS3Mimic::lsMS3Red);
    EXPECT_TRUE(saveToGallery(ms3.canvas(), QStringLiteral("ms3_both_red")));
    ms3.SetMS3State(TMS3Mimic::MS3Off);
    EXPECT_TRUE(saveToGallery(ms3.canvas(), QStringLiteral("ms3_off")));

    TMS3IntMimic ms3Int(&host);
    ms3Int.SetBS4730Lookup(&map);
    ms3Int.SetAspectLookup(&aspects);
    ms3Int.show();
    ms3Int.SetMS3IntState(TMS3IntMimic::MS3IntPartEMI);
    ms3Int.SetLine(0, "FOG");
    int delay = 0;
    ASSERT_TRUE(ms3Int.SetAspect(37, TMS3IntMimic::lsMS3IntAmber, delay, message));
    EXPECT_TRUE(saveToGallery(ms3Int.canvas(), QStringLiteral("ms3int_partemi_countdown")));
}

TEST_F(Gallery, MS4Pictures)
{
    const std::filesystem::path bin = QUARNEL_BIN_DIR;
    TMS4FontLookUp font;
    font.SetMS4FontFile((bin / "MS4Font.ini").string());
    TPictogramLookup large, small;
    std::string message;
    large.addPictogram("Queue_large", (bin / "Aspects" / "Queue_large.bmp").string(), message);
    small.addPictogram("Roadworks_small", (bin / "Aspects" / "Roadworks_small.bmp").string(), message);
    TMS4Mimic ms4(&host);
    ms4.SetMS4FontLookup(&font);
    ms4.SetLPLookup(&large);
    ms4.SetSPLookup(&small);
    ms4.SetAspectLookup(&aspects);
    ms4.SetStrHeader(QStringLiteral("MS4 0x40"));
    ms4.show();
    ms4.resize(504, 376);
    ASSERT_TRUE(ms4.SetLP("Queue_large", message));
    ASSERT_TRUE(ms4.SetSP("Roadworks_small", message));
    ASSERT_TRUE(ms4.SetAspect("50R", message));
    const struct {
        MS4State state;
        std::array<const char *, 4> text;
        int lanterns;
        const char *name;
    } states[] = {
        {MS4State::MS4AllText,
         {"QUEUE", "AHEAD", "SLOW DOWN", "J12-J13"},
         TMS4Mimic::lanternsAmber,
         "ms4_alltext"},
        {MS4State::MS4LP, {"", "", "", ""}, TMS4Mimic::lanternsRed, "ms4_lp"},
        {MS4State::MS4SP2Text, {"WORKS", "2 MILES", "", ""}, TMS4Mimic::lanternsAmber, "ms4_sp2text"},
        {MS4State::MS4SPA1Text, {"WORKS", "", "", ""}, TMS4Mimic::lanternsRed, "ms4_spa1text"},
        {MS4State::MS4A2Text, {"SLOW", "DOWN", "", ""}, TMS4Mimic::lanternsOff, "ms4_a2text"},
        {MS4State::MS4AllText,
         {"THIS LINE IS FAR TOO WIDE", "", "", ""},
         TMS4Mimic::lanternsOff,
         "ms4_too_big"},
    };
    for (const auto &s : states) {
        ms4.Clear();
        for (int line = 0; line < 4; ++line)
            ms4.SetStrText(line + 1, s.text[line]);
        ms4.SetMS4State(s.state);
        ms4.SetLanternsOn(s.lanterns);
        ms4.FlasherSynch();
        EXPECT_TRUE(saveToGallery(ms4, QString::fromLatin1(s.name)));
    }
    TempProgramFolder folder;
    std::filesystem::create_directories(folder.path() / "TestBitmaps");
    folder.install(bin / "TestBitmaps" / "Test5.bmp", "TestBitmaps/Test5.bmp");
    ms4.SetMS4State(MS4State::MS4Test);
    ASSERT_TRUE(ms4.SetTest(5, message)) << message;
    EXPECT_TRUE(saveToGallery(ms4, QStringLiteral("ms4_test5")));

    TMS4IntMimic ms4Int(&host);
    ms4Int.SetMS4IntFontLookup(&font);
    ms4Int.SetAspectLookup(&aspects);
    ms4Int.show();
    ms4Int.SetMS4State(MS4State::MS4A1Text);
    ms4Int.SetStrText(1, "QUEUE");
    int delay = 0;
    ASSERT_TRUE(ms4Int.SetAspect(37, TMS4IntMimic::lsMS4IntRed, delay, message));
    EXPECT_TRUE(saveToGallery(ms4Int, QStringLiteral("ms4int_a1text_countdown")));
}

TEST_F(Gallery, VariableMessageSignPictures)
{
    TVMSMimic vms(&host);
    vms.SetBS4730Lookup(&map);
    vms.SetStrHeader(QStringLiteral("VMS 0x50"));
    vms.show();
    vms.SetCharsPerLine(7);
    vms.resize(428, 268);
    vms.SetLine(0, "FACE 07");
    vms.SetLanternsOn(true);
    vms.FlasherSynch();
    EXPECT_TRUE(saveToGallery(vms, QStringLiteral("vms_face07_lanterns")));
    vms.Clear();
    vms.SetLanternsOn(false);
    EXPECT_TRUE(saveToGallery(vms, QStringLiteral("vms_cleared")));
}

} // namespace
