// The intelligent indicator picture: its aspect follows the sequencing, on injected timers.
#include "FakeTimerService.h"
#include "MimicFixture.h"
#include "components/TEMI94xxMimic.h"

namespace {

// The mimic takes the fake timer service, and every expiry is handed back to its
// sequenceTimerExpired, so `timers.advance` drives the aspect sequence. The lookup is the
// fixture's `aspects`.
class EMI94xxMimic : public MimicFixture {
protected:
    void SetUp() override
    {
        MimicFixture::SetUp();
        mimic = new TEMI94xxMimic(&host, &timers);
        timers.onFire = [this](int id) { mimic->sequenceTimerExpired(id); };
        mimic->SetAspectLookup(&aspects);
    }
    FakeTimerService timers;
    TEMI94xxMimic *mimic = nullptr;
};

TEST_F(EMI94xxMimic, StartsOffWithAnEmptyMiddleAndTheDefaultStepTime)
{
    EXPECT_EQ(mimic->GetAspect(), 1);
    EXPECT_TRUE(mimic->GetAspectBmp()->isNull());
    // Set before show(), the 12 is lost when the window is created. Set after show(), it sticks.
    mimic->SetCountDownDelay(12);
    mimic->show();
    EXPECT_EQ(mimic->GetCountDownDelay(), 5) << "window creation sets the default back";
    mimic->SetCountDownDelay(12);
    EXPECT_EQ(mimic->GetCountDownDelay(), 12);
}

TEST_F(EMI94xxMimic, CountDownShowsEachStepsPicture)
{
    mimic->show();
    int delay = 0;
    std::string message;
    ASSERT_TRUE(mimic->SetAspect(2, TEMI94xxMimic::lsEMI94xxAmber, delay, message)) << message;
    // The 10 s lets the first request's count-down, if any, finish before the next request starts
    // a new one.
    timers.advance(10000);
    ASSERT_TRUE(mimic->SetAspect(5, TEMI94xxMimic::lsEMI94xxAmber, delay, message)) << message;
    EXPECT_EQ(delay, 10);
    EXPECT_EQ(mimic->GetLanternState(), TEMIMimic::lsAmber);
    // The pictures change every 5 s, the default step, and each is the same image object the
    // lookup holds for that mnemonic.
    for (const char *step : {"40", "30", "20"}) {
        EXPECT_EQ(mimic->GetAspectBmp(), aspects.lookupAspect(step)) << step;
        timers.advance(5000);
    }
    const QImage *twenty = mimic->GetAspectBmp();
    // SetBitmap changes only the mimic's own picture. The pointer taken from the lookup still
    // points at the 135-pixel-wide image.
    mimic->SetBitmap(QImage(3, 3, QImage::Format_RGB32));
    EXPECT_EQ(aspects.lookupAspect("20"), twenty);
    EXPECT_EQ(twenty->width(), 135) << "the lookup's picture is left as it was";
}

TEST_F(EMI94xxMimic, RequestsNeedALookupAndAPicture)
{
    TEMI94xxMimic bare(&host, &timers);
    int delay = -1;
    std::string message;
    // A refused request leaves `delay` as it was.
    EXPECT_FALSE(bare.SetAspect(5, TEMI94xxMimic::lsEMI94xxOff, delay, message));
    EXPECT_EQ(message, "aspect lookup is not defined.");
    EXPECT_EQ(delay, -1);
    // A failed SetSAC also leaves the lantern state and the aspect unchanged.
    EXPECT_FALSE(mimic->SetSAC(16, TEMI94xxMimic::lsEMI94xxRed, message));
    EXPECT_EQ(message, "aspect mnemonic 'LDL' not found.");
    EXPECT_EQ(mimic->GetLanternState(), TEMIMimic::lsOff);
    EXPECT_EQ(mimic->GetAspect(), 1);
}

TEST_F(EMI94xxMimic, ItsOwnTimersRunTheSequence)
{
    // With no service passed the mimic runs its own timers, so the test calls the expiry by hand
    // rather than waiting 180 s.
    TEMI94xxMimic own(&host);
    own.SetAspectLookup(&aspects);
    own.show();
    int delay = 0;
    std::string message;
    ASSERT_TRUE(own.SetAspect(3, TEMI94xxMimic::lsEMI94xxOff, delay, message));
    EXPECT_EQ(delay, 180);
    EXPECT_EQ(own.GetAspect(), 3);
    own.sequenceTimerExpired(SequenceTimerService::reEndTimer);
    EXPECT_EQ(own.GetAspect(), 1);
}

} // namespace
