/*
 * Drives the status window fixture through the site model: tests add serial or IP devices, feed or
 * acknowledge frames to the transponder, then check the window's captions, panels, edits and grid
 * cells. Some changes reach the window through its notification path, and others only when a test
 * calls a timer-driven method such as UpdateDynamicData or UpdateMessageGrid itself. SetAddress,
 * SetIpAddress and SetMode decide which device is on display, and the tests show that updates for
 * any other device leave its fields alone. Further tests cover throttled refreshes, result grid
 * rows, address wrap-round, the always-on-top action and the LCC tree.
 */
#include "StatusWindowFixture.h"
#include "support/Patience.h"

#include "components/TEMIMimic.h"
#include "components/TEMSMimic.h"
#include "components/TMS3Mimic.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "forms/StatusformText.h"
#include "support/qt/PumpEvents.h"
#include "widgets/IntegerField.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>

namespace {
// Packs a data byte: red sets 0x80, amber 0x40, bright 0x20, and code fills the low bits, so code
// must stay below 0x20 to keep clear of the flags; (false, true, true, 0) gives 0x60, which the
// message grid shows as "60".
uint8_t emiData2(bool red, bool amber, bool bright, uint8_t code)
{
    return static_cast<uint8_t>((red ? 0x80 : 0) | (amber ? 0x40 : 0) | (bright ? 0x20 : 0) | code);
}

// The text and picture of every node of a subtree, depth first.
std::vector<std::string> subtree(const QTreeWidgetItem *node, int depth = 0)
{
    // Each line is indented by its depth and ends with the item's UserRole integer after " #", so
    // two subtrees compare equal only when texts, picture numbers and shape all match.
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
    // With no device added, the window reads UNDEFINED, shows the message list with its radio
    // button checked and keeps sign info disabled.
    EXPECT_EQ(m_window->StaticTextType->text(), "UNDEFINED");
    EXPECT_FALSE(m_window->PanelMsg->isHidden());
    EXPECT_TRUE(m_window->RadioButtonMsgList->isChecked());
    EXPECT_FALSE(m_window->RadioButtonSignInfo->isEnabled());
    EXPECT_EQ(m_window->windowTitle(), "Status (RS485)");
    // Every message row from 1 on reads UNKNOWN before any frame has arrived.
    for (int row = 1; row < statusTables::serialMessageRowCount; ++row)
        EXPECT_EQ(cell("AdvStringGridMsg", row, 1), "UNKNOWN") << row;
    EXPECT_EQ(cell("AdvStringGridBroadcast", 1, 0), "N/A");
    EXPECT_EQ(text("EditEMILumLevel"), "N/A");
    EXPECT_EQ(text("EditMS4IntStoresTypeCode"), "UNKNOWN");
}

TEST_F(StatusWindowTest, SerialEmiFollowsItsSetAndStatusFramesThroughTheSiteModel)
{
    add(Type::EMI, "EMI442", 15);
    m_window->SetAddress(15);
    EXPECT_EQ(m_window->StaticTextType->text(), "EMI442");
    EXPECT_FALSE(m_window->panel(TFormStatus::pnEmi)->isHidden());
    EXPECT_TRUE(m_window->PanelMsg->isHidden());
    EXPECT_EQ(m_window->windowTitle(), "EMI442 Status (RS485)");
    // Address 15 shows as " 0FH" in hex, and the mimic header gives it in octal as 017 beside 0FH.
    EXPECT_EQ(m_window->StaticTextHexAddress->text(), " 0FH");
    EXPECT_EQ(m_window->EMIMimicSet->GetStrHeader(), "017(0FH) EMI442");
    EXPECT_EQ(m_window->EMIMimicSet->GetStrFooter(), "M1/1234A");

    // A data byte of 0x60 comes out as amber ON, BRIGHT and aspect OFF (00H).
    acknowledged(frame(15, 0x20, 0, emiData2(false, true, true, 0)));
    EXPECT_EQ(text("EditSetAspect"), "OFF (00H)");
    EXPECT_EQ(text("EditSetAmbers"), "ON");
    EXPECT_EQ(text("EditSetDimBright"), "BRIGHT");
    EXPECT_FALSE(lit("iLedRoundEMIExpired")) << "the SET alone refreshes only its own group";
    m_window->UpdateDynamicData(m_transponder->getDynamicSign(15)); // the timer's tick
    EXPECT_TRUE(lit("iLedRoundEMIExpired"));

    // A status frame that matches the SET clears both the expired lamp and the aspect warning.
    feed(frame(15, 0x23, 0, emiData2(false, true, true, 0)));
    EXPECT_EQ(text("EditStatusAspect"), "OFF (00H)");
    EXPECT_EQ(text("EditStatusAmber"), "ON");
    EXPECT_FALSE(lit("iLedRoundEMIExpired"));
    EXPECT_FALSE(lit("EMI ASPECT NOT AS SET"));

    // The timer tick reads the message table: the status reply row, nothing else.
    m_window->UpdateMessageGrid(m_transponder.get());
    // Row 4 holds the status reply with the 0x60 byte shown as "60", and its time cell must equal
    // the time the transponder stored for address 15 and that message; row 3 stays UNKNOWN.
    EXPECT_EQ(cell("AdvStringGridMsg", 4, 0), " STATUS REPLY");
    EXPECT_EQ(cell("AdvStringGridMsg", 4, 1), "00000000");
    EXPECT_EQ(cell("AdvStringGridMsg", 4, 4), "60");
    DateTimestamp stored;
    m_transponder->getMessageTime(15, 0x23, stored);
    EXPECT_EQ(cell("AdvStringGridMsg", 4, 5).toStdString(), stored.getTimeText());
    EXPECT_EQ(cell("AdvStringGridMsg", 3, 1), "UNKNOWN");
}

// A device that reports faster than anyone can read: the first change is shown at once, the flood
// after it once, together, when the window's interval has run (by its own timer), with the state
// of the last report.
TEST_F(StatusWindowTest, ChangesFasterThanTheWindowsRateAreShownOnceAtItsEnd)
{
    add(Type::EMI, "EMI442", 15);
    m_window->SetAddress(15);
    // Each report puts one status frame into the model and notifies the window, as the live path
    // does.
    const auto report = [&](bool amber) {
        const DataPacket packet = frame(15, 0x23, 0, emiData2(false, amber, true, 0));
        m_transponder->processRs485Message(&packet, ltRS485, DateTimestamp(9, 5, 3, 70));
        m_window->UpdateMessage(15, 0x23);
    };
    report(true);
    EXPECT_EQ(text("EditStatusAmber"), "ON") << "the first change is shown at once";
    // A thousand alternating reports and a final OFF arrive inside the interval, so the window
    // still shows the first state, ON, and has refreshes pending.
    for (int i = 0; i < 1000; ++i)
        report(i % 2 == 0);
    report(false);
    EXPECT_EQ(text("EditStatusAmber"), "ON") << "the flood waits for the interval";
    EXPECT_TRUE(m_window->HasPendingRefreshes());
    // Pumping events lets the window's own timer run; once nothing is pending, the field shows the
    // last report, OFF.
    ASSERT_TRUE(pumpEventsUntil([&] { return !m_window->HasPendingRefreshes(); }, patientWaitMs));
    EXPECT_EQ(text("EditStatusAmber"), "OFF");
    // A change of another address is held back with it, and a new mode drops what waits.
    report(true);
    // A notice for address 16 while 15 is waiting keeps refreshes pending, and SetMode(0) drops
    // them all.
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
    // A SET for address 16 leaves the SET fields of address 15, which is on display, at OFF.
    acknowledged(frame(16, 0x20, 0, emiData2(false, true, true, 0)));
    EXPECT_EQ(text("EditSetAmbers"), "OFF");
    // A frame to address 255 reaches the broadcast grid and the MS3 luminance edit whatever
    // address is shown; the expected texts come from the transponder rather than being written
    // out.
    feed(frame(255, 0x2A, 0x85, 0x05)); // luminance, bright, level 5
    EXPECT_EQ(cell("AdvStringGridBroadcast", 1, 0).toStdString(), m_transponder->getLuminanceLevelText());
    EXPECT_EQ(text("EditMS3LumLevel").toStdString(), m_transponder->getLuminanceLevelText());
    EXPECT_EQ(cell("AdvStringGridBroadcast", 1, 1).toStdString(), " " + m_transponder->getLuminanceText());
}

TEST_F(StatusWindowTest, TwoPartSignsAreOnDisplayByEitherAddress)
{
    // A two-part sign with its text part at 10 and its EMI part at 11 shows the MS3 panel from
    // either address, with the caption naming the part.
    add(Type::MS3Normal, "MS3_2x16", 10, "EMI442", 11);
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
    // After the 0x2B frames the received CRC stays UNKNOWN; the 0x2C frame sets the lanterns and
    // gives a calculated CRC that differs from it, which is styled red.
    EXPECT_EQ(text("EditMS3MMCRC"), "UNKNOWN");
    acknowledged(frame(10, 0x2C, 0x80, 0x00));
    EXPECT_EQ(text("EditMS3MsgLanterns"), "ON");
    EXPECT_NE(text("EditMS3CalcCRC"), "UNKNOWN");
    EXPECT_TRUE(text("EditMS3CalcCRC") != text("EditMS3MMCRC"));
    EXPECT_TRUE(m_window->edit("EditMS3CalcCRC")->styleSheet().contains("red"));

    // An MS4 pair captions its text part "(TEXT)" instead of "(EMS)".
    add(Type::MS4Normal, "MS4_2", 20, "EMI442", 21);
    m_window->SetAddress(20);
    EXPECT_EQ(m_window->StaticTextType->text(), "MS4_2 (TEXT)");
}

TEST_F(StatusWindowTest, EveryKindGetsItsPanelAndCaption)
{
    addEveryKind();
    // Each kind shows its own panel and hides every other one, and selects the sign info radio
    // button.
    for (const Kind &kind : everyKind()) {
        m_window->SetAddress(kind.address);
        EXPECT_EQ(m_window->StaticTextType->text(), kind.typeText);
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
    // The eight rows start at row 1, and the last one is empty.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cell("AdvStringGridEMITestResults", i + 1, 0), rows[i]) << i;
    EXPECT_EQ(cell("AdvStringGridEMITestResults", 0, 1), " SET RESULT (D/B)");
    // The EMI set result cell holds two pictures.
    EXPECT_EQ(m_window->pictures("AdvStringGridEMITestResults", 1, 1).size(), 2u);

    m_window->SetAddress(2); // three test-2 stages in the catalogue
    // Six rows put the last stage at row 4 and END TEST 2 at row 5.
    EXPECT_EQ(m_window->grid("AdvStringGridEMSTest")->cells().rowCount(), 6);
    EXPECT_EQ(cell("AdvStringGridEMSTest", 4, 0), " TEST 2 STAGE 3");
    EXPECT_EQ(cell("AdvStringGridEMSTest", 5, 0), " END TEST 2");

    m_window->SetAddress(3); // eight combinations and the heater row
    // The row count follows the configured combinations plus two rows, the last of which is the
    // heater row, so the grid grows with the catalogue.
    const int rowCount = ConfigurationManager::getInstance()->getAspectLanCombinationCount() + 2;
    EXPECT_EQ(m_window->grid("AdvStringGridEMI94xxSetTestResults")->cells().rowCount(), rowCount);
    EXPECT_EQ(cell("AdvStringGridEMI94xxSetTestResults", rowCount - 1, 0), "  Heater & Lanterns");
    EXPECT_EQ(cell("AdvStringGridEMI94xxSetTestResults", rowCount - 1, 1), "\tN/A");
}

TEST_F(StatusWindowTest, DeviceModificationShowsOctalAndHex)
{
    add(Type::EMI, "EMI442", 1);
    m_window->SetAddress(1);
    EXPECT_EQ(text("EditEMISoftwareMod"), "UNKNOWN");
    acknowledged(frame(1, 0x30, 0, 0));
    // 200 is 310 in octal and C8 in hex, and 8 is 010 and 08H, which shows that each value lands
    // in its own field.
    feed(frame(1, 0x31, 200, 8)); // stores type code first, then the software modification
    EXPECT_EQ(text("EditEMISoftwareMod"), "010 (08H)");
    EXPECT_EQ(text("EditEMIStoresTypeCode"), "310 (C8H)");
}

TEST_F(StatusWindowTest, APictureThatRefusesIsReportedOnceNotEveryTick)
{
    DynamicSign *emi = add(Type::EMI, "EMI442", 1);
    // The aspect of this SET has no picture, so the window raises a message box.
    acknowledged(frame(1, 0x20, 0, emiData2(false, false, true, 9))); // HSD: no bitmap in the lookup
    m_window->SetAddress(1);
    // Nothing is reported while the window is hidden, and five ticks once it is shown give a
    // single box.
    EXPECT_TRUE(m_boxes.shown.empty()) << "a hidden window reports nothing";
    m_window->show();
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
    // Mode 1 is the IP view; the combo lists the three IP names that were added and not the serial
    // device.
    m_window->SetMode(1);
    m_window->SetIpAddress("127.0.0.1:4001");
    EXPECT_EQ(m_window->LabelAddress->text(), "IP Address");
    EXPECT_EQ(m_window->StaticTextType->text(), "EMI442");
    EXPECT_EQ(m_window->StaticTextIPPort->text(), "127.0.0.1:4001");
    EXPECT_EQ(m_window->label("LabelIPPort")->text(), "IP & Port Address") << "shown as it is written";
    EXPECT_EQ(m_window->EMIMimicSet->GetStrHeader(), "EMI442");
    // An IP device's header has no octal or hex prefix and its footer is empty.
    EXPECT_EQ(m_window->EMIMimicSet->GetStrFooter(), "");
    EXPECT_EQ(m_window->ComboBoxIPAddress->count(), 3);
    EXPECT_EQ(m_window->windowTitle(), "EMI442 Status (IP)");

    m_window->SetIpAddress("127.0.0.1:4002");
    EXPECT_EQ(m_window->StaticTextType->text(), "MS3_2x16 (EMI)");
    // An unknown name puts every field back to UNDEFINED, selects combo index 0 and sizes the
    // message grid for IP rows.
    m_window->SetIpAddress("10.9.9.9:1");
    EXPECT_EQ(m_window->StaticTextType->text(), "UNDEFINED");
    EXPECT_EQ(m_window->StaticTextIPPort->text(), "UNDEFINED");
    EXPECT_FALSE(m_window->RadioButtonSignInfo->isEnabled());
    EXPECT_EQ(m_window->ComboBoxIPAddress->currentIndex(), 0);
    EXPECT_FALSE(m_window->grid("AdvStringGridIpMsg")->isHidden());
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
    m_window->UpdateDynamicData(ip);
    m_window->UpdateEmiResults(dynamic_cast<const DynamicEMI *>(ip));
    EXPECT_EQ(text("EditSetAspect"), "");
    EXPECT_EQ(cell("AdvStringGridEMITestResults", 1, 0), "");
}

TEST_F(StatusWindowTest, AnIpConfigurationWithoutDevicesListsUndefined)
{
    m_window->SetMode(1);
    m_window->SetIpAddress("127.0.0.1:4001");
    // With no IP devices configured, the combo holds only UNDEFINED.
    ASSERT_EQ(m_window->ComboBoxIPAddress->count(), 1);
    EXPECT_EQ(m_window->ComboBoxIPAddress->itemText(0), "UNDEFINED");
}

TEST_F(StatusWindowTest, AddressControlsWrapRoundOneTo254)
{
    m_window->SetAddress(254);
    // The spinner wraps from 254 to 1 and from 1 back to 254.
    m_window->OvcSpinnerAddressClick(1);
    EXPECT_EQ(m_window->m_address, 1);
    m_window->OvcSpinnerAddressClick(-1);
    EXPECT_EQ(m_window->m_address, 254);
    // The octal field still accepts 0377, which is 255, shown as " FFH" with no device.
    m_window->iIntegerOutputOctAddressChangeUser(0377);
    EXPECT_EQ(m_window->m_address, 255);
    EXPECT_EQ(m_window->StaticTextHexAddress->text(), " FFH");
    EXPECT_EQ(m_window->StaticTextType->text(), "UNDEFINED");
}

TEST_F(StatusWindowTest, AlwaysOnTopTogglesTwiceBackToStayOnTop)
{
    // The window starts on top, and each toggle flips both the window flag and the check mark of
    // its first action.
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
    // Static data for address 2 arriving while address 1 is on display switches the title and
    // panel to the EMS.
    m_window->UpdateStaticData(m_transponder->getStaticSign(2));
    EXPECT_EQ(m_window->windowTitle(), "EMS2x16 Status (RS485)");
    EXPECT_FALSE(m_window->panel(TFormStatus::pnEms)->isHidden());
    EXPECT_EQ(m_window->EMSMimic->GetStrHeader(), "001(01H) EMI442") << "not filled for a device off display";
}

TEST_F(StatusWindowTest, LccTreeBuildsFromTheSiteAndUpdatesTheSelectedTransponder)
{
    COBS::getInstance()->addLCC(2, "LCC2");
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(2);
    // The transponder addresses are octal, 010 and 011, and the tree shows them as "TPR 010".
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
    m_window->SetLccSelection(010, polled, 2, 2);
    QTreeWidget *tree = m_window->TreeViewLCCTpr;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_TRUE(root->text(0).startsWith("LCC "));
    EXPECT_EQ(root->data(0, Qt::UserRole).toInt(), statusTables::tpLcc);
    // The root holds a statistics node and then one node per polled transponder.
    ASSERT_EQ(root->childCount(), 3); // statistics and two transponders
    QTreeWidgetItem *tpr = root->child(1);
    m_window->UpdateTransponderNodes(selected.get());
    EXPECT_EQ(tpr->text(0), "TPR 010; Connected; Not Responding");
    // Connected, not responding; shown faulty while its fresh station status reads faulty.
    const bool faulty = tpr->child(1)->data(0, Qt::UserRole).toInt() == statusTables::tpFaulty;
    // The expected picture depends on whether the Dynamic Data node currently reads faulty.
    EXPECT_EQ(tpr->data(0, Qt::UserRole).toInt(), faulty ? 8 : 5);
    ASSERT_EQ(tpr->childCount(), 3); // statistics, Dynamic Data, one device
    QTreeWidgetItem *device = tpr->child(2);
    EXPECT_EQ(device->text(0), "OS 003; EMI442; Not Connected");
    QTreeWidgetItem *faults = tpr->child(1)->child(0);
    EXPECT_EQ(faults->child(0)->text(0), "Mains: OK");
    EXPECT_EQ(faults->child(3)->text(0), "Line Hogging: No");
    EXPECT_EQ(faults->data(0, Qt::UserRole).toInt(), statusTables::tpGood);
    // signID holds one entry for each device across both transponders.
    EXPECT_EQ(m_window->signID.size(), 2u);
    EXPECT_EQ(m_window->StaticTextType->text(), "UNDEFINED");
    EXPECT_EQ(m_window->windowTitle(), "LCC - Transponders - Information Viewer");

    // ResetDisplay empties the tree, and a later update must cope with having no nodes.
    m_window->ResetDisplay();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    m_window->UpdateTransponderNodes(selected.get()); // finds nothing to update
}

TEST_F(StatusWindowTest, LccTreeBuildsTheDevicesOfAnotherTransponderWhenItIsOpened)
{
    COBS::getInstance()->addLCC(2, "LCC2");
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(2);
    const uint8_t polled[] = {010, 011};
    // Each transponder gets an EMI at 3 and an EMS at 4, each of which answers a device
    // modification exchange.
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
    // The other transponder's device nodes exist but stay empty until it is opened; signID counts
    // all four devices.
    ASSERT_EQ(other->childCount(), 4); // statistics, Dynamic Data, two devices
    EXPECT_EQ(other->child(2)->text(0), "OS 003; EMI442; Not Connected");
    EXPECT_EQ(other->child(2)->childCount(), 0);
    EXPECT_EQ(m_window->signID.size(), 4u);

    // Opening the node builds its devices, which must match the selected transponder's node for
    // node.
    other->setExpanded(true);
    for (int device : {2, 3})
        EXPECT_EQ(subtree(other->child(device)), subtree(selected->child(device))) << device;
    const std::vector<std::string> ems = subtree(other->child(3));
    QTreeWidgetItem *emsData = other->child(3)->child(0);
    ASSERT_EQ(emsData->childCount(), 3); // no fault report
    EXPECT_EQ(emsData->child(0)->data(0, Qt::UserRole).toInt(), statusTables::tpGood);
    EXPECT_EQ(emsData->child(2)->childCount(), 9) << "an EMS has nine test results";
    // Closing and opening again must not build the subtree twice.
    other->setExpanded(false);
    other->setExpanded(true); // opened again: nothing built twice
    EXPECT_EQ(other->child(3)->childCount(), 1);
    EXPECT_EQ(subtree(other->child(3)), ems);
}
