// The aspect, pictogram, character map and glyph font lookups, on files written by the tests and
// on the files the build draws into the program folder.
#include "components/PictureFile.h"
#include "components/TAspectLookup.h"
#include "components/TBS4730LookUp.h"
#include "components/TMS4FontLookUp.h"
#include "components/TPictogramLookup.h"
#include "support/TempProgramFolder.h"
#include "support/qt/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const fs::path binDir = QUARNEL_BIN_DIR;

void writeFile(const fs::path &path, const std::string &text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void writePicture(const fs::path &path, int width = 4, int height = 6)
{
    fs::create_directories(path.parent_path());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "BMP"));
}

class Lookups : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
    TempProgramFolder folder;
};

TEST_F(Lookups, AspectKeysAreExactAndTheFirstPictureStays)
{
    TAspectLookup lookup;
    std::string message;
    auto first = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    const QImage *firstPicture = first.get();
    ASSERT_TRUE(lookup.addAspect("STOP", first, message));
    auto second = std::make_unique<QImage>(2, 2, QImage::Format_RGB32);
    EXPECT_FALSE(lookup.addAspect("STOP", second, message));
    EXPECT_EQ(message, "aspect 'STOP' already exists");
    EXPECT_NE(second, nullptr) << "a refused picture stays the caller's";
    EXPECT_EQ(lookup.lookupAspect("STOP"), firstPicture);
    EXPECT_EQ(lookup.lookupAspect("stop"), nullptr);
    EXPECT_TRUE(lookup.addAspect("Stop", second, message));
    std::unique_ptr<QImage> none;
    EXPECT_FALSE(lookup.addAspect("NONE", none, message));
    EXPECT_EQ(message, "aspect bitmap is undefined");
}

TEST_F(Lookups, MissingOrUnreadablePictureFilesAreReportedAndLeaveTheKeyFree)
{
    TPictogramLookup lookup;
    std::string message;
    const std::string missing = (folder.path() / "Fog_large.bmp").string();
    EXPECT_FALSE(lookup.addPictogram("Fog_large", missing, message));
    EXPECT_EQ(message, "file '" + missing + "' does not exists");
    // A file that is there but holds no picture must not stop start-up.
    writeFile(folder.path() / "Fog_large.bmp", "not a bitmap");
    EXPECT_FALSE(lookup.addPictogram("Fog_large", missing, message));
    EXPECT_EQ(message, "file '" + missing + "' cannot be read as a bitmap");
    EXPECT_EQ(lookup.lookupPictogram("Fog_large"), nullptr);
    writePicture(folder.path() / "Fog_large.bmp");
    EXPECT_TRUE(lookup.addPictogram("Fog_large", missing, message));
    EXPECT_FALSE(lookup.addPictogram("Fog_large", missing, message));
    EXPECT_EQ(message, "Pictogram 'Fog_large' already exists");
}

TEST_F(Lookups, CharacterMapRowsHeaderAndMissingSections)
{
    const fs::path map = folder.path() / "bs4730.fnt";
    writeFile(map,
              "[HEADER]\nTYPE=bs4730\n[32]\nR1=X.X\n[65]\nR1=xxxxx\nR2=XXXXXXXX\nR7=.X\n[255]\nR4=....X\n");
    TBS4730LookUp lookup;
    lookup.SetBS4730MapFile(map.string());
    EXPECT_EQ(lookup.GetBS4730MapFile(), map.string());
    const struct {
        int code, row;
        const char *dots;
    } cases[] = {
        {32, 0, "10100"}, {65, 0, "11111"}, {65, 1, "11111"},  {65, 6, "01000"},
        {65, 3, "00000"}, {66, 0, "00000"}, {255, 3, "00001"},
    };
    for (const auto &c : cases)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(lookup.BS4730Map[c.code * 35 + c.row * 5 + k], c.dots[k] - '0')
                << "code " << c.code << " row " << c.row << " column " << k;

    writeFile(map, "[HEADER]\nTYPE=BS4730X\n[65]\nR1=XXXXX\n");
    EXPECT_FALSE(TBS4730LookUp::IsBS4730MapFile(map.string()));
    lookup.SetBS4730MapFile((folder.path() / "none.fnt").string());
    EXPECT_EQ(lookup.GetBS4730MapFile(), "");
    for (int code : {32, 65, 255})
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 5; ++k)
                EXPECT_FALSE(lookup.dot(code, r, k));
}

TEST_F(Lookups, GlyphFontHeaderSpacingAndGlyphNames)
{
    const fs::path font = folder.path() / "MS4Font.ini";
    writePicture(folder.path() / "MS4Font" / "A.BMP", 9, 20);
    writeFile(font, "[SPACING]\nAlphaAlpha=100\nNumberNumber=3\n[65]\nFileName=a.bmp\n");
    TMS4FontLookUp lookup;
    lookup.SetMS4FontFile(font.string());
    EXPECT_EQ(lookup.GetMS4FontFile(), font.string()) << "a font without a header is a font";
    EXPECT_TRUE(lookup.LoadErrors().empty());
    EXPECT_EQ(lookup.AlphaAlpha, 10) << "two characters are read";
    EXPECT_EQ(lookup.NumberNumber, 8) << "the key read has eleven letters";
    EXPECT_EQ(lookup.Word, 15);
    ASSERT_NE(lookup.GetMS4Font('A'), nullptr) << "the upper-cased name finds the glyph";
    EXPECT_EQ(lookup.GetMS4Font('A')->width(), 9);
    EXPECT_EQ(lookup.GetMS4Font('B'), nullptr);
    EXPECT_EQ(lookup.GetMS4Font(-1), nullptr);
    EXPECT_EQ(lookup.GetMS4Font(256), nullptr);

    writeFile(font, "[HEADER]\nMS4FontSize=240\n[65]\nFileName=A.BMP\n");
    lookup.SetMS4FontFile(font.string());
    EXPECT_EQ(lookup.GetMS4FontFile(), "");
    EXPECT_EQ(lookup.GetMS4Font('A'), nullptr);
    EXPECT_EQ(lookup.AlphaAlpha, 0);
}

TEST_F(Lookups, BadGlyphFontEntriesAreReportedAndTheLoadGoesOn)
{
    const fs::path font = folder.path() / "MS4Font.ini";
    writePicture(folder.path() / "MS4Font" / "A.BMP");
    writePicture(folder.path() / "secret.bmp");
    writeFile(folder.path() / "MS4Font" / "B.BMP", "broken");
    writeFile(font, "[SPACING]\nWord=x1\nOneOne=7\n[65]\nFileName=A.BMP\n[66]\nFileName=B.BMP\n"
                    "[67]\nFileName=MISSING.BMP\n[68]\nFileName=../SECRET.BMP\n[69]\nFileName=SUB/A.BMP\n"
                    "[70]\nFileName=SUB\\A.BMP\n[90]\nFileName=A.BMP\n");
    TMS4FontLookUp lookup;
    lookup.SetMS4FontFile(font.string());
    EXPECT_EQ(lookup.GetMS4FontFile(), font.string());
    EXPECT_EQ(lookup.Word, 15) << "a spacing that is no number keeps its default";
    EXPECT_EQ(lookup.OneOne, 7);
    EXPECT_NE(lookup.GetMS4Font('A'), nullptr);
    EXPECT_NE(lookup.GetMS4Font('Z'), nullptr) << "glyphs after a bad one still load";
    for (int code : {'B', 'C', 'D', 'E', 'F'})
        EXPECT_EQ(lookup.GetMS4Font(code), nullptr) << char(code);
    EXPECT_EQ(lookup.LoadErrors().size(), 6u);
}

TEST_F(Lookups, TheDrawnProgramFilesLoadWhole)
{
    TBS4730LookUp map;
    map.SetBS4730MapFile((binDir / "bs4730.fnt").string());
    ASSERT_FALSE(map.GetBS4730MapFile().empty());
    // The British variant: a pound sign on 0x23, an overline on 0x7E; 'A' and the all-on test
    // character look as they should.
    const struct {
        int code, row;
        const char *dots;
    } cases[] = {{0x23, 6, "11110"}, {0x23, 3, "11100"}, {0x7E, 0, "11111"}, {0x7E, 6, "00000"},
                 {'A', 0, "01110"},  {'A', 4, "11111"},  {0x80, 4, "11111"}, {0x7F, 0, "00000"}};
    for (const auto &c : cases)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(map.dot(c.code, c.row, k), c.dots[k] == '1')
                << c.code << " row " << c.row << " col " << k;

    TMS4FontLookUp font;
    font.SetMS4FontFile((binDir / "MS4Font.ini").string());
    EXPECT_TRUE(font.LoadErrors().empty());
    for (int code = 0x20; code <= 0x7E; ++code)
        EXPECT_NE(font.GetMS4Font(code), nullptr) << code;

    // Every aspect the indicators can show, and every pictogram of the catalogue in both sizes.
    TAspectLookup aspects;
    const char *mnemonics[] = {"UNDEFINED", "OFF",  "NR",  "RE",   "STOP", "20",   "120", "LDR",   "REDX",
                               "1(L)",      "TTT1", "20R", "120R", "TST4", "MOFF", "AMB", "1(C)g", "END(P)"};
    std::string message;
    for (const char *mnemonic : mnemonics)
        EXPECT_TRUE(aspects.addAspect(
            mnemonic, (binDir / "Aspects" / (std::string(mnemonic) + ".bmp")).string(), message))
            << message;
    for (const char *name : {"Accident", "Roadworks", "Queue", "Fog", "Skid risk", "Congestion", "Ice"})
        for (const char *size : {"_large.bmp", "_small.bmp"})
            EXPECT_TRUE(fs::is_regular_file(binDir / "Aspects" / (std::string(name) + size))) << name << size;
    for (int n = 1; n <= 12; ++n)
        EXPECT_FALSE(QImage(QString::fromStdString(
                                (binDir / "TestBitmaps" / ("Test" + std::to_string(n) + ".bmp")).string()))
                         .isNull());
    EXPECT_EQ(QImage(QString::fromStdString((binDir / "Warning.bmp").string())).size(), QSize(105, 105));
}

// The start-up reads its pictures ahead on a thread of its own: while that is in force a read
// gives the picture as the file held it, and refuses what it would refuse anyway; other files,
// and every file once it ends, are read from the disk.
TEST_F(Lookups, PicturesReadAheadAreTheFilesPicturesAndRefusalsStayRefusals)
{
    const fs::path aspects = folder.path() / "Aspects";
    writePicture(aspects / "STOP.bmp", 4, 6);
    writePicture(aspects / "Fog_large.BMP", 8, 2);
    writeFile(aspects / "Broken_large.bmp", "not a bitmap");
    writePicture(folder.path() / "Elsewhere.bmp", 3, 3);
    const std::string stop = (aspects / "STOP.bmp").string();
    QImage picture;
    {
        PictureReadAhead ahead({aspects.string(), (folder.path() / "MS4Font").string()});
        // Written after the read ahead began: whichever it took, the picture is whole.
        writePicture(aspects / "Late.bmp", 5, 5);
        ASSERT_TRUE(readPictureFile(stop, picture));
        EXPECT_EQ(picture.size(), QSize(4, 6));
        ASSERT_TRUE(readPictureFile(stop, picture)) << "read twice, as the start-up reads some files";
        EXPECT_EQ(picture.size(), QSize(4, 6));
        ASSERT_TRUE(readPictureFile((aspects / "Fog_large.BMP").string(), picture));
        EXPECT_EQ(picture.size(), QSize(8, 2));
        EXPECT_FALSE(readPictureFile((aspects / "Broken_large.bmp").string(), picture));
        EXPECT_EQ(picture.size(), QSize(8, 2)) << "a refused file leaves the picture untouched";
        EXPECT_FALSE(readPictureFile((aspects / "Missing.bmp").string(), picture));
        ASSERT_TRUE(readPictureFile((folder.path() / "Elsewhere.bmp").string(), picture));
        EXPECT_EQ(picture.size(), QSize(3, 3));
        ASSERT_TRUE(readPictureFile((aspects / "Late.bmp").string(), picture));
        EXPECT_EQ(picture.size(), QSize(5, 5));

        // The lookups take the pictures read ahead through the same reads.
        TAspectLookup lookup;
        std::string message;
        ASSERT_TRUE(lookup.addAspect("STOP", stop, message)) << message;
        EXPECT_EQ(lookup.lookupAspect("STOP")->size(), QSize(4, 6));
    }
    // Once it has ended, the file is read again.
    writePicture(aspects / "STOP.bmp", 7, 7);
    ASSERT_TRUE(readPictureFile(stop, picture));
    EXPECT_EQ(picture.size(), QSize(7, 7));
}

} // namespace
