// The MS3 sign with an integrated indicator: the sequencing draws beside the text.
#include "FakeTimerService.h"
#include "MimicFixture.h"
#include "components/TMS3IntMimic.h"

namespace {

class MS3IntMimic : public MimicFixture {
protected:
    void SetUp() override
    {
        MimicFixture::SetUp();
        mimic = new TMS3IntMimic(&host, &timers);
        timers.onFire = [this](int id) { mimic->sequenceTimerExpired(id); };
        mimic->SetAspectLookup(&aspects);
        mimic->SetBS4730Lookup(&map);
        mimic->show();
    }
    FakeTimerService timers;
    TMS3IntMimic *mimic = nullptr;
};

TEST_F(MS3IntMimic, CountDownDrawsEachStepBesideTheText)
{
    int delay = 0;
    std::string message;
    mimic->SetMS3IntState(TMS3IntMimic::MS3IntPartEMI);
    mimic->SetLine(0, "SLOW");
    ASSERT_TRUE(mimic->SetAspect(2, TMS3IntMimic::lsMS3IntOff, delay, message)) << message;
    timers.advance(10000);
    ASSERT_TRUE(mimic->SetAspect(5, TMS3IntMimic::lsMS3IntAmber, delay, message)) << message;
    EXPECT_EQ(delay, 10);
    const QRect aspect = mimic->aspectRect();
    QImage previous;
    for (const char *step : {"40", "30", "20"}) {
        EXPECT_EQ(mimic->GetAspectBmp(), aspects.lookupAspect(step)) << step;
        const QImage drawn = mimic->canvas().copy(aspect);
        EXPECT_NE(drawn, previous) << step << " is drawn at once";
        previous = drawn;
        timers.advance(5000);
    }
    EXPECT_EQ(mimic->text().code(0, 4), 'S') << "the text is not touched";
    EXPECT_EQ(mimic->GetLanternState(), TMS3Mimic::lsMS3Amber);
}

TEST_F(MS3IntMimic, AllTextRequestsRunUnseenUntilTheAspectShows)
{
    int delay = 0;
    std::string message;
    mimic->SetMS3IntState(TMS3IntMimic::MS3IntAllText);
    ASSERT_TRUE(mimic->SetAspect(2, TMS3IntMimic::lsMS3IntOff, delay, message));
    const QImage before = mimic->canvas();
    ASSERT_TRUE(mimic->SetAspect(37, TMS3IntMimic::lsMS3IntOff, delay, message));
    timers.advance(5000);
    EXPECT_EQ(mimic->canvas(), before) << "no aspect is drawn in all-text";
    EXPECT_EQ(mimic->GetAspect(), 39);
    mimic->SetMS3IntState(TMS3IntMimic::MS3IntBoth);
    EXPECT_NE(mimic->canvas(), before);

    mimic->SetCountDownDelay(-3);
    EXPECT_EQ(mimic->GetCountDownDelay(), 1);
    TMS3IntMimic fresh(&host, &timers);
    fresh.SetCountDownDelay(12);
    fresh.show();
    EXPECT_EQ(fresh.GetCountDownDelay(), 5) << "a value set before the window exists is lost";
}

// At its bare construction values and 3 x 18 characters the picture is 248 x 135 and the
// indicator's lanterns stand under a header as long as "MS3_3x18 (EMI94xx)", and the layout check
// says so; at the values the windows give it (464 x 183) they stand clear of both texts. The check
// leaves the picture shown as it was.
TEST_F(MS3IntMimic, ItsLanternsStandClearOfItsTextsAtTheWindowsValues)
{
    mimic->SetCharLines(3);
    mimic->SetCharsPerLine(18);
    mimic->SetStrHeader(QStringLiteral("MS3_3x18 (EMI94xx)"));
    mimic->SetStrFooter(QStringLiteral("M25/4331B"));
    mimic->SetMS3IntState(TMS3IntMimic::MS3IntBoth);
    ASSERT_EQ(mimic->size(), QSize(248, 135));
    const QImage shown = mimic->canvas();
    const QString over = mimic->partsOverText();
    EXPECT_TRUE(over.contains(QStringLiteral("under its header \"MS3_3x18 (EMI94xx)\"")))
        << over.toStdString();
    EXPECT_TRUE(over.contains(QStringLiteral("under its footer \"M25/4331B\""))) << over.toStdString();
    EXPECT_EQ(mimic->canvas(), shown);

    mimic->storeFormValues(3);
    mimic->SetCharLines(3);
    mimic->SetCharsPerLine(18);
    EXPECT_EQ(mimic->size(), QSize(464, 183));
    EXPECT_EQ(mimic->partsOverText(), QString());
    for (auto display : {TMS3IntMimic::MS3IntAllText, TMS3IntMimic::MS3IntPartEMI}) {
        mimic->SetMS3IntState(display);
        EXPECT_EQ(mimic->partsOverText(), QString()) << display;
    }
}

} // namespace
