#include "forms/tools/TFormSelMode.h"
#include "support/qt/QtTestApp.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

enum Choice { Tpr, Ip, Lcc };

struct SelectLink {
    bool app = (qtTestApp(), true);
    TFormSelMode dialog;

    QRadioButton *button(Choice c)
    {
        return c == Tpr  ? dialog.RadioButtonTPRSIGN
               : c == Ip ? dialog.RadioButtonIPSSSIGN
                         : dialog.RadioButtonLCCTPR;
    }
    void show()
    {
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

} // namespace

// The focus always rests on a checked choice: without a preselection that is the transponder link.
TEST(SelectLink, ShowingChecksAndFocusesAsTheMainWindowSet)
{
    const struct {
        bool lcc, ip, ipChecked, tprChecked;
        Choice focused;
    } cases[] = {
        {false, true, false, false, Tpr}, // nothing preselected
        {false, true, true, false, Ip},   {true, true, false, false, Lcc},
        {true, true, true, false, Ip},    // IP follows LCC
        {true, false, false, true, Tpr},  // the transponder link follows both
        {true, true, false, true, Lcc},   // ... but only while IP is not offered
        {false, false, true, false, Tpr}, // IP not offered is never the answer
    };
    for (const auto &c : cases) {
        SelectLink s;
        EXPECT_EQ(s.dialog.windowTitle(), QStringLiteral("Select Link"));
        s.dialog.SetLccTprAvailable(c.lcc);
        s.dialog.SetIpSsSignAvailable(c.ip);
        s.dialog.SetIpSsSignChecked(c.ipChecked);
        s.dialog.SetTprSignChecked(c.tprChecked);
        s.show();
        const auto where = ::testing::Message() << c.lcc << c.ip << c.ipChecked << c.tprChecked;
        for (Choice choice : {Tpr, Ip, Lcc})
            EXPECT_EQ(s.button(choice)->isChecked(), choice == c.focused) << where << " button " << choice;
        EXPECT_TRUE(s.button(c.focused)->hasFocus()) << where;
        EXPECT_EQ(s.dialog.RadioButtonLCCTPR->isEnabled(), c.lcc) << where;
        EXPECT_EQ(s.dialog.RadioButtonIPSSSIGN->isEnabled(), c.ip) << where;
        EXPECT_EQ(s.dialog.IsLccTprChecked(), c.focused == Lcc) << where;
        EXPECT_EQ(s.dialog.IsIpSsSignChecked(), c.focused == Ip) << where;
    }
}

// The choice a user sees is the answer: the arrow keys check the choice they move to, skipping one
// that is not offered, and Enter or OK takes the one shown checked. Down to the IP link and Enter
// used to leave nothing checked and so answered the transponder link.
TEST(SelectLink, TheArrowKeysCheckWhatEnterTakes)
{
    const struct {
        bool lcc;
        std::vector<Qt::Key> moves;
        bool byEnter;
        Choice shown;
        int answer;
    } cases[] = {
        {false, {Qt::Key_Down}, true, Ip, LinkChooser::IpSign},
        {false, {Qt::Key_Down}, false, Ip, LinkChooser::IpSign},
        {false, {Qt::Key_Down, Qt::Key_Down}, true, Ip, LinkChooser::IpSign}, // LCC is not offered
        {false, {Qt::Key_Down, Qt::Key_Up}, true, Tpr, LinkChooser::TprSign},
        {true, {Qt::Key_Up}, true, Ip, LinkChooser::IpSign},
        {true, {Qt::Key_Up, Qt::Key_Up}, false, Tpr, LinkChooser::TprSign},
        {false, {}, true, Tpr, LinkChooser::TprSign},
    };
    for (const auto &c : cases) {
        SelectLink s;
        LinkChooser::Offer offer;
        offer.lccAvailable = c.lcc;
        offer.ipAvailable = true;
        const auto where = ::testing::Message() << "LCC " << c.lcc << ", " << c.moves.size() << " keys";
        std::vector<bool> seen;
        QTimer::singleShot(0, &s.dialog, [&] {
            s.dialog.activateWindow();
            if (!QTest::qWaitForWindowActive(&s.dialog)) {
                s.dialog.reject();
                return;
            }
            for (Qt::Key key : c.moves)
                QTest::keyClick(s.dialog.focusWidget(), key);
            for (Choice choice : {Tpr, Ip, Lcc})
                seen.push_back(s.button(choice)->isChecked() && s.button(choice)->hasFocus());
            if (c.byEnter)
                QTest::keyClick(s.dialog.focusWidget(), Qt::Key_Return);
            else
                QTest::mouseClick(s.dialog.ButtonOK, Qt::LeftButton);
        });
        EXPECT_EQ(s.dialog.chooseLink(offer), c.answer) << where;
        ASSERT_EQ(seen.size(), 3u) << where;
        for (Choice choice : {Tpr, Ip, Lcc})
            EXPECT_EQ(seen[choice], choice == c.shown) << where << " button " << choice;
    }
}

TEST(SelectLink, TheEngineerAnswersWithKeysAndTheSettingsLast)
{
    SelectLink s;
    LinkChooser::Offer offer;
    offer.lccAvailable = true;
    offer.ipAvailable = true;

    // Up from the LCC choice to the IP one, then Enter.
    QTimer::singleShot(0, &s.dialog, [&] {
        s.dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&s.dialog));
        QTest::keyClick(s.dialog.focusWidget(), Qt::Key_Up);
        QTest::keyClick(s.dialog.focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(s.dialog.chooseLink(offer), LinkChooser::IpSign);

    QTimer::singleShot(0, &s.dialog, [&] { QTest::keyClick(s.dialog.focusWidget(), Qt::Key_Escape); });
    EXPECT_EQ(s.dialog.chooseLink(offer), LinkChooser::Cancelled);

    QTimer::singleShot(0, &s.dialog, [&] { s.dialog.ButtonOK->click(); });
    EXPECT_EQ(s.dialog.chooseLink(offer), LinkChooser::LccTpr) << "LCC offered is checked again";

    // Without LCC, its button can never be the answer.
    offer.lccAvailable = false;
    QTimer::singleShot(0, &s.dialog, [&] {
        s.dialog.RadioButtonLCCTPR->click();
        s.dialog.ButtonOK->click();
    });
    EXPECT_EQ(s.dialog.chooseLink(offer), LinkChooser::TprSign);

    // The settings last between showings until changed.
    s.dialog.SetIpSsSignChecked(true);
    QTimer::singleShot(0, &s.dialog, [&] { s.dialog.ButtonOK->click(); });
    EXPECT_EQ(s.dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(s.dialog.IsIpSsSignChecked());
    QTimer::singleShot(0, &s.dialog, [&] { s.dialog.ButtonOK->click(); });
    s.dialog.exec();
    EXPECT_TRUE(s.dialog.IsIpSsSignChecked());
}

// The IP choice kept its check from the last answer, so a showing that preselected nothing opened
// on it instead of the transponder link.
TEST(SelectLink, EachShowingStartsFromThePreselectionNotTheLastAnswer)
{
    SelectLink s;
    LinkChooser::Offer offer;
    offer.ipAvailable = true;
    QTimer::singleShot(0, &s.dialog, [&] {
        s.dialog.RadioButtonIPSSSIGN->click();
        s.dialog.ButtonOK->click();
    });
    EXPECT_EQ(s.dialog.chooseLink(offer), LinkChooser::IpSign);
    QTimer::singleShot(0, &s.dialog, [&] { s.dialog.ButtonOK->click(); });
    EXPECT_EQ(s.dialog.chooseLink(offer), LinkChooser::TprSign);
    EXPECT_FALSE(s.dialog.IsIpSsSignChecked());
}
