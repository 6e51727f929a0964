// The MS4 sign pictures: placement of pictures and lanterns, "TOO BIG TO FIT", sizes and loading.
#include "FakeTimerService.h"
#include "MimicFixture.h"
#include "components/TEMSMimic.h"
#include "components/TMS4IntMimic.h"
#include "components/TMS4Mimic.h"
#include "components/TPictogramLookup.h"
#include "support/TempProgramFolder.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using namespace mimicColour;
using ms4layout::MS4State;

class MS4Mimic : public MimicFixture {
protected:
    void SetUp() override
    {
        MimicFixture::SetUp();
        const std::filesystem::path bin = QUARNEL_BIN_DIR;
        font.SetMS4FontFile((bin / "MS4Font.ini").string());
        std::string message;
        for (const char *name : {"Fog_large", "Fog_small"}) {
            TPictogramLookup &lookup = std::string(name).find("large") != std::string::npos ? large : small;
            lookup.addPictogram(name, (bin / "Aspects" / (std::string(name) + ".bmp")).string(), message);
        }
        mimic = new TMS4Mimic(&host);
        mimic->SetMS4FontLookup(&font);
        mimic->SetLPLookup(&large);
        mimic->SetSPLookup(&small);
        mimic->SetAspectLookup(&aspects);
        mimic->show();
    }
    QColor pixel(int x, int y) const { return QColor(mimic->canvas().pixel(x, y)); }

    TMS4FontLookUp font;
    TPictogramLookup large, small;
    TMS4Mimic *mimic = nullptr;
};

TEST_F(MS4Mimic, PicturesAndLanternBoxesSitWhereTheStatesPutThem)
{
    const struct {
        MS4State state;
        const char *text1;
        QRect picture; // left, top, right + 1, bottom + 1 as the layout gives them
        QRect lanterns;
    } cases[] = {
        {MS4State::MS4LP, "", QRect(QPoint(75, 30), QPoint(175, 119)),
         QRect(QPoint(35, 30), QPoint(216, 129))},
        {MS4State::MS4LP1Text, "A", QRect(QPoint(75, 30), QPoint(175, 119)),
         QRect(QPoint(30, 30), QPoint(221, 129))},
        {MS4State::MS4SP1Text, "", QRect(QPoint(83, 30), QPoint(167, 104)),
         QRect(QPoint(43, 30), QPoint(208, 114))},
        {MS4State::MS4LPA1Text, "", QRect(QPoint(137, 64), QPoint(216, 119)),
         QRect(QPoint(127, 64), QPoint(226, 129))},
        {MS4State::MS4SPA1Text, "", QRect(QPoint(128, 49), QPoint(207, 104)),
         QRect(QPoint(118, 49), QPoint(217, 114))},
        {MS4State::MS4Aspect, "", QRect(QPoint(86, 30), QPoint(165, 85)),
         QRect(QPoint(76, 30), QPoint(175, 95))},
    };
    for (const auto &c : cases) {
        mimic->SetMS4State(c.state);
        mimic->SetStrText(1, c.text1);
        const QRect picture = c.state == MS4State::MS4LP || c.state == MS4State::MS4LP1Text ? mimic->lpRect()
                              : c.state == MS4State::MS4SP1Text                             ? mimic->spRect()
                                                                : mimic->aspectRect();
        EXPECT_EQ(picture, c.picture) << static_cast<int>(c.state);
        EXPECT_EQ(mimic->lanternBox(0), c.lanterns) << static_cast<int>(c.state);
    }
}

TEST_F(MS4Mimic, LanternsFlashInTheirPairs)
{
    std::string message;
    ASSERT_TRUE(mimic->SetAspect("STOP", message));
    mimic->SetMS4State(MS4State::MS4Aspect);
    mimic->SetLanternsOn(TMS4Mimic::lanternsAmber);
    mimic->FlasherSynch();
    // The box 76..176 by 30..96: top pair first.
    EXPECT_EQ(pixel(81, 35), toQColor(clYellow));
    EXPECT_EQ(pixel(171, 35), toQColor(clYellow));
    EXPECT_EQ(pixel(81, 91), toQColor(clBlack));
    mimic->flashTick();
    EXPECT_EQ(pixel(81, 35), toQColor(clBlack));
    EXPECT_EQ(pixel(81, 91), toQColor(clYellow));

    ASSERT_TRUE(mimic->SetLP("Fog_large", message));
    mimic->SetMS4State(MS4State::MS4LP);
    mimic->SetLanternsOn(TMS4Mimic::lanternsRed);
    mimic->FlasherSynch();
    EXPECT_EQ(pixel(212, 35), toQColor(clRed)) << "the right pair first";
    EXPECT_EQ(pixel(40, 35), toQColor(clBlack));
}

TEST_F(MS4Mimic, ContentThatDoesNotFitShowsTooBig)
{
    mimic->SetMS4State(MS4State::MS4LP1Text);
    mimic->SetStrText(1, "A");
    mimic->SetStrText(2, " ");
    mimic->Paint();
    EXPECT_TRUE(mimic->showsTooBig());
    EXPECT_TRUE(mimic->GetFit()) << "true again after every paint";
    mimic->SetStrText(2, "");
    mimic->Paint();
    EXPECT_FALSE(mimic->showsTooBig());

    mimic->SetMS4State(MS4State::MS4AllText);
    mimic->SetStrText(1, "A");
    mimic->SetStrText(2, "B");
    mimic->SetStrText(3, "C");
    EXPECT_TRUE(mimic->IsFit());
    mimic->Clear();
    mimic->SetLanternsOn(TMS4Mimic::lanternsRed);
    mimic->Paint();
    EXPECT_EQ(mimic->GetCharLines(), 3);
    EXPECT_EQ(mimic->GetLanternsOn(), TMS4Mimic::lanternsOff) << "no glyph on any counted line";
}

TEST_F(MS4Mimic, TextLinesReadBackUnderTheNumbersTheyWereSetUnder)
{
    for (int line = 1; line <= 6; ++line)
        mimic->SetStrText(line, "L" + std::to_string(line));
    for (int line = 1; line <= 6; ++line)
        EXPECT_EQ(mimic->GetStrText(line), "L" + std::to_string(line));
    mimic->SetStrText(7, "X");
    EXPECT_EQ(mimic->GetStrText(0), "");
    EXPECT_EQ(mimic->GetStrText(7), "");
}

TEST_F(MS4Mimic, SizesFollowTheMarginsAndKeepTheRatio)
{
    EXPECT_EQ(mimic->size(), QSize(252, 188));
    mimic->resize(200, 150);
    EXPECT_EQ(mimic->size(), QSize(252, 188));
    mimic->resize(252, 250);
    EXPECT_EQ(mimic->size(), QSize(335, 250));
    mimic->SetMS4HMargin(-1);
    mimic->SetMS4HMargin(40);
    EXPECT_EQ(mimic->designSize(), QSize(272, 188));
    EXPECT_EQ(mimic->size(), QSize(272, 188));
    mimic->SetOffLineUpdate(true);
    mimic->SetMS4VMargin(50);
    EXPECT_EQ(mimic->designSize(), QSize(272, 188));
    EXPECT_EQ(mimic->GetMS4VMargin(), 50);
    mimic->SetLanternInterval(399);
    EXPECT_EQ(mimic->GetLanternInterval(), 400);
}

TEST_F(MS4Mimic, LoadingReportsWhatIsMissing)
{
    TMS4Mimic bare(&host);
    std::string message;
    EXPECT_FALSE(bare.SetLP("Fog_large", message));
    EXPECT_EQ(message, "LP lookup is not defined.");
    EXPECT_FALSE(bare.SetSP("Fog_small", message));
    EXPECT_EQ(message, "SP lookup is not defined.");
    EXPECT_FALSE(mimic->SetLP("Ice_large", message));
    EXPECT_EQ(message, "LP 'Ice_large' not found.");
    EXPECT_FALSE(mimic->SetAspect("XX", message));
    EXPECT_EQ(message, "aspect 'XX' not found.");

    TempProgramFolder folder;
    std::filesystem::create_directories(folder.path() / "TestBitmaps");
    ASSERT_TRUE(folder.install(std::filesystem::path(QUARNEL_BIN_DIR) / "TestBitmaps" / "Test3.bmp",
                               "TestBitmaps/Test3.bmp"));
    mimic->SetMS4State(MS4State::MS4Test);
    ASSERT_TRUE(mimic->SetTest(3, message)) << message;
    const QImage withTest = mimic->canvas();
    EXPECT_FALSE(mimic->SetTest(13, message));
    EXPECT_EQ(message, "Test bitmap '13' not found.");
    EXPECT_EQ(mimic->canvas(), withTest) << "the previous test picture stays";
}

TEST_F(MS4Mimic, IntegratedIndicatorSequencesItsAspect)
{
    FakeTimerService timers;
    TMS4IntMimic intelligent(&host, &timers);
    timers.onFire = [&intelligent](int id) { intelligent.sequenceTimerExpired(id); };
    intelligent.SetAspectLookup(&aspects);
    intelligent.SetCountDownDelay(12);
    intelligent.show();
    EXPECT_EQ(intelligent.GetCountDownDelay(), 5);
    intelligent.SetMS4State(MS4State::MS4LP);
    const QImage before = intelligent.canvas();
    int delay = 0;
    std::string message;
    ASSERT_TRUE(intelligent.SetAspect(5, TMS4IntMimic::lsMS4IntAmber, delay, message)) << message;
    EXPECT_EQ(delay, 10);
    EXPECT_EQ(intelligent.GetAspect(), 7);
    EXPECT_EQ(intelligent.GetLanternState(), TMS4IntMimic::lsMS4IntAmber);
    timers.advance(10000);
    EXPECT_EQ(intelligent.GetAspect(), 5);
    EXPECT_EQ(intelligent.GetAspectBmp(), aspects.lookupAspect("20"));
    intelligent.SetLanternState(TMS4IntMimic::lsMS4IntOff);
    intelligent.Paint();
    EXPECT_EQ(intelligent.canvas(), before) << "the aspect is not part of a pictogram state";
}

} // namespace

namespace {

// A picture sized to its shape before it is first shown gets no resize on showing; it is composed
// all the same, not left as an empty canvas.
TEST_F(MimicFixture, APictureAlreadyAtItsShapeIsComposedWhenFirstShown)
{
    auto *fresh = new TMS4Mimic(&host);
    fresh->SetStrHeader(QStringLiteral("header"));
    fresh->resize(fresh->designSize());
    fresh->show();
    const QImage shown = fresh->canvas();
    ASSERT_FALSE(shown.isNull());
    fresh->Paint();
    EXPECT_EQ(shown, fresh->canvas());
}

} // namespace

namespace {

// A picture in a layout beside other controls takes the room it sizes itself to, so a later
// change of its size moves its neighbours instead of covering them.
TEST_F(MimicFixture, ALayoutMakesRoomForThePicturesOwnSize)
{
    auto *row = new QWidget(&host);
    auto *layout = new QHBoxLayout(row);
    auto *picture = new TMS4Mimic;
    picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *neighbour = new QLabel(QStringLiteral("beside"));
    layout->addWidget(picture);
    layout->addWidget(neighbour);
    row->show();
    picture->resize(picture->designSize() * 2);
    QCoreApplication::sendPostedEvents();
    layout->activate();
    EXPECT_EQ(picture->size(), picture->designSize() * 2);
    EXPECT_FALSE(picture->geometry().intersects(neighbour->geometry()));
}

} // namespace

namespace {

// A layout that cannot give a picture its shape (here it hands a lone picture the whole of a square
// box, taller than the picture's ratio) answers the picture once; the picture does not ask again,
// so the window settles instead of resizing the picture for ever.
TEST_F(MimicFixture, NoLayoutKeepsAPictureResizing)
{
    struct ResizeCounter : QObject {
        int resizes = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            resizes += event->type() == QEvent::Resize ? 1 : 0;
            return false;
        }
    };
    const auto pump = [](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    const std::vector<std::pair<const char *, std::function<TMimicFrame *()>>> kinds = {
        {"MS4", [] { return new TMS4Mimic; }},
        {"EMS", [] { return new TEMSMimic; }},
    };
    for (const auto &[name, make] : kinds) {
        auto *box = new QWidget(&host);
        box->setFixedSize(600, 600);
        auto *layout = new QVBoxLayout(box);
        TMimicFrame *picture = make();
        ResizeCounter counter;
        picture->installEventFilter(&counter);
        layout->addWidget(picture);
        box->show();
        // The layout's first answers, however slowly the machine runs: a set number of passes over
        // the posted events, not a time.
        for (int pass = 0; pass < 20; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        const int settled = counter.resizes;
        pump(300);
        EXPECT_EQ(counter.resizes, settled) << name;
        EXPECT_LT(settled, 10) << name;
        delete box;
    }
}

} // namespace
