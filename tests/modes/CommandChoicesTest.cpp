/*
 * Checks the commandChoices helpers by feeding fixed inputs and comparing with literal results.
 * They turn a command's choice index and sign kind into a caption and part code, list the part and
 * test-parameter items, tell a stored message from the blank one by recall limit, and turn text
 * into multi-message data with one ETX-ended page per sign line. The last test uses
 * MultiMessageEncoder as the reference for what a blank message must be.
 */
#include "modes/CommandChoices.h"

#include "comms/codec/MultiMessageEncoder.h"

#include <gtest/gtest.h>

namespace {

namespace cc = commandChoices;

TEST(CommandChoices, TwoPartCaptionsGiveThePartCode)
{
    // Choices 0, 1 and 2 pick text only, indicator only and both; any other index, including -1
    // and 7, gives the plain caption with partNone. An MS4 sign names the text part TEXT where MS3
    // names it EMS.
    struct Row {
        int choice;
        bool ms4;
        const char *caption;
        int part;
    };
    const Row rows[] = {
        {0, false, "Set MS3 Sign - EMS only", cc::partText},
        {1, false, "Set MS3 Sign - EMI only", cc::partIndicator},
        {2, false, "Set MS3 Sign - EMI & EMS", cc::partBoth},
        {3, false, "Set MS3 Sign", cc::partNone},
        {-1, false, "Set MS3 Sign", cc::partNone},
        {0, true, "Set MS4 Sign - TEXT only", cc::partText},
        {1, true, "Set MS4 Sign - EMI only", cc::partIndicator},
        {2, true, "Set MS4 Sign - EMI & TEXT", cc::partBoth},
        {7, true, "Set MS4 Sign", cc::partNone},
    };
    for (const Row &r : rows) {
        const cc::TwoPartCaption c = cc::twoPartCaption(r.choice, r.ms4);
        // The streamed choice and flag identify the row that failed.
        EXPECT_EQ(c.caption, r.caption) << r.choice << r.ms4;
        EXPECT_EQ(c.part, r.part) << r.choice << r.ms4;
    }
}

// The first flag picks MS4 naming (TEXT in place of EMS); the second adds BOTH as a third item.
TEST(CommandChoices, PartItemsNameTheTextPartByTheSignAndTestHasNoBoth)
{
    EXPECT_EQ(cc::partItems(false, true), (std::vector<std::string>{"EMS", "EMI", "BOTH"}));
    EXPECT_EQ(cc::partItems(true, true), (std::vector<std::string>{"TEXT", "EMI", "BOTH"}));
    EXPECT_EQ(cc::partItems(false, false), (std::vector<std::string>{"EMS", "EMI"}));
    EXPECT_EQ(cc::partItems(true, false), (std::vector<std::string>{"TEXT", "EMI"}));
    EXPECT_EQ(cc::testParameterItems(),
              (std::vector<std::string>{"0x00 TEST 1", "0x01 END TEST 2", "0x02 START TEST 2",
                                        "0x03 INCREMENT TEST 2"}));
}

TEST(CommandChoices, RecallLimitsSeparateStoredMessagesFromTheBlankMessage)
{
    // With emsRecallLimit, 47 still recalls a stored message and 48 does not, so the limit falls
    // between them; 0xC0 is refused as well. For ms3RecallLimit the cut falls between 12 and 13.
    EXPECT_TRUE(cc::recallsStoredMessage(5, cc::emsRecallLimit));
    EXPECT_TRUE(cc::recallsStoredMessage(47, cc::emsRecallLimit));
    EXPECT_FALSE(cc::recallsStoredMessage(48, cc::emsRecallLimit));
    EXPECT_FALSE(cc::recallsStoredMessage(0xC0, cc::emsRecallLimit)) << "a field below C0";
    EXPECT_TRUE(cc::recallsStoredMessage(12, cc::ms3RecallLimit));
    EXPECT_FALSE(cc::recallsStoredMessage(13, cc::ms3RecallLimit));
}

TEST(CommandChoices, TextBecomesOnePagePerSignLine)
{
    const char etx = MultiMessageEncoder::etx;
    // The second argument is the sign's line count; each kept line is ended by etx.
    EXPECT_EQ(cc::multiMessageData("AB\nCD\n", 2), std::string("AB") + etx + "CD" + etx);
    // Lines beyond the sign's are dropped; a missing line is empty.
    EXPECT_EQ(cc::multiMessageData("AB\nCD\nEF\n", 2), std::string("AB") + etx + "CD" + etx);
    const std::string blank = cc::multiMessageData({}, 3);
    MultiMessageEncoder encoder(3);
    // An encoder for three lines with no pages added gives the expected blank message.
    EXPECT_EQ(blank, encoder.encode()) << "an empty text is the blank message of the sign's lines";
}

} // namespace
