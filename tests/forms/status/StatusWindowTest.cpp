/*
 * Exercises the status window against the real site model from the fixture: frames go through the
 * transponder, and the window is refreshed either by the forwarded notifications or by calling
 * directly the methods its timer calls. The tests cover the panel and caption of each device kind,
 * the serial, IP and LCC-tree modes, holding back refreshes that come faster than the window's
 * rate, address entry and wrapping, and result and message grids. Layout is checked by widget
 * geometry, by layoutCheck and by reading the dark pixels of a grabbed cell.
 */
#include "StatusWindowFixture.h"
#include "devices/IndicatorTestSupport.h"
#include "support/Patience.h"

#include "components/TEMIMimic.h"
#include "components/TEMSMimic.h"
#include "components/TMS3IntMimic.h"
#include "components/TMS3Mimic.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "forms/status/TFormStatusText.h"
#include "support/qt/LayoutCheck.h"
#include "support/qt/PumpEvents.h"
#include "widgets/IntegerField.h"
#include "widgets/Lamp.h"
#include "widgets/Spinner.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Worked value: amber and bright with code 0 gives 0x40 | 0x20 = 0x60, the "60" the message grid
// shows for such a status reply.
uint8_t emiData2(bool red, bool amber, bool bright, uint8_t code)
{
    return static_cast<uint8_t>((red ? 0x80 : 0) | (amber ? 0x40 : 0) | (bright ? 0x20 : 0) | code);
}

// The text and picture of every node of a subtree, depth first.
std::vector<std::string> subtree(const QTreeWidgetItem *node, int depth = 0)
{
    // Each line is the node text, indented by its depth, with its UserRole picture number after "
    // #". Two subtrees therefore compare equal only when both the texts and the pictures match.
    std::vector<std::string> lines = {std::string(depth, ' ') + node->text(0).toStdString() + " #" +
                                      std::to_string(node->data(0, Qt::UserRole).toInt())};
    for (int i = 0; i < node->childCount(); ++i)
        for (std::string &line : subtree(node->child(i), depth + 1))
            lines.push_back(std::move(line));
    return lines;
}
} // namespace

TEST_F(StatusWindowTest, AnUnknownDeviceShowsUndefinedAndTheMessageList)
{
    // A fresh window starts at address 0, where no device exists, so it shows UNDEFINED, the
    // message list, and a disabled sign-info choice.
    EXPECT_EQ(m_window->StaticTextType->text(), "UNDEFINED");
    EXPECT_FALSE(m_window->PanelMsg->isHidden());
    EXPECT_TRUE(m_window->RadioButtonMsgList->isChecked());
    EXPECT_FALSE(m_window->RadioButtonSignInfo->isEnabled());
    EXPECT_EQ(m_window->windowTitle(), "Status (RS485)");
    // Row 0 holds the titles, so the data rows start at 1.
    for (int row = 1; row < statusTables::serialMessageRowCount; ++row)
        EXPECT_EQ(cell("AdvStringGridMsg", row, 1), "UNKNOWN") << row;
    EXPECT_EQ(cell("AdvStringGridBroadcast", 1, 0), "N/A");
    EXPECT_EQ(text("EditEMILumLevel"), "N/A");
    EXPECT_EQ(text("EditMS4IntStoresTypeCode"), "UNKNOWN");
}

TEST_F(StatusWindowTest, SerialEmiFollowsItsSetAndStatusFramesThroughTheSiteModel)
{
    // Address 15 is octal 017, which gives the header "017(0FH)" and the hex text " 0FH".
    add(Type::EMI, "EMI442", 15);
    m_window->SetAddress(15);
    EXPECT_EQ(m_window->StaticTextType->text(), "EMI442");
    EXPECT_FALSE(m_window->panel(TFormStatus::pnEmi)->isHidden());
    EXPECT_TRUE(m_window->PanelMsg->isHidden());
    EXPECT_EQ(m_window->windowTitle(), "EMI442 Status (RS485)");
    EXPECT_EQ(m_window->StaticTextHexAddress->text(), " 0FH");
    EXPECT_EQ(m_window->EMIMimicSet->GetStrHeader(), "017(0FH) EMI442");
    EXPECT_EQ(m_window->EMIMimicSet->GetStrFooter(), "M1/1234A");

    acknowledged(frame(15, 0x20, 0, emiData2(false, true, true, 0)));
    EXPECT_EQ(text("EditSetAspect"), "OFF (00H)");
    EXPECT_EQ(text("EditSetAmbers"), "ON");
    EXPECT_EQ(text("EditSetDimBright"), "BRIGHT");
    EXPECT_FALSE(lit("iLedRoundEMIExpired")) << "the SET alone refreshes only its own group";
    m_window->UpdateDynamicData(m_transponder->getDynamicSign(15)); // the timer's tick
    EXPECT_TRUE(lit("iLedRoundEMIExpired"));

    feed(frame(15, 0x23, 0, emiData2(false, true, true, 0)));
    EXPECT_EQ(text("EditStatusAspect"), "OFF (00H)");
    EXPECT_EQ(text("EditStatusAmber"), "ON");
    EXPECT_FALSE(lit("iLedRoundEMIExpired"));
    EXPECT_FALSE(lit("EMI ASPECT NOT AS SET"));

    // The timer tick reads the message table: the status reply row, nothing else.
    m_window->UpdateMessageGrid(m_transponder.get());
    EXPECT_EQ(cell("AdvStringGridMsg", 4, 0), " STATUS REPLY");
    // Column 1 is data byte 1 in binary, and column 4 is data byte 2 in hex: 0x60 from
    // emiData2(false, true, true, 0).
    EXPECT_EQ(cell("AdvStringGridMsg", 4, 1), "00000000");
    EXPECT_EQ(cell("AdvStringGridMsg", 4, 4), "60");
    DateTimestamp stored;
    m_transponder->getMessageTime(15, 0x23, stored);
    // The time cell is compared with the time the transponder stored for address 15 and code 0x23,
    // not with a literal.
    EXPECT_EQ(cell("AdvStringGridMsg", 4, 5).toStdString(), stored.getTimeText());
    // Row 3 is for a code never received here, so it still reads UNKNOWN.
    EXPECT_EQ(cell("AdvStringGridMsg", 3, 1), "UNKNOWN");
}

// A device that reports faster than anyone can read: the first change is shown at once, the flood
// after it once, together, when the window's interval has run (by its own timer), with the state
// of the last report.
TEST_F(StatusWindowTest, ChangesFasterThanTheWindowsRateAreShownOnceAtItsEnd)
{
    add(Type::EMI, "EMI442", 15);
    m_window->SetAddress(15);
    // The report goes straight to UpdateMessage without ApplyPendingRefreshes, so only the
    // window's own timer can show the held-back changes.
    const auto report = [&](bool amber) {
        const DataPacket packet = frame(15, 0x23, 0, emiData2(false, amber, true, 0));
        m_transponder->processRs485Message(&packet, ltRS485, DateTimestamp(9, 5, 3, 70));
        m_window->UpdateMessage(15, 0x23);
    };
    report(true);
    EXPECT_EQ(text("EditStatusAmber"), "ON") << "the first change is shown at once";
    for (int i = 0; i < 1000; ++i)
        report(i % 2 == 0);
    // The last report is amber off, so after the interval the field must show OFF, the state of
    // the last report rather than of any earlier one.
    report(false);
    EXPECT_EQ(text("EditStatusAmber"), "ON") << "the flood waits for the interval";
    EXPECT_TRUE(m_window->HasPendingRefreshes());
    // Pumps events until the window's timer has applied what waits, bounded by patientWaitMs.
    ASSERT_TRUE(pumpEventsUntil([&] { return !m_window->HasPendingRefreshes(); }, patientWaitMs));
    EXPECT_EQ(text("EditStatusAmber"), "OFF");
    // A change of another address is held back with it, and a new mode drops what waits.
    report(true);
    m_window->UpdateMessage(16, 0x23);
    EXPECT_TRUE(m_window->HasPendingRefreshes());
    m_window->SetMode(0);
    EXPECT_FALSE(m_window->HasPendingRefreshes());
}

TEST_F(StatusWindowTest, NotificationsOfAnotherAddressChangeNothingButTheBroadcasts)
{
    add(Type::EMI, "EMI442", 15);
    add(Type::EMI, "EMI442", 16);
    m_window->SetAddress(15);
    // A SET to address 16 leaves the fields of address 15 at their initial OFF.
    acknowledged(frame(16, 0x20, 0, emiData2(false, true, true, 0)));
    EXPECT_EQ(text("EditSetAmbers"), "OFF");
    feed(frame(255, 0x2A, 0x85, 0x05)); // luminance, bright, level 5
    // The expected texts come from the transponder itself, so the test holds whatever wording it
    // uses for level 5.
    EXPECT_EQ(cell("AdvStringGridBroadcast", 1, 0).toStdString(), m_transponder->getLuminanceLevelText());
    EXPECT_EQ(text("EditMS3LumLevel").toStdString(), m_transponder->getLuminanceLevelText());
    EXPECT_EQ(cell("AdvStringGridBroadcast", 1, 1).toStdString(), " " + m_transponder->getLuminanceText());
}

TEST_F(StatusWindowTest, TwoPartSignsAreOnDisplayByEitherAddress)
{
    add(Type::MS3Normal, "MS3_2x16", 10, "EMI442", 11);
    // Choosing the EMI part's address shows the pair with "(EMI)"; choosing the text part's
    // address shows it with "(EMS)".
    m_window->SetAddress(11);
    EXPECT_EQ(m_window->StaticTextType->text(), "MS3_2x16 (EMI)");
    EXPECT_EQ(m_window->MS3MimicSet->GetStrHeader(), "MS3_2x16 (EMI442)");
    EXPECT_FALSE(m_window->panel(TFormStatus::pnMs3)->isHidden());
    m_window->SetAddress(10);
    EXPECT_EQ(m_window->StaticTextType->text(), "MS3_2x16 (EMS)");
    EXPECT_EQ(m_window->m_companionAddresses[0], 11);

    // A multi-message of the text part refreshes the panel of the pair on display.
    for (const char *pair : {"AB", "CD"})
        acknowledged(frame(10, 0x2B, static_cast<uint8_t>(pair[0]), static_cast<uint8_t>(pair[1])));
    EXPECT_EQ(text("EditMS3MMCRC"), "UNKNOWN");
    acknowledged(frame(10, 0x2C, 0x80, 0x00));
    EXPECT_EQ(text("EditMS3MsgLanterns"), "ON");
    EXPECT_NE(text("EditMS3CalcCRC"), "UNKNOWN");
    // The CRC the window calculates differs here from the one the message carries, and the
    // calculated edit is then styled red.
    EXPECT_TRUE(text("EditMS3CalcCRC") != text("EditMS3MMCRC"));
    EXPECT_TRUE(m_window->edit("EditMS3CalcCRC")->styleSheet().contains("red"));

    add(Type::MS4Normal, "MS4_2", 20, "EMI442", 21);
    m_window->SetAddress(20);
    EXPECT_EQ(m_window->StaticTextType->text(), "MS4_2 (TEXT)");
}

TEST_F(StatusWindowTest, EveryKindGetsItsPanelAndCaption)
{
    addEveryKind();
    for (const Kind &kind : everyKind()) {
        m_window->SetAddress(kind.address);
        EXPECT_EQ(m_window->StaticTextType->text(), kind.typeText);
        // Exactly one panel is visible, the one listed for the kind.
        for (int panel = 0; panel < TFormStatus::panelCount; ++panel)
            EXPECT_EQ(m_window->panel(static_cast<TFormStatus::Panel>(panel))->isHidden(),
                      panel != kind.panel)
                << kind.mnemonic << " panel " << panel;
        EXPECT_TRUE(m_window->RadioButtonSignInfo->isChecked()) << kind.mnemonic;
    }
    // The VMS kinds relabel the shared lamps.
    m_window->SetAddress(3);
    EXPECT_EQ(m_window->label("LabelVMSFlahserSyncFailure")->text(), "SYNC FAILURE");
    EXPECT_TRUE(m_window->edit("EditVMSStatusCRC")->isHidden());
    m_window->SetAddress(4);
    EXPECT_EQ(m_window->label("LabelVMSFlahserSyncFailure")->text(), "PIXEL FAILURE");
    EXPECT_FALSE(m_window->edit("EditVMSStatusCRC")->isHidden());
    EXPECT_EQ(text("EditVMSFaceCode"), "0");
    // A result grid of sixteen faces.
    EXPECT_EQ(cell("AdvStringGridSetFaceResults", 16, 0), " FACE 15");
    EXPECT_EQ(m_window->pictures("AdvStringGridSetFaceResults", 1, 1).size(), 1u);
}

TEST_F(StatusWindowTest, ResultGridsListTheCatalogueRows)
{
    add(Type::EMI, "EMI442", 1);
    add(Type::EMS, "EMS3x18", 2);
    add(Type::EMI94xx, "EMI94xx", 3);
    m_window->SetAddress(1);
    // OFF, REDX, 50, HSD and FAR; AMB is never listed; then both lanterns.
    const char *rows[] = {"  OFF", "  REDX",          "  50",          "  HSD",
                          "  FAR", " Amber Lanterns", " Red Lanterns", ""};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cell("AdvStringGridEMITestResults", i + 1, 0), rows[i]) << i;
    EXPECT_EQ(cell("AdvStringGridEMITestResults", 0, 1), " SET RESULT (D/B)");
    // Cell (1,1) of the EMI result grid holds two pictures.
    EXPECT_EQ(m_window->pictures("AdvStringGridEMITestResults", 1, 1).size(), 2u);

    m_window->SetAddress(2); // three test-2 stages in the catalogue
    EXPECT_EQ(m_window->grid("AdvStringGridEMSTest")->cells().rowCount(), 6);
    EXPECT_EQ(cell("AdvStringGridEMSTest", 4, 0), " TEST 2 STAGE 3");
    EXPECT_EQ(cell("AdvStringGridEMSTest", 5, 0), " END TEST 2");

    m_window->SetAddress(3); // eight combinations and the heater row
    // One row for each aspect and lantern combination, plus the title row and the heater row.
    const int rowCount = ConfigurationManager::getInstance()->getAspectLanCombinationCount() + 2;
    EXPECT_EQ(m_window->grid("AdvStringGridEMI94xxSetTestResults")->cells().rowCount(), rowCount);
    EXPECT_EQ(cell("AdvStringGridEMI94xxSetTestResults", rowCount - 1, 0), "  Heater & Lanterns");
    EXPECT_EQ(cell("AdvStringGridEMI94xxSetTestResults", rowCount - 1, 1), "\tN/A");
}

// The heater row of an intelligent indicator's grid holds "N/A" after one tab (EMI94xx) or two
// (MS3 Int, MS4 Int). Filled as the window fills it, the text shows whole on its 18-pixel row,
// moved right by its tabs, where the 80-pixel tabs of a plain table pushed it onto a second line
// and left "..." in the cell.
TEST_F(StatusWindowTest, TheHeaterRowShowsNotApplicableWholeAfterItsTabs)
{
    addEveryKind();
    m_window->show();
    const struct {
        uint8_t address;
        TFormStatus::Panel panel;
        const char *grid;
        int tabs;
    } rows[] = {{14, TFormStatus::pnEmi94xx, "AdvStringGridEMI94xxSetTestResults", 1},
                {10, TFormStatus::pnMs3Int, "AdvStringGridMS3IntSetTest", 2},
                {12, TFormStatus::pnMs4Int, "AdvStringGridMS4IntSetTest", 2}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.grid);
        // A passed heater test, fed through the site model to the indicator part.
        const uint8_t part =
            r.panel == TFormStatus::pnEmi94xx ? r.address : static_cast<uint8_t>(r.address + 1);
        acknowledged(indicator::test(part, 0));
        feed(indicator::testResult(part, 0, 0));
        m_window->SetAddress(r.address);
        // Tab 1 holds the result grids.
        if (auto *tabs = m_window->panel(r.panel)->findChild<QTabWidget *>())
            tabs->setCurrentIndex(1);
        QCoreApplication::processEvents();
        StringGrid *grid = m_window->grid(r.grid);
        ASSERT_TRUE(grid->isVisible());
        // The heater row is always the last row of the grid.
        const int heater = grid->cells().rowCount() - 1;
        ASSERT_EQ(cell(r.grid, heater, 0), "  Heater & Lanterns");
        EXPECT_EQ(cell(r.grid, heater, 1), QString(r.tabs, QLatin1Char('\t')) + QStringLiteral("N/A"));
        for (const QString &fault : layoutCheck::faults(*m_window))
            EXPECT_FALSE(fault.contains(QString::fromLatin1(r.grid))) << fault.toStdString();

        // The text's dark pixels lie in the cell, from the tab stops on.
        const QRect at = grid->visualRect(grid->cells().index(heater, 1));
        const QImage shot = grid->viewport()->grab(at).toImage();
        // left starts at the cell width and right at -1, so a cell with no dark pixels fails the
        // right > left check.
        int left = at.width(), right = -1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // Each tab moves the text on by eight characters, at least eight of the narrowest.
        EXPECT_GE(left, r.tabs * 8 * grid->fontMetrics().horizontalAdvance(QLatin1Char('i')))
            << "the tabs move the text right";
        EXPECT_GT(right, left) << "the text is drawn";
        EXPECT_LT(right, at.width() - 1);
    }
}

TEST_F(StatusWindowTest, DeviceModificationShowsOctalAndHex)
{
    add(Type::EMI, "EMI442", 1);
    m_window->SetAddress(1);
    EXPECT_EQ(text("EditEMISoftwareMod"), "UNKNOWN");
    acknowledged(frame(1, 0x30, 0, 0));
    feed(frame(1, 0x31, 200, 8)); // stores type code first, then the software modification
    // Worked values: software modification 8 gives "010 (08H)", and stores type code 200 gives
    // "310 (C8H)".
    EXPECT_EQ(text("EditEMISoftwareMod"), "010 (08H)");
    EXPECT_EQ(text("EditEMIStoresTypeCode"), "310 (C8H)");
}

TEST_F(StatusWindowTest, APictureThatRefusesIsReportedOnceNotEveryTick)
{
    DynamicSign *emi = add(Type::EMI, "EMI442", 1);
    acknowledged(frame(1, 0x20, 0, emiData2(false, false, true, 9))); // HSD: no bitmap in the lookup
    m_window->SetAddress(1);
    EXPECT_TRUE(m_boxes.shown.empty()) << "a hidden window reports nothing";
    m_window->show();
    // Five timer ticks on the visible window raise one message box, not five.
    for (int tick = 0; tick < 5; ++tick)
        m_window->UpdateDynamicData(emi);
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].text, "aspect 'HSD' not found.");
}

TEST_F(StatusWindowTest, IpViewComparesNamesOnlyAndListsTheStations)
{
    addIp(Type::EMI, "EMI442", "127.0.0.1:4001");
    addIp(Type::MS3Normal, "MS3_2x16", "127.0.0.1:4003", "EMI442", "127.0.0.1:4002");
    // A serial device at address 0 must not match the IP view's empty address.
    add(Type::EMS, "EMS2x16", 5);
    m_window->SetMode(1);
    m_window->SetIpAddress("127.0.0.1:4001");
    EXPECT_EQ(m_window->LabelAddress->text(), "IP Address");
    EXPECT_EQ(m_window->StaticTextType->text(), "EMI442");
    EXPECT_EQ(m_window->StaticTextIPPort->text(), "127.0.0.1:4001");
    EXPECT_EQ(m_window->label("LabelIPPort")->text(), "IP & Port Address") << "shown as it is written";
    EXPECT_EQ(m_window->EMIMimicSet->GetStrHeader(), "EMI442");
    EXPECT_EQ(m_window->EMIMimicSet->GetStrFooter(), "");
    // The three IP names of the two IP devices: the EMI, and the MS3 with its EMI part. The serial
    // EMS adds none.
    EXPECT_EQ(m_window->ComboBoxIPAddress->count(), 3);
    EXPECT_EQ(m_window->windowTitle(), "EMI442 Status (IP)");

    // 4002 is the EMI part of the MS3, so the caption is the pair's with "(EMI)".
    m_window->SetIpAddress("127.0.0.1:4002");
    EXPECT_EQ(m_window->StaticTextType->text(), "MS3_2x16 (EMI)");
    // An unknown name shows UNDEFINED everywhere and moves the combo back to its first entry.
    m_window->SetIpAddress("10.9.9.9:1");
    EXPECT_EQ(m_window->StaticTextType->text(), "UNDEFINED");
    EXPECT_EQ(m_window->StaticTextIPPort->text(), "UNDEFINED");
    EXPECT_FALSE(m_window->RadioButtonSignInfo->isEnabled());
    EXPECT_EQ(m_window->ComboBoxIPAddress->currentIndex(), 0);
    EXPECT_FALSE(m_window->grid("AdvStringGridIpMsg")->isHidden());
    // In IP mode the message grid shrinks to the IP row count.
    EXPECT_EQ(m_window->grid("AdvStringGridMsg")->cells().rowCount(), statusTables::ipMessageRowCount);

    // Leaving IP mode keeps the IP view; a serial mode shows the serial address again.
    m_window->SetMode(11);
    EXPECT_TRUE(m_window->m_view.ip);
    m_window->SetMode(0);
    EXPECT_FALSE(m_window->m_view.ip);
}

TEST_F(StatusWindowTest, AnIpDeviceIsNeverOnDisplayInTheSerialView)
{
    DynamicSign *ip = addIp(Type::EMI, "EMI442", "127.0.0.1:4001");
    // The serial view starts on address 0; an IP device has no serial address to match it.
    m_window->UpdateStaticData(m_transponder->getStaticSignByName("127.0.0.1:4001"));
    EXPECT_EQ(m_window->EMIMimicSet->GetStrHeader(), "");
    // Neither dynamic data nor results fill anything for an IP device while the serial view is
    // showing.
    m_window->UpdateDynamicData(ip);
    m_window->UpdateEmiResults(dynamic_cast<const DynamicEMI *>(ip));
    EXPECT_EQ(text("EditSetAspect"), "");
    EXPECT_EQ(cell("AdvStringGridEMITestResults", 1, 0), "");
}

TEST_F(StatusWindowTest, AnIpConfigurationWithoutDevicesListsUndefined)
{
    m_window->SetMode(1);
    m_window->SetIpAddress("127.0.0.1:4001");
    // With no IP devices, the combo holds only the UNDEFINED entry.
    ASSERT_EQ(m_window->ComboBoxIPAddress->count(), 1);
    EXPECT_EQ(m_window->ComboBoxIPAddress->itemText(0), "UNDEFINED");
}

// Typed into the octal field, an address is taken exactly as typed, even one away from the
// address shown; the arrow keys and the spinner step round 1..254.
TEST_F(StatusWindowTest, ATypedAddressIsTakenAsTypedAndTheArrowsWrap)
{
    m_window->show();
    IntegerField *field = m_window->iIntegerOutputOctAddress;
    const auto type = [&](const char *octal) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(octal));
        QTest::keyClick(field, Qt::Key_Return);
    };
    // 0376 is 254. Typing 377 (255) is accepted even though the arrows never reach 255.
    m_window->SetAddress(0376);
    type("377");
    EXPECT_EQ(m_window->m_address, 255);
    EXPECT_EQ(m_window->StaticTextHexAddress->text(), " FFH");
    m_window->SetAddress(0376);
    type("375");
    EXPECT_EQ(m_window->m_address, 0375);
    type("2");
    EXPECT_EQ(m_window->m_address, 2);
    // 0 is below the range, so it is clamped to 1, and the field shows it as three octal digits.
    type("0");
    EXPECT_EQ(m_window->m_address, 1) << "a value outside the range becomes its nearest bound";
    EXPECT_EQ(field->text(), "001");

    m_window->SetAddress(254);
    // Up from 254 wraps to 1, and Down from 1 wraps back to 254.
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(m_window->m_address, 1);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(m_window->m_address, 254);
    QTest::mouseClick(m_window->OvcSpinnerAddress->upButton(), Qt::LeftButton);
    EXPECT_EQ(m_window->m_address, 1);
    EXPECT_EQ(field->text(), "001");
}

TEST_F(StatusWindowTest, AddressControlsWrapRoundOneTo254)
{
    m_window->SetAddress(254);
    // The spinner handler wraps in the same way as the keys.
    m_window->OvcSpinnerAddressClick(1);
    EXPECT_EQ(m_window->m_address, 1);
    m_window->OvcSpinnerAddressClick(-1);
    EXPECT_EQ(m_window->m_address, 254);
    // A user change to 0377 is taken as 255. No device is there, so the caption is UNDEFINED.
    m_window->iIntegerOutputOctAddressChangeUser(0377);
    EXPECT_EQ(m_window->m_address, 255);
    EXPECT_EQ(m_window->StaticTextHexAddress->text(), " FFH");
    EXPECT_EQ(m_window->StaticTextType->text(), "UNDEFINED");
}

TEST_F(StatusWindowTest, AlwaysOnTopTogglesTwiceBackToStayOnTop)
{
    // The window starts on top. The first action is the checkable Always On Top action and follows
    // the flag.
    EXPECT_TRUE(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
    m_window->ToggleAlwaysOnTop();
    EXPECT_FALSE(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(m_window->actions().front()->isChecked());
    m_window->ToggleAlwaysOnTop();
    EXPECT_TRUE(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(m_window->actions().front()->isChecked());
    EXPECT_EQ(m_window->actions().front()->text(), "&Always On Top");
}

TEST_F(StatusWindowTest, StaticDataOfAnotherDeviceSwitchesOnlyThePanelAndCaption)
{
    add(Type::EMI, "EMI442", 1);
    DynamicSign *ems = add(Type::EMS, "EMS2x16", 2);
    (void)ems;
    m_window->SetAddress(1);
    // Static data of address 2 while address 1 is selected switches the title and the panel to the
    // EMS.
    m_window->UpdateStaticData(m_transponder->getStaticSign(2));
    EXPECT_EQ(m_window->windowTitle(), "EMS2x16 Status (RS485)");
    EXPECT_FALSE(m_window->panel(TFormStatus::pnEms)->isHidden());
    EXPECT_EQ(m_window->EMSMimic->GetStrHeader(), "001(01H) EMI442") << "not filled for a device off display";
}

TEST_F(StatusWindowTest, LccTreeBuildsFromTheSiteAndUpdatesTheSelectedTransponder)
{
    COBS::getInstance()->addLCC(2, "LCC2");
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(2);
    lcc->addTransponder(010, "TPR10");
    lcc->addTransponder(011, "TPR11");
    std::shared_ptr<Transponder> selected = lcc->getTransponder(010);
    DeviceFactory::Entry emi;
    emi.type = Type::EMI;
    emi.mnemonic = "EMI442";
    emi.address = 3;
    DeviceFactory::create(*selected, emi);
    DeviceFactory::create(*lcc->getTransponder(011), emi);
    selected->setLinkConnected(true);

    m_window->SetMode(2);
    const uint8_t polled[] = {010, 011};
    // Transponder 010 is the one selected, out of the two polled.
    m_window->SetLccSelection(010, polled, 2, 2);
    QTreeWidget *tree = m_window->TreeViewLCCTpr;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_TRUE(root->text(0).startsWith("LCC "));
    EXPECT_EQ(root->data(0, Qt::UserRole).toInt(), statusTables::tpLcc);
    // The root holds a statistics node and then one node for each polled transponder in order, so
    // child(1) is TPR 010.
    ASSERT_EQ(root->childCount(), 3); // statistics and two transponders
    QTreeWidgetItem *tpr = root->child(1);
    m_window->UpdateTransponderNodes(selected.get());
    EXPECT_EQ(tpr->text(0), "TPR 010; Connected; Not Responding");
    // Connected, not responding; shown faulty while its fresh station status reads faulty.
    const bool faulty = tpr->child(1)->data(0, Qt::UserRole).toInt() == statusTables::tpFaulty;
    // Picture 8 is connected, not responding and faulty, and 5 is connected and not responding.
    // Which one appears depends on the station status the transponder reports.
    EXPECT_EQ(tpr->data(0, Qt::UserRole).toInt(), faulty ? 8 : 5);
    ASSERT_EQ(tpr->childCount(), 3); // statistics, Dynamic Data, one device
    QTreeWidgetItem *device = tpr->child(2);
    EXPECT_EQ(device->text(0), "OS 003; EMI442; Not Connected");
    QTreeWidgetItem *faults = tpr->child(1)->child(0);
    EXPECT_EQ(faults->child(0)->text(0), "Mains: OK");
    EXPECT_EQ(faults->child(3)->text(0), "Line Hogging: No");
    EXPECT_EQ(faults->data(0, Qt::UserRole).toInt(), statusTables::tpGood);
    // One entry for each device node: the EMI on each of the two transponders.
    EXPECT_EQ(m_window->signID.size(), 2u);
    EXPECT_EQ(m_window->StaticTextType->text(), "UNDEFINED");
    EXPECT_EQ(m_window->windowTitle(), "LCC - Transponders - Information Viewer");

    // After the reset the tree is empty, and a later update finds no node to change.
    m_window->ResetDisplay();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    m_window->UpdateTransponderNodes(selected.get()); // finds nothing to update
}

TEST_F(StatusWindowTest, LccTreeBuildsTheDevicesOfAnotherTransponderWhenItIsOpened)
{
    COBS::getInstance()->addLCC(2, "LCC2");
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(2);
    const uint8_t polled[] = {010, 011};
    for (uint8_t address : polled) {
        lcc->addTransponder(address, "TPR");
        std::shared_ptr<Transponder> transponder = lcc->getTransponder(address);
        DeviceFactory::Entry entry;
        entry.type = Type::EMI;
        entry.mnemonic = "EMI442";
        entry.address = 3;
        DeviceFactory::create(*transponder, entry);
        entry.type = Type::EMS;
        entry.mnemonic = "EMS2x16";
        entry.address = 4;
        DeviceFactory::create(*transponder, entry);
        // A device modification reply makes one group good, the others stay not known.
        for (uint8_t device : {3, 4})
            for (const DataPacket &packet :
                 {frame(device, 0x30, 0, 0), DeviceFixture::ackOf(frame(device, 0x30, 0, 0)),
                  frame(device, 0x31, 200, 8)})
                transponder->processRs485Message(&packet, ltRS485, DateTimestamp());
    }
    m_window->SetMode(2);
    m_window->SetLccSelection(010, polled, 2, 2);
    QTreeWidgetItem *root = m_window->TreeViewLCCTpr->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 3);
    QTreeWidgetItem *selected = root->child(1);
    QTreeWidgetItem *other = root->child(2);
    // The other transponder's device nodes exist but are not built yet; they are built when it is
    // opened.
    ASSERT_EQ(other->childCount(), 4); // statistics, Dynamic Data, two devices
    EXPECT_EQ(other->child(2)->text(0), "OS 003; EMI442; Not Connected");
    EXPECT_EQ(other->child(2)->childCount(), 0);
    EXPECT_EQ(m_window->signID.size(), 4u);

    // Opening builds that transponder's device subtrees, which must match those of the selected
    // transponder, built from the same frames.
    other->setExpanded(true);
    for (int device : {2, 3})
        EXPECT_EQ(subtree(other->child(device)), subtree(selected->child(device))) << device;
    const std::vector<std::string> ems = subtree(other->child(3));
    QTreeWidgetItem *emsData = other->child(3)->child(0);
    ASSERT_EQ(emsData->childCount(), 3); // no fault report
    EXPECT_EQ(emsData->child(0)->data(0, Qt::UserRole).toInt(), statusTables::tpGood);
    EXPECT_EQ(emsData->child(2)->childCount(), 9) << "an EMS has nine test results";
    other->setExpanded(false);
    // Closing and opening again must not add a second copy of the children.
    other->setExpanded(true); // opened again: nothing built twice
    EXPECT_EQ(other->child(3)->childCount(), 1);
    EXPECT_EQ(subtree(other->child(3)), ems);
}

// The window as a user sees it: put on a device while hidden (as F9 does) and then shown, every
// picture keeps its shape inside its group; the MS3 pictures keep their EMI part.
TEST_F(StatusWindowTest, PicturesOfDevicesChosenWhileHiddenFitTheirGroups)
{
    addEveryKind();
    for (uint8_t address : {uint8_t(6), uint8_t(10)}) {
        m_window->hide();
        m_window->SetAddress(address);
        m_window->show();
        QCoreApplication::processEvents();
        QWidget *picture = address == 6 ? static_cast<QWidget *>(m_window->MS3MimicSet)
                                        : static_cast<QWidget *>(m_window->MS3IntMimicSet);
        auto *group = qobject_cast<QGroupBox *>(picture->parentWidget());
        ASSERT_NE(group, nullptr);
        // The picture lies inside its group box and is kept at its minimum size.
        EXPECT_TRUE(group->rect().contains(picture->geometry())) << int(address);
        EXPECT_EQ(picture->size(), picture->minimumSize()) << int(address);
        EXPECT_EQ(layoutCheck::faults(*m_window).join(QLatin1Char('\n')).toStdString(), "");
    }
}

TEST_F(StatusWindowTest, TheBroadcastGridKeepsItsTitlesThroughAReset)
{
    // ResetDisplay keeps the titles in row 0 and puts UNKNOWN back in the data row.
    m_window->ResetDisplay();
    for (int column = 0; column < statusText::broadcastColumns; ++column)
        EXPECT_EQ(cell("AdvStringGridBroadcast", 0, column), statusText::broadcastTitles[column]);
    EXPECT_EQ(cell("AdvStringGridBroadcast", 1, 1), "UNKNOWN");
}

// The IP view's strip: the station name whole, and a lamp of 15 x 15 that is red until the
// device is connected.
TEST_F(StatusWindowTest, TheIpStripShowsTheWholeStationAndARedLampWhileNotConnected)
{
    DynamicSign *device = addIp(Type::EMI, "EMI442", "127.0.0.1:4001");
    m_window->SetMode(1);
    m_window->show();
    m_window->SetIpAddress("127.0.0.1:4001");
    QCoreApplication::processEvents();
    Lamp *lamp = m_window->iLedRoundConnectivity;
    EXPECT_TRUE(lamp->isVisible());
    EXPECT_EQ(lamp->size(), QSize(15, 15));
    EXPECT_EQ(lamp->currentColour(), QColor(Qt::red));
    device->setConnected(true);
    // SetIpAddress is called again so that the lamp reads the new connection state.
    m_window->SetIpAddress("127.0.0.1:4001");
    EXPECT_TRUE(lamp->isLit());
    EXPECT_EQ(lamp->currentColour(), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(m_window->ComboBoxIPAddress->currentText(), "127.0.0.1:4001");
    EXPECT_EQ(layoutCheck::faults(*m_window).join(QLatin1Char('\n')).toStdString(), "");
}

// The message page shows every row and column: rows 20 high, columns 130 and 5 x 109, the IP
// grid's data rows 70 high.
TEST_F(StatusWindowTest, TheMessageListShowsEveryRowAndColumn)
{
    m_window->show();
    for (bool ip : {false, true}) {
        if (ip) {
            addIp(Type::EMI, "EMI442", "127.0.0.1:4001");
            m_window->SetMode(1);
            m_window->SetIpAddress("127.0.0.1:4001");
            m_window->RadioButtonMsgList->click();
        }
        QCoreApplication::processEvents();
        for (const char *name : {"AdvStringGridMsg", "AdvStringGridIpMsg", "AdvStringGridBroadcast"}) {
            StringGrid *grid = m_window->grid(name);
            if (grid->isHidden())
                continue;
            const int rows = grid->cells().rowCount();
            const int columns = grid->cells().columnCount();
            // The bottom of the last row and the right edge of the last column both lie inside the
            // viewport.
            EXPECT_LE(grid->rowViewportPosition(rows - 1) + grid->rowHeight(rows - 1),
                      grid->viewport()->height())
                << name;
            EXPECT_LE(grid->columnViewportPosition(columns - 1) + grid->columnWidth(columns - 1),
                      grid->viewport()->width())
                << name;
            EXPECT_EQ(grid->rowHeight(0), 20) << name;
        }
        StringGrid *messages = m_window->grid("AdvStringGridMsg");
        // 13 serial or 9 IP message rows, plus the title row.
        EXPECT_EQ(messages->cells().rowCount(), ip ? 10 : 14);
        EXPECT_EQ(messages->columnWidth(0), 130);
        for (int column = 1; column < statusText::messageColumns; ++column)
            EXPECT_EQ(messages->columnWidth(column), 109);
        EXPECT_EQ(m_window->grid("AdvStringGridIpMsg")->rowHeight(1), 70);
    }
}

// Each result grid shows its rows at a readable height, with all its columns in view.
TEST_F(StatusWindowTest, ResultGridsShowTheirRowsAndColumnsInView)
{
    addEveryKind();
    m_window->show();
    for (const Kind &kind : everyKind()) {
        m_window->SetAddress(kind.address);
        if (auto *tabs = m_window->panel(kind.panel)->findChild<QTabWidget *>())
            tabs->setCurrentIndex(1);
        QCoreApplication::processEvents();
        for (StringGrid *grid : m_window->panel(kind.panel)->findChildren<StringGrid *>()) {
            if (!grid->isVisible())
                continue;
            const int columns = grid->cells().columnCount();
            EXPECT_LE(grid->columnViewportPosition(columns - 1) + grid->columnWidth(columns - 1),
                      grid->viewport()->width())
                << grid->objectName().toStdString();
            // Row 1 is the first data row and is 18 pixels high.
            EXPECT_EQ(grid->rowHeight(1), 18) << grid->objectName().toStdString();
            // The viewport shows at least nine rows, or every row when the grid has fewer.
            EXPECT_GE(grid->viewport()->height() / grid->rowHeight(1), std::min(grid->cells().rowCount(), 9))
                << grid->objectName().toStdString();
        }
    }
    EXPECT_EQ(m_window->grid("AdvStringGridEMITestResults")->cells().rowCount(),
              statusTables::emiGridDataRows + 1);
    EXPECT_EQ(m_window->grid("AdvStringGridSetFaceResults")->cells().rowCount(), 18);
}
