/*
 * Tests the log filter dialog TFormFilter against a Logger wired to a fake view and a recording
 * sink. Each test builds a FilterFixture and runs a new dialog modally. A zero-delay timer queued
 * before exec works the dialog, so the clicks happen inside the dialog's own event loop.
 * Afterwards the test checks the logger's stored filters and counts the auto-scroll posts, one per
 * refresh. The cases cover the initial boxes, OK and Apply storing changes, Cancel keeping only
 * what Apply stored, and keyboard mnemonics.
 */
#include "forms/tools/TFormFilter.h"

#include "core/log/LogDisplayer.h"
#include "core/log/LogFilterFlag.h"
#include "core/log/Logger.h"
#include "core/settings/Messages.h"
#include "support/FakeLogView.h"
#include "support/RecordingSink.h"
#include "support/qt/QtTestApp.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The logger as the main window wires it; every refresh of the log list posts the auto-scroll
// state once, which counts the refreshes.
struct FilterFixture {
    // A comma expression, so the Qt application exists before the members below are built; members
    // initialise in declaration order.
    bool app = (qtTestApp(), true);
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    FakeLogView view;
    LogDisplayer displayer{&view, sink};
    Logger logger{&displayer, sink, nullptr};

    std::size_t refreshes() const { return sink->count(WM_LOG_AUTO_SCROLL); }

    // Shows a new dialog modally and lets `answer` work it, as the main window does.
    int run(const std::function<void(TFormFilter &)> &answer)
    {
        TFormFilter dialog(nullptr, &logger);
        // Queued before exec, so the callback runs inside the modal loop and its final click ends
        // it.
        QTimer::singleShot(0, &dialog, [&] { answer(dialog); });
        return dialog.exec();
    }
};

TEST(TFormFilter, ShowsTheLoggerFiltersAndOkWithoutAChangeRefreshesNothing)
{
    FilterFixture f;
    f.logger.storeFlagFilter(LF_TX, false);
    f.logger.storeCiFilter(0x47, false);
    const int result = f.run([](TFormFilter &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Filter"));
        EXPECT_EQ(d.size(), QSize(472, 473));
        EXPECT_FALSE(d.checkBox("cbTX")->isChecked());
        EXPECT_FALSE(d.checkBox("cbSignalBroadcast")->isChecked());
        EXPECT_TRUE(d.checkBox("cbRX")->isChecked());
        EXPECT_FALSE(d.ButtonApply->isEnabled());
        EXPECT_EQ(d.m_boxes.size(), 55u);
        EXPECT_EQ(d.m_groups[1]->title(), QStringLiteral("HDLC &Frames"));
        QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(f.refreshes(), 0u);
}

TEST(TFormFilter, OkAndApplyStoreTheChangeAndRefreshOnce)
{
    FilterFixture f;
    f.run([](TFormFilter &d) {
        // After these two clicks and OK, three command filters are off and 0x46 stays on, with one
        // refresh.
        QTest::mouseClick(d.checkBox("cbDevData"), Qt::LeftButton);
        EXPECT_TRUE(d.ButtonApply->isEnabled());
        QTest::mouseClick(d.checkBox("cbSignalBroadcast"), Qt::LeftButton);
        QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(f.refreshes(), 1u);
    EXPECT_FALSE(f.logger.getCiFilter(0x4A));
    EXPECT_FALSE(f.logger.getCiFilter(0x47));
    EXPECT_FALSE(f.logger.getCiFilter(0x48));
    EXPECT_TRUE(f.logger.getCiFilter(0x46));
}

TEST(TFormFilter, CancelKeepsWhatApplyStored)
{
    // Each case clicks its buttons in order through member pointers; stored is the value LF_RX and
    // control field 0x20 must hold after Cancel.
    struct Case {
        const char *name;
        std::vector<QPushButton * TFormFilter::*> buttons;
        bool stored;
        std::size_t refreshes;
    };
    const Case cases[] = {
        {"hide all, cancel", {&TFormFilter::ButtonHide, &TFormFilter::ButtonCancel}, true, 0},
        {"hide all, apply, show all, cancel",
         {&TFormFilter::ButtonHide, &TFormFilter::ButtonApply, &TFormFilter::ButtonShow,
          &TFormFilter::ButtonCancel},
         false,
         1},
    };
    for (const Case &c : cases) {
        FilterFixture f;
        const int result = f.run([&](TFormFilter &d) {
            for (auto button : c.buttons)
                QTest::mouseClick(d.*button, Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Rejected) << c.name;
        EXPECT_EQ(f.logger.getFlagFilter(LF_RX), c.stored) << c.name;
        EXPECT_EQ(f.logger.getControlFieldFilter(0x20), c.stored) << c.name;
        EXPECT_EQ(f.logger.getFlagFilter(LF_AMS), true) << c.name;
        EXPECT_EQ(f.refreshes(), c.refreshes) << c.name;
    }
}

TEST(TFormFilter, EscapeCancelsAndLettersReachTheGroupsAndButtons)
{
    FilterFixture f;
    const int result = f.run([](TFormFilter &d) {
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        // L is a mnemonic: it moves the focus to the RS485 box without toggling it. Space then
        // toggles the box and enables Apply, and Escape cancels, so the logger keeps RS485 on and
        // nothing is refreshed.
        QTest::keyClick(&d, Qt::Key_L);
        EXPECT_TRUE(d.checkBox("cbRS484")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_L);
        EXPECT_TRUE(d.checkBox("cbRS484")->isChecked()) << "the letter only moves the focus";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_FALSE(d.checkBox("cbRS484")->isChecked());
        EXPECT_TRUE(d.ButtonApply->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(f.logger.getFlagFilter(LF_RS485));
    EXPECT_EQ(f.refreshes(), 0u);
}

} // namespace
