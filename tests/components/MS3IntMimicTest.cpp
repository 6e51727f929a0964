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

} // namespace
