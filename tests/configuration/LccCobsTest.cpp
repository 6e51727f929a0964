// The LCC and the site database: registries, numbering, HDLC dispatch, closing and reset, and the
// lifetime of what they hand out.
#include "SiteFixture.h"

#include "comms/codec/CIMessageCode.h"
#include "configuration/LCC.h"
#include "core/settings/Messages.h"

#include <algorithm>

namespace {

// The link number these tests pass as HDLC; the dispatch test shows link 0 is ignored.
constexpr int HDLC = 3;

// Builds a raw HDLC message: byte 0 is the destination transponder address, with 255 used as
// broadcast, byte 2 is the CI code, and the data bytes follow from byte 3.
ByteSequence message(uint8_t destination, CIMessageCode ci, std::initializer_list<uint8_t> data = {})
{
    // Sized first and then filled: GCC 12 at -O2 takes inserting into the short header list for a
    // read past its end (-Warray-bounds).
    ByteSequence bytes(3 + data.size());
    bytes[0] = destination;
    bytes[1] = 2;
    bytes[2] = ci;
    std::copy(data.begin(), data.end(), bytes.begin() + 3);
    return bytes;
}

class LccTest : public SiteTest {
protected:
    // An LCC with no COBS and number 2, enough for the registry tests, which never read its path
    // text.
    LCC m_lcc{nullptr, 2};
};

TEST_F(LccTest, AddingAtAnOccupiedAddressReplacesAndUnlinksTheOldTransponder)
{
    m_lcc.addTransponder(5, "first");
    // getTransponder hands out shared ownership, so this first object outlives its replacement
    // below.
    const std::shared_ptr<Transponder> first = m_lcc.getTransponder(5);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getAddress(), 5);
    m_lcc.addTransponder(5, "second");
    const std::shared_ptr<Transponder> second = m_lcc.getTransponder(5);
    EXPECT_NE(second, first);
    EXPECT_EQ(m_lcc.getTransponderCount(), 1);
    // Replacing takes the old transponder's place rather than adding a second entry.
    EXPECT_EQ(m_lcc.getTransponderByOrder(1), second);
    // The holder of the old one still has a working transponder.
    const DataPacket frame = SiteTest::serialFrame(3, 0x22, 0, 0);
    // The replaced transponder still parses a frame and records it as valid, so replacement
    // unlinks it without destroying it.
    first->processRs485Message(&frame, 0, DateTimestamp());
    bool valid = false;
    first->isMessageValid(3, 0x22, valid);
    EXPECT_TRUE(valid);
}

TEST_F(LccTest, RegistrationNumbersRunFromOneToTheCountAfterRemovals)
{
    for (uint8_t address : {7, 9, 11})
        m_lcc.addTransponder(address, "UNKNOWN");
    m_lcc.removeTransponder(30); // nothing there: the count stays
    EXPECT_EQ(m_lcc.getTransponderCount(), 3);
    m_lcc.removeTransponder(7);
    EXPECT_EQ(m_lcc.getTransponder(7), nullptr);
    ASSERT_EQ(m_lcc.getTransponderCount(), 2);
    // getTransponderByOrder is 1-based and closes up after a removal: addresses 9 and 11 move to
    // orders 1 and 2, and 11 is renumbered to LCC number 2.
    EXPECT_EQ(m_lcc.getTransponderByOrder(1)->getAddress(), 9);
    EXPECT_EQ(m_lcc.getTransponderByOrder(2)->getAddress(), 11);
    EXPECT_EQ(m_lcc.getTransponderByOrder(2)->getLccNumber(), 2);
    // Orders outside 1 to the count, here 0 and 3, give nullptr.
    EXPECT_EQ(m_lcc.getTransponderByOrder(0), nullptr);
    EXPECT_EQ(m_lcc.getTransponderByOrder(3), nullptr);
}

TEST_F(LccTest, ClearLeavesNoTransponder)
{
    // Addresses 0 and 255 are the two ends of the uint8_t range.
    m_lcc.addTransponder(0, "UNKNOWN");
    m_lcc.addTransponder(255, "UNKNOWN");
    m_lcc.clear();
    EXPECT_EQ(m_lcc.getTransponder(0), nullptr);
    EXPECT_EQ(m_lcc.getTransponder(255), nullptr);
    EXPECT_EQ(m_lcc.getTransponderCount(), 0);
    m_lcc.addTransponder(0, "UNKNOWN");
    // After clear, numbering starts again at 1.
    EXPECT_EQ(m_lcc.getTransponderByOrder(1)->getLccNumber(), 1);
}

TEST_F(LccTest, HdlcMessagesGoToTheirTransponderAndBroadcastsOnlyToTheWindow)
{
    m_lcc.addTransponder(5, "UNKNOWN");
    const std::shared_ptr<Transponder> tpr = m_lcc.getTransponder(5);
    auto mains = [&] {
        std::string text;
        tpr->getMainsText(text);
        return text;
    };
    const ByteSequence mainsFailed = message(5, CI_FAULT_REPORT, {0, 0, 2, 0, 1});

    // Link 0 is not HDLC, so the fault report is dropped and mains stays OK.
    m_lcc.processHDLCMessage(mainsFailed, 0, DateTimestamp()); // not an HDLC link
    EXPECT_EQ(mains(), "Mains: OK");
    m_lcc.processHDLCMessage(message(6, CI_FAULT_REPORT, {0, 0, 2, 0, 1}), HDLC,
                             DateTimestamp()); // nobody there
    // A broadcast fault report reaches no transponder and posts nothing to the window either.
    ByteSequence broadcast = mainsFailed;
    broadcast[0] = 255;
    m_lcc.processHDLCMessage(broadcast, HDLC, DateTimestamp());
    EXPECT_EQ(mains(), "Mains: OK");
    EXPECT_TRUE(m_sink->messages().empty());

    m_lcc.processHDLCMessage(mainsFailed, HDLC, DateTimestamp());
    EXPECT_EQ(mains(), "Mains: Failed");

    m_sink->clear();
    // A broadcast of another CI code is posted once to the window as WM_DEVICE_UPDATE, with the
    // destination 255 in wParam and the CI code in lParam.
    m_lcc.processHDLCMessage(message(255, CI_DIM_SIGNALS), HDLC, DateTimestamp());
    const auto posted = m_sink->messages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_DEVICE_UPDATE);
    EXPECT_EQ(posted[0].wParam, 255);
    EXPECT_EQ(posted[0].lParam, CI_DIM_SIGNALS);
}

TEST_F(LccTest, ResetResetsTransponderZeroOrEmptiesTheMessageGrid)
{
    // With no transponder 0, reset only refreshes the static data view, with a null subject.
    m_lcc.reset();
    EXPECT_EQ(m_view->subjects(RecordingStatusView::Call::UpdateStaticData),
              std::vector<const void *>({nullptr}));
    m_lcc.addTransponder(0, "UNKNOWN");
    m_view->clear();
    // With transponder 0 present, reset empties that transponder's message grid instead.
    m_lcc.reset();
    EXPECT_EQ(m_view->subjects(RecordingStatusView::Call::UpdateMessageGrid),
              std::vector<const void *>({m_lcc.getTransponder(0).get()}));
}

TEST_F(SiteTest, PathTextNamesTheCobsAddressInOctalAndTheLccNumber)
{
    COBS *cobs = COBS::getInstance();
    LCC plain(cobs, 0);
    // The first field is the COBS address in three octal digits and the second is the LCC number,
    // so COBS address 15 prints as 017.
    EXPECT_EQ(plain.getPathText(), "000/0/000/000");
    cobs->setAddress(15);
    LCC second(cobs, 2);
    EXPECT_EQ(second.getPathText(), "017/2/000/000");
}

TEST_F(SiteTest, CobsRegistersLccsByNumberAndLoadingOrder)
{
    COBS *cobs = COBS::getInstance();
    EXPECT_EQ(cobs->getLCC(0), nullptr);
    ASSERT_TRUE(cobs->addLCC(0, "UNKNOWN"));
    const std::shared_ptr<LCC> zero = cobs->getLCC(0);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->getNumber(), 0);
    EXPECT_EQ(cobs->getLCCByOrder(1), zero);

    // Every number an electronic address can name has a slot; the others are refused.
    ASSERT_TRUE(cobs->addLCC(7, "UNKNOWN"));
    EXPECT_EQ(cobs->getLCC(7)->getNumber(), 7);
    // 8, 255 and -1 are refused by addLCC, and getLCC and removeLCC do nothing for them.
    for (int outside : {8, 255, -1}) {
        EXPECT_FALSE(cobs->addLCC(outside, "UNKNOWN")) << outside;
        EXPECT_EQ(cobs->getLCC(outside), nullptr) << outside;
        cobs->removeLCC(outside, "UNKNOWN");
    }
    EXPECT_EQ(cobs->getLCCCount(), 2);

    // Replacing keeps the numbers consecutive; removing nothing keeps the count.
    ASSERT_TRUE(cobs->addLCC(0, "UNKNOWN"));
    EXPECT_NE(cobs->getLCC(0), zero);
    EXPECT_EQ(cobs->getLCCCount(), 2);
    // The replacement goes to the end of the loading order, so LCC 7 now comes first.
    EXPECT_EQ(cobs->getLCCByOrder(1)->getNumber(), 7);
    EXPECT_EQ(cobs->getLCCByOrder(2)->getNumber(), 0);
    cobs->removeLCC(3, "UNKNOWN");
    EXPECT_EQ(cobs->getLCCCount(), 2);
    cobs->removeLCC(7, "UNKNOWN");
    EXPECT_EQ(cobs->getLCCCount(), 1);
    EXPECT_EQ(cobs->getLCC(7), nullptr);
}

TEST_F(SiteTest, CloseDropsEveryLccButWhatAThreadStillHoldsStaysUsable)
{
    COBS *cobs = COBS::getInstance();
    cobs->setAddress(9);
    cobs->setAborted(true);
    cobs->addLCC(0, "UNKNOWN");
    cobs->addLCC(2, "UNKNOWN");
    cobs->getLCC(0)->addTransponder(0, "UNKNOWN");
    const std::shared_ptr<Transponder> held = cobs->getLCC(0)->getTransponder(0);
    RecordingDynamicSign device(held.get(), 4);
    held->addDynamicSign(&device);

    // close drops every LCC, clears the aborted flag and resets the progress texts and percentage,
    // but keeps the COBS address.
    cobs->close();
    EXPECT_EQ(cobs->getLCC(0), nullptr);
    EXPECT_EQ(cobs->getLCC(2), nullptr);
    EXPECT_EQ(cobs->getLCCCount(), 0);
    EXPECT_EQ(cobs->getAddress(), 9);
    EXPECT_FALSE(cobs->isAborted());
    std::string caption;
    std::string status;
    cobs->getProgressTexts(caption, status);
    EXPECT_EQ(caption, "\n\nClosing COBS data files: ");
    EXPECT_EQ(status, "Closing...");
    EXPECT_EQ(cobs->getProgressPercentage(), 0);

    // The transponder held across close still dispatches a frame for address 4 to its registered
    // device.
    const DataPacket frame = serialFrame(4, 0x22, 0, 0);
    held->processRs485Message(&frame, 0, DateTimestamp());
    EXPECT_EQ(device.callCount(), 1u);
}

TEST_F(SiteTest, CobsResetReachesTransponderZeroOfLccZero)
{
    COBS *cobs = COBS::getInstance();
    cobs->reset(); // no LCC 0: nothing to do
    EXPECT_TRUE(m_view->entries().empty());
    cobs->addLCC(0, "UNKNOWN");
    cobs->getLCC(0)->addTransponder(0, "UNKNOWN");
    const std::shared_ptr<Transponder> tpr = cobs->getLCC(0)->getTransponder(0);
    const DataPacket frame = serialFrame(255, 0x27, 1, 0);
    tpr->processRs485Message(&frame, 0, DateTimestamp());
    // reset goes through LCC 0 to its transponder 0; the flasher sync text read afterwards is DIM.
    cobs->reset();
    EXPECT_EQ(tpr->getFlasherSyncText(), "DIM");
}

} // namespace
