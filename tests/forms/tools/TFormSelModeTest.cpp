#include "forms/tools/TFormSelMode.h"
#include "support/qt/QtTestApp.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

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

// Without a preselection nothing is ticked: the focus rests on the transponder link, which OK then
// means.
TEST(SelectLink, ShowingChecksAndFocusesAsTheMainWindowSet)
{
    const struct {
        bool lcc, ip, ipChecked, tprChecked;
        Choice focused;
        bool ticked;
    } cases[] = {
        {false, true, false, false, Tpr, false}, // nothing preselected
        {false, true, true, false, Ip, true},    {true, true, false, false, Lcc, true},
        {true, true, true, false, Ip, true},     // IP follows LCC
        {true, false, false, true, Tpr, true},   // the transponder link follows both
        {true, true, false, true, Lcc, true},    // ... but only while IP is not offered
        {false, false, true, false, Tpr, false}, // IP not offered is never the answer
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
            EXPECT_EQ(s.button(choice)->isChecked(), c.ticked && choice == c.focused)
                << where << " button " << choice;
        EXPECT_TRUE(s.button(c.focused)->hasFocus()) << where;
        EXPECT_EQ(s.dialog.RadioButtonLCCTPR->isEnabled(), c.lcc) << where;
        EXPECT_EQ(s.dialog.RadioButtonIPSSSIGN->isEnabled(), c.ip) << where;
        EXPECT_EQ(s.dialog.IsLccTprChecked(), c.focused == Lcc) << where;
        EXPECT_EQ(s.dialog.IsIpSsSignChecked(), c.focused == Ip) << where;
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
