// The matrix indicator picture: its aspect, lanterns, shape and mouse handling.
#include "MimicFixture.h"
#include "components/TEMIMimic.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

using namespace mimicColour;

// Each test gets a shown matrix mimic parented to the fixture's `host`.
class EMIMimic : public MimicFixture {
protected:
    void SetUp() override
    {
        MimicFixture::SetUp();
        mimic = new TEMIMimic(&host);
        mimic->show();
    }
    TEMIMimic *mimic = nullptr;
};

TEST_F(EMIMimic, SetAspectNeedsALookupAndAKnownMnemonic)
{
    std::string message;
    EXPECT_FALSE(mimic->SetAspect("STOP", TEMIMimic::lsRed, message));
    EXPECT_EQ(message, "aspect lookup is not defined.");
    mimic->SetAspectLookup(&aspects);
    EXPECT_FALSE(mimic->SetAspect("XYZ", TEMIMimic::lsRed, message));
    EXPECT_EQ(message, "aspect 'XYZ' not found.");
    // The failed request leaves the lanterns off.
    EXPECT_EQ(mimic->GetLanternState(), TEMIMimic::lsOff);
    ASSERT_TRUE(mimic->SetAspect("STOP", TEMIMimic::lsRed, message));
    // The mimic shows the lookup's own image object, not a copy of it.
    EXPECT_EQ(mimic->GetAspectBmp(), aspects.lookupAspect("STOP"));
    EXPECT_EQ(mimic->GetLanternState(), TEMIMimic::lsRed);
}

TEST_F(EMIMimic, GeometryFollowsTheWholeNumberScale)
{
    std::string message;
    mimic->SetAspectLookup(&aspects);
    ASSERT_TRUE(mimic->SetAspect("STOP", TEMIMimic::lsAmber, message));
    const struct {
        QSize size;
        QRect aspect;
        QPoint amberTopLeft; // centre of the top-left amber lantern
    } cases[] = {
        {QSize(185, 170), QRect(QPoint(25, 25), QPoint(159, 144)), QPoint(15, 15)},
        {QSize(250, 230), QRect(QPoint(50, 50), QPoint(199, 179)), QPoint(30, 30)},
    };
    for (const auto &c : cases) {
        mimic->resize(c.size);
        ASSERT_EQ(mimic->size(), c.size);
        EXPECT_EQ(mimic->aspectRect(), c.aspect);
        mimic->FlasherSynch(); // phase on: the top amber pair lit
        const QImage &picture = mimic->canvas();
        EXPECT_EQ(at(picture, c.amberTopLeft.x(), c.amberTopLeft.y()), toQColor(clYellow));
        // The bottom-right amber lantern mirrors the top-left one, measured from the far corner.
        // In this phase it is unlit olive.
        EXPECT_EQ(at(picture, c.size.width() - c.amberTopLeft.x(), c.size.height() - c.amberTopLeft.y()),
                  toQColor(clOlive));
        // The red cross of STOP reaches the corners of the aspect rectangle, not beyond.
        EXPECT_EQ(at(picture, c.aspect.left() - 1, c.aspect.center().y()), QColor(Qt::black));
    }
}

TEST_F(EMIMimic, RedLanternsFlashLeftPairAgainstRightPair)
{
    std::string message;
    mimic->SetAspectLookup(&aspects);
    mimic->resize(185, 170);
    ASSERT_TRUE(mimic->SetAspect("STOP", TEMIMimic::lsRed, message));
    // The four red lanterns sit 27 pixels in from the sides and 15 from the top and bottom, and
    // the amber one is at (15, 15).
    const QPoint topLeftRed(27, 15), topRightRed(185 - 27, 15), bottomLeftRed(27, 170 - 15),
        bottomRightRed(185 - 27, 170 - 15), amber(15, 15);
    mimic->FlasherSynch();
    for (int tick = 0; tick < 3; ++tick) {
        const bool on = mimic->flashPhase();
        const QImage &picture = mimic->canvas();
        // The phase-on state is written out first: left pair maroon, right pair red. Each tick
        // swaps them, while amber stays unlit because the lantern state is red.
        const QColor left = toQColor(on ? clMaroon : clRed);
        const QColor right = toQColor(on ? clRed : clMaroon);
        EXPECT_EQ(at(picture, topLeftRed.x(), topLeftRed.y()), left);
        EXPECT_EQ(at(picture, bottomLeftRed.x(), bottomLeftRed.y()), left);
        EXPECT_EQ(at(picture, topRightRed.x(), topRightRed.y()), right);
        EXPECT_EQ(at(picture, bottomRightRed.x(), bottomRightRed.y()), right);
        EXPECT_EQ(at(picture, amber.x(), amber.y()), toQColor(clOlive));
        mimic->flashTick();
    }
}

TEST_F(EMIMimic, TicksInvertThePhaseAndSynchronisedMimicsFlashTogether)
{
    TEMIMimic other(&host);
    other.show();
    // One extra tick puts `other` out of phase, so the loop only passes if FlasherSynch aligns the
    // two.
    other.flashTick();
    mimic->FlasherSynch();
    other.FlasherSynch();
    EXPECT_TRUE(mimic->isFlashing());
    const QImage first = mimic->canvas();
    for (int tick = 0; tick < 2; ++tick) {
        mimic->flashTick();
        other.flashTick();
        EXPECT_EQ(mimic->flashPhase(), other.flashPhase());
    }
    // Ticking twice inverts the phase twice, so the canvas comes back identical.
    EXPECT_EQ(mimic->canvas(), first) << "two ticks give the first picture back";
}

// A picture that is not shown runs no flash timer; shown again it takes up the phase it would have
// reached and flashes on in that rhythm.
TEST_F(EMIMimic, AHiddenPictureRunsNoFlashTimerAndTakesUpItsPhaseWhenShown)
{
    constexpr int intervalMs = 200;
    mimic->SetLanternInt(intervalMs);
    mimic->FlasherSynch();
    const auto synchronised = std::chrono::steady_clock::now();
    EXPECT_TRUE(mimic->isFlashTimerRunning());
    host.hide();
    // Hiding the host stops the timer but keeps the flashing state and the current phase.
    EXPECT_FALSE(mimic->isFlashTimerRunning());
    EXPECT_TRUE(mimic->isFlashing());
    EXPECT_TRUE(mimic->flashPhase());
    std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs * 3 / 2));
    const auto before = std::chrono::steady_clock::now() - synchronised;
    host.show();
    const auto after = std::chrono::steady_clock::now() - synchronised;
    EXPECT_TRUE(mimic->isFlashTimerRunning());
    // The ticks missed while hidden, where a loaded machine leaves no doubt about their number.
    const auto interval = std::chrono::milliseconds(intervalMs);
    // The phase is expected to equal an even count of whole intervals missed. For example, 300 ms
    // elapsed is one interval, so the phase is off. If the count changes between the two clock
    // reads, the expected phase is unclear and the check is skipped.
    if (before / interval == after / interval) {
        EXPECT_EQ(mimic->flashPhase(), (before / interval) % 2 == 0);
    }
}

TEST_F(EMIMimic, ShapeKeepsTheDesignRatio)
{
    const struct {
        QSize asked, got;
    } cases[] = {{QSize(300, 100), QSize(300, 276)},
                 {QSize(125, 200), QSize(217, 199)},
                 {QSize(250, 230), QSize(250, 230)}};
    for (const auto &c : cases) {
        mimic->resize(c.asked);
        EXPECT_EQ(mimic->size(), c.got) << c.asked.width() << "x" << c.asked.height();
    }
    // Once created, the mimic cannot shrink below the design size. An uncreated one reports no
    // minimum.
    EXPECT_EQ(mimic->minimumSize(), QSize(125, 115)) << "no smaller than the design once created";
    TEMIMimic hidden;
    EXPECT_EQ(hidden.minimumSize(), QSize(0, 0)) << "anything goes before";
}

TEST_F(EMIMimic, HeaderIsCentredFiveBelowTheTop)
{
    mimic->resize(250, 230);
    mimic->SetStrHeader(QStringLiteral("ABC"));
    mimic->Paint();
    const QImage &picture = mimic->canvas();
    int left = picture.width(), right = -1, top = picture.height();
    // The scan covers the top 40 rows, 40 pixels in from each side, and finds the bounds of bright
    // pixels, which are taken to be the header text.
    for (int y = 0; y < 40; ++y)
        for (int x = 40; x < picture.width() - 40; ++x)
            if (QColor(picture.pixel(x, y)).lightness() > 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
    ASSERT_GE(right, left);
    // The text is expected to be centred within 2 pixels of half the 250 width.
    EXPECT_NEAR((left + right) / 2.0, 125, 2.0);
    EXPECT_GE(top, 5);
    EXPECT_LE(top, 12);
}

TEST_F(EMIMimic, MouseMovesAndResizesOnlyWhenDraggable)
{
    mimic->move(10, 10);
    mimic->resize(125, 115);
    QSignalSpy pressed(mimic, &TMimicFrame::mousePressed);
    QTest::mousePress(mimic, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(mimic, QPoint(80, 80));
    QTest::mouseRelease(mimic, Qt::LeftButton, {}, QPoint(80, 80));
    // While not draggable, the mouse neither moves the mimic nor emits mousePressed.
    EXPECT_EQ(mimic->pos(), QPoint(10, 10));
    EXPECT_EQ(pressed.count(), 0);

    mimic->SetDraggable(true);
    // The 7 x 7 corner: drag by (+20, +20) grows the picture keeping its ratio.
    QTest::mousePress(mimic, Qt::LeftButton, {}, QPoint(122, 112));
    QTest::mouseMove(mimic, QPoint(142, 132));
    QTest::mouseRelease(mimic, Qt::LeftButton, {}, QPoint(142, 132));
    // The new width is 125 + 20 = 145 and the height follows the ratio, 145 × 115 / 125 = 133. The
    // press count is 1 because only this press was made while draggable.
    EXPECT_EQ(mimic->size(), QSize(145, 145 * 115 / 125));
    EXPECT_EQ(pressed.count(), 1);
    // Dragging toward smaller stops at the design size.
    QTest::mousePress(mimic, Qt::LeftButton, {}, QPoint(mimic->width() - 2, mimic->height() - 2));
    QTest::mouseMove(mimic, QPoint(20, 20));
    QTest::mouseRelease(mimic, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(mimic->size(), QSize(125, 115));
    // Anywhere else moves it.
    QTest::mousePress(mimic, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseMove(mimic, QPoint(70, 50));
    QTest::mouseRelease(mimic, Qt::LeftButton, {}, QPoint(70, 50));
    // The drag moves by (+30, +0) relative to the press... the move from (40, 40) to (70, 50)
    // shifts the mimic by (+30, +10), from (10, 10) to (40, 20), without resizing it.
    EXPECT_EQ(mimic->pos(), QPoint(40, 20));
    EXPECT_EQ(mimic->size(), QSize(125, 115));
}

} // namespace
