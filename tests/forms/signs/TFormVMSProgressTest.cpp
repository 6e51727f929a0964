#include "forms/signs/TFormVMSProgress.h"
#include "core/settings/Messages.h"
#include "core/settings/Signaller.h"
#include "support/Patience.h"
#include "support/RecordingSink.h"
#include "support/qt/PumpEvents.h"
#include "support/qt/QtTestApp.h"
#include "widgets/Meter.h"

#include <QLabel>

namespace {

class VMSProgressformTest : public ::testing::Test {
protected:
    void SetUp() override { Signaller::setSink(m_sink); }
    void TearDown() override { Signaller::setSink(nullptr); }

    std::size_t notifications() const { return m_sink->count(WM_VMS_PROGRESS_ELAPSED); }
    // No trigger of the box is left to fire, and a stray one would be ignored.
    void expectSpent(TFormVMSProgress &box, std::size_t expected)
    {
        EXPECT_FALSE(box.stepTrigger().isActive());
        EXPECT_FALSE(box.endTrigger().isActive());
        box.ProgressTimer();
        EXPECT_EQ(notifications(), expected) << "once per showing";
    }

    QApplication &m_app = qtTestApp();
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
};

} // namespace

TEST_F(VMSProgressformTest, TheBarStepsInHundredthsOfTheIntervalAndAnOutsideCloseNotifiesNothing)
{
    TFormVMSProgress box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("VMS Progress"));
    EXPECT_EQ(box.Label1->text(), QStringLiteral("Setting Face"));
    EXPECT_EQ(box.GetInterval(), 10000);
    box.SetInterval(5000);
    box.show();
    EXPECT_TRUE(box.isRunning());
    EXPECT_EQ(box.stepTrigger().interval(), 50);
    EXPECT_EQ(box.endTrigger().interval(), 5000);
    EXPECT_EQ(box.ProgressBar->position(), 0);

    // A manager moves on before the interval ends.
    box.close();
    EXPECT_FALSE(box.isRunning());
    EXPECT_FALSE(box.stepTrigger().isActive());
    EXPECT_FALSE(box.endTrigger().isActive());
    box.ProgressTimer();
    EXPECT_EQ(notifications(), 0u) << "a trigger left over from a closed showing is ignored";
}

TEST_F(VMSProgressformTest, TheEndOfTheIntervalNotifiesOnceAndClosesTheBox)
{
    TFormVMSProgress box;
    box.SetInterval(120);
    box.show();
    ASSERT_TRUE(pumpEventsUntil([&] { return notifications() > 0; }, patientWaitMs));
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.ProgressBar->position(), 100);
    EXPECT_EQ(notifications(), 1u);
    expectSpent(box, 1u);

    // Closed from outside, a showing tells nothing; the next one runs its own interval.
    box.show();
    box.close();
    expectSpent(box, 1u);
    box.show();
    EXPECT_EQ(box.ProgressBar->position(), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return notifications() >= 2; }, patientWaitMs));
    EXPECT_EQ(notifications(), 2u);
    expectSpent(box, 2u);
}

// An interval of 0 made the step timer run every 0 ms (and the bar divide by zero); it now ends
// at once with the step timer at its shortest period.
TEST_F(VMSProgressformTest, AZeroIntervalEndsAtOnceWithoutASpinningStepTimer)
{
    TFormVMSProgress box;
    box.SetInterval(0);
    box.show();
    EXPECT_EQ(box.stepTrigger().interval(), 10);
    EXPECT_EQ(box.endTrigger().interval(), 0);
    box.StepTimer();
    EXPECT_EQ(box.ProgressBar->position(), 100);
    ASSERT_TRUE(pumpEventsUntil([&] { return notifications() > 0; }, patientWaitMs));
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(notifications(), 1u);
    expectSpent(box, 1u);
}
