/*
 * Checks the script statements that build device frames, comparing the bytes that reach a fake
 * serial driver, the syntax and run-time error texts, and the describe() text of each statement.
 * Each case opens a short script in a ScriptHarness, runs it to the end and reads back the
 * driver's sent frames, the DISPLAY texts and the error lists. Sign commands need a site
 * catalogue, so SignCommandHarness loads the configuration and registers static signs on
 * transponder 0 before any script runs. It must stop the processor and the driver before it
 * destroys the site singletons.
 */
#include "ScriptHarness.h"

#include "support/LinkSite.h"

#include "configuration/COBS.h"
#include "core/base/Crc.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Answer = ScriptedCommsDriver::Answer;

// Turns each sent frame into its hex text so that a whole frame sequence compares in one EXPECT_EQ
// and prints readably when it fails.
std::vector<std::string> hexFrames(const std::vector<DataPacket> &frames)
{
    std::vector<std::string> texts;
    for (const auto &frame : frames)
        texts.push_back(frame.toHexText());
    return texts;
}

// Appends the XOR of all bytes as the final check byte and returns the hex text. For example, {5,
// 0x20, 0, 0x80} gives 0x05 ^ 0x20 ^ 0x00 ^ 0x80 = 0xA5, so the text is "05 20 00 80 A5".
std::string withCheck(std::vector<uint8_t> bytes)
{
    uint8_t check = 0;
    for (uint8_t b : bytes)
        check ^= b;
    bytes.push_back(check);
    return DataPacket(bytes.data(), static_cast<int>(bytes.size())).toHexText();
}

// The serial forms of every raw keyword, with and without the await mark, over the fake driver:
// the frame on the wire, and whether the line waited for the exchange (a reply counted).
TEST(MessageStatement, SerialRawKeywordsPutTheirFramesOnTheWire)
{
    // line is the script text, frame is the one frame expected on the wire, and awaits says
    // whether the line carries the '?' mark and so waits for one reply.
    struct Case {
        const char *line;
        const char *frame;
        bool awaits;
    };
    // Most frames end in the XOR check: "SET 10, 0, 5" gives 0x0A ^ 0x20 ^ 0x00 ^ 0x05 = 0x2F.
    // Operands keep only their low byte, so "PACKET 9, 122h, 100h, 1FFh" sends 22, 00 and FF, with
    // check 0x09 ^ 0x22 ^ 0x00 ^ 0xFF = 0xD4. Where a fourth or fifth operand is given, as in "SET
    // 10, 0, 5, 0 ?", the expected last byte is that operand and not the computed check.
    const Case cases[] = {
        {"SET 10, 0, 5", "0A 20 00 05 2F", false},
        {"SET 10, 0, 5, 0 ?", "0A 20 00 05 00", true},
        {"ACK 1, 2, 3", "01 21 02 03 21", false},
        {"STATREQ 1 ?", "01 22 00 00 23", true},
        {"STATREQ 1, 4, 5", "01 22 04 05 22", false},
        {"STATREP 2, 0, 1", "02 23 00 01 20", false},
        {"TEST 3, 0, 7 ?", "03 24 00 07 20", true},
        {"REQTESTRES 3 ?", "03 25 00 00 26", true},
        {"TESTRES 3, 1, 2", "03 26 01 02 26", false},
        {"FLASHER 1, 0", "FF 27 01 00 D9", false},
        {"LUMINANCE 0, 80h, 12h", "FF 2A 00 80 12", false},
        {"MMI 4, 41h, 42h ?", "04 2B 41 42 2C", true},
        {"MMC 4, 80h, 12h ?", "04 2C 80 12 BA", true},
        {"DEVREQ 5 ?", "05 30 00 00 35", true},
        {"DEVREP 5, 1, 1", "05 31 01 01 34", false},
        {"PACKET 9, 22h, 0, 0, 5 ?", "09 22 00 00 05", true},
        {"PACKET 9, 122h, 100h, 1FFh", "09 22 00 FF D4", false},
        {"BYTESEQ 1, 2, 3", "01 02 03", false},
    };
    for (const Case &c : cases) {
        // A new harness for each case keeps the sent frames and the reply count from one line out
        // of the next.
        ScriptHarness harness;
        int replies = 0;
        // The responder runs once for each exchange that waits for an answer, so the count shows
        // whether the line awaited. It always answers, so an awaiting line never stalls.
        harness.driver.setResponder([&](const DataPacket &) {
            ++replies;
            return Answer::Reply;
        });
        // The DISPLAY line that follows proves the script went on past the message statement.
        ASSERT_TRUE(harness.open({c.line, "DISPLAY \"next\""})) << c.line;
        ASSERT_TRUE(harness.runToEnd()) << c.line;
        EXPECT_EQ(hexFrames(harness.driver.sentFrames()), std::vector<std::string>{c.frame}) << c.line;
        EXPECT_EQ(replies, c.awaits ? 1 : 0) << c.line;
        EXPECT_EQ(harness.displayed(), std::vector<std::string>{"next"}) << c.line;
    }
}

TEST(MessageStatement, OperandsOfTheWrongFormAreSyntaxErrors)
{
    // Each error reads as "<line index> (<code>) text". The BYTESEQ case passes 64 operands
    // against the 63 maximum.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"ACK 12, 1, 2 ?"}, "0 (205) expected 'end of line' found '?'"},
        {{"BYTESEQ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, "
          "25, "
          "26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, "
          "50, "
          "51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64"},
         "0 (209) byte sequence length too long (63 maximum)"},
        {{"TESTER IP", "MMI \"127.0.0.1:2000\", 1, 2"}, "1 (219) keyword not allowed in ip script mode"},
        {{"TESTER IP", "SET \"127.0.0.1:2000\", 1"}, "1 (205) expected ',' found 'end of line'"},
        {{"TESTER IP", "STATREQ \"127.0.0.1:2000\", 1"}, "1 (205) expected ',' found 'end of line'"},
        {{"TESTER IP", "SET \"127.0.0.1:2000\", 1, 2, TCP"}, "1 (205) expected 'MDFIVE' found 'TCP'"},
        {{"TESTER IP", "FLASHER \"127.0.0.1:2000\", 1, 2, 3"},
         "1 (205) expected 'TCP', 'UDP', or 'MDFIVE' found '3'"},
        {{"TESTER IP", "LUMINANCE \"127.0.0.1:2000\", 1, 2, DIM"},
         "1 (205) expected 'TCP', 'UDP', or 'MDFIVE' found 'DIM'"},
        {{"TESTER IP", "PACKET \"127.0.0.1:2000\", 22h, 1, 2, 3"},
         "1 (205) expected 'TCP', 'UDP' or 'MDFIVE' found '3'"},
        {{"TESTER IP", "SET 10, 0, 5"}, "1 (205) expected '<string>' found '10'"},
    };
    for (const auto &[lines, error] : cases) {
        // A case with more than one line starts with TESTER IP, so it is opened in IP mode. A
        // one-line case is opened in serial mode.
        ScriptHarness harness(lines.size() > 1 ? Parser::IpScriptMode : Parser::SerialScriptMode, false);
        EXPECT_FALSE(harness.open(lines)) << lines.back();
        const auto errors = harness.syntaxErrors();
        ASSERT_FALSE(errors.empty()) << lines.back();
        EXPECT_EQ(errors.front(), error) << lines.back();
    }
}

TEST(MessageStatement, CrcOperandsGiveTheCheckBytesOfFramesAndMessages)
{
    ScriptHarness harness(Parser::SerialScriptMode, false);
    // @A to @D are variables 0 to 3. PKTCRC takes the same four bytes as "SET 10, 0, 5", so it
    // yields the same check, 0x2F.
    ASSERT_TRUE(harness.open({"@A := PKTCRC(10, 32, 0, 5)", "@B := MSGCRC(\"ABC\")",
                              "@C := MSGCRC(\"AB #03\")", "@D := MSGCRC(\"\")"}));
    // The driver is started here because the constructor was given false. The sign tests do the
    // same before they run.
    harness.driver.start(0);
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.processor->getVariable(0), 0x2F);
    // The test expects "ABC" and "AB #03" to give the same CRC, namely the CRC of the four bytes
    // A, B, space and 0x03. So "#03" in the text stands for byte 3.
    const std::string padded = "AB \x03";
    EXPECT_EQ(harness.processor->getVariable(1), calculateCrc12(padded.data(), 4));
    EXPECT_EQ(harness.processor->getVariable(2), harness.processor->getVariable(1));
    // An empty text gives a CRC of 0.
    EXPECT_EQ(harness.processor->getVariable(3), 0);
}

TEST(MessageStatement, DescribesTheIpFormsWithTheExpandedAddress)
{
    ScriptHarness harness(Parser::IpScriptMode, false);
    ASSERT_TRUE(harness.open({"TESTER IP"}));
    // @A = 7 shows the expansion: "20@A" becomes port 207.
    harness.processor->assignVariable(0, 7);
    const std::pair<const char *, const char *> cases[] = {
        {"SET \"127.0.0.1:20@A\", 1, 2 ?", "SendStatement 127.0.0.1:207 [20 01 02] AWAIT REPLY: YES"},
        {"ACK \"127.0.0.1:1\", 1, 2, 3", "SendStatement 127.0.0.1:1 [21 00 00] AWAIT REPLY: NO"},
        {"STATREQ \"127.0.0.1:1\", MDFIVE", "SendStatement 127.0.0.1:1 [22 00 00] AWAIT REPLY: NO"},
        {"PACKET \"127.0.0.1:1\", 30h, 1, 2, UDP, MDFIVE ?",
         "SendStatement 127.0.0.1:1 [30 01 02] AWAIT REPLY: YES"},
        {"SETASPECT \"127.0.0.1:1\", \"50\", BRIGHT, MDFIVE",
         "SetAspectStatement 127.0.0.1:1, \"50\", BRIGHT"},
        {"TESTASPECT \"127.0.0.1:1\", \"RED\"", "TestAspectStatement 127.0.0.1:1, \"RED\""},
        {"FLASHERBROADCAST \"224.0.0.12:10002\", 60, BRIGHT", "FlasherBroadcastStatement 60, BRIGHT"},
        {"LUMINANCEBROADCAST 0, 3", "LuminanceBroadcastStatement 0 3, DIM"},
        {"CONNECT \"127.0.0.1:@A\"", "ConnectStatement 127.0.0.1:7"},
        {"DISCONNECT \"127.0.0.1:1\"", "DisconnectStatement 127.0.0.1:1"},
        {"CLEARUSR ALL", "CLEARUSR ALL"},
        {"CLEARUSR \"127.0.0.1:1\"", "CLEARUSR \"127.0.0.1:1\""},
        {"WAITUSR \"127.0.0.1:1\", 1000, @C, @D",
         "WaitUSRStatement: from=\"\"127.0.0.1:1\"\", timeout=1000, @C=DATA1, @D=DATA2"},
        {"RETRY @A", "RetryStatement 7"},
        {"REPLYTIMEOUT 50", "ReplyTimeoutStatement"},
        {"PARITY EVEN", ""},
    };
    // A separate Parser in IP mode checks each line alone against the harness processor, so the
    // variables set above are the ones the lines expand.
    Parser parser;
    parser.setIpScript(true);
    for (const auto &[line, text] : cases) {
        ASSERT_TRUE(parser.checkSyntax(line, *harness.processor)) << line;
        ASSERT_NE(parser.getStatement(), nullptr) << line;
        EXPECT_EQ(parser.getStatement()->describe(*harness.processor), text) << line;
    }
}

// A site with a catalogue: transponder 0 of LCC 0 holding an EMI443 (amber and red lanterns) at 5,
// an EMI442 (amber only) at 7 and a message sign at 8.
class SignCommandHarness : public ScriptHarness {
public:
    // Loads the catalogue and sets both reply delays to 1, so the second request of each sequence
    // follows almost at once. Starting from destroyed singletons makes every test see only the
    // three signs added here.
    SignCommandHarness() : ScriptHarness(Parser::SerialScriptMode, false)
    {
        linksite::destroySingletons();
        ConfigurationManager::getInstance()->load(std::string(QUARNEL_SOURCE_DIR) +
                                                  "/assets/files/quarnel.csv");
        Configuration::getInstance()->setStatusReplyDelay(1);
        Configuration::getInstance()->setRequestTestResultsDelay(1);
        auto transponder = linksite::transponder();
        add(std::make_unique<StaticEMI>(transponder.get(), 5, "", 0, "EMI443", ""));
        add(std::make_unique<StaticEMI>(transponder.get(), 7, "", 0, "EMI442", ""));
        add(std::make_unique<StaticEMS>(transponder.get(), 8, "", 0, "EMS2x12", ""));
    }
    // Stops the processor and driver threads, each with a 5000 ms timeout, before the singletons
    // go. Doing it the other way round would leave running code touching a destroyed transponder.
    ~SignCommandHarness()
    {
        processor->stop(5000);
        driver.stop(5000);
        linksite::destroySingletons();
    }
    // The transponder gets the raw pointer while the harness keeps ownership in signs, so each
    // sign lives as long as the harness.
    void add(std::unique_ptr<StaticSign> sign)
    {
        linksite::transponder()->addStaticSign(sign.get());
        signs.push_back(std::move(sign));
    }
    std::vector<std::unique_ptr<StaticSign>> signs;
};

// SETASPECT, TESTASPECT and MESSAGE run their whole sequences: the second request after its delay,
// every pair of the text and the complete frame with the CRC of the whole text.
TEST(SignCommand, SequencesPutEveryFrameOnTheWireInOrder)
{
    const std::string ab = "AB \x03";
    // The CRC of the padded text "AB", space, 0x03 is reused by both MESSAGE cases.
    const int crc = calculateCrc12(ab.data(), 4);
    struct Case {
        const char *line;
        std::vector<std::string> frames;
    };
    // SETASPECT ends with a status request (0x22) and TESTASPECT with a test-results request
    // (0x25). MESSAGE sends its text two bytes at a time in 0x2B frames, then a 0x2C frame
    // carrying the CRC high byte and low byte. LANTERNS sets 0x80 in the high byte. An empty text
    // sends only the 0x2C frame, holding 0 and 0.
    const Case cases[] = {
        {"SETASPECT 5, \"RED\"", {withCheck({5, 0x20, 0, 0x80}), "05 22 00 00 27"}},
        {"SETASPECT 5, \"AMB\"", {withCheck({5, 0x20, 0, 0x40}), "05 22 00 00 27"}},
        {"SETASPECT 5, \"50\", BRIGHT", {withCheck({5, 0x20, 0, 0x23}), "05 22 00 00 27"}},
        {"SETASPECT 5, \"REDX\"", {withCheck({5, 0x20, 0, 0x81}), "05 22 00 00 27"}},
        {"SETASPECT 5, \"OFF\"", {withCheck({5, 0x20, 0, 0x00}), "05 22 00 00 27"}},
        {"TESTASPECT 5, \"50\"", {withCheck({5, 0x24, 0, 0x03}), "05 25 00 00 20"}},
        {"TESTASPECT 5, \"REDX\"", {withCheck({5, 0x24, 0, 0x01}), "05 25 00 00 20"}},
        {"TESTASPECT 5, \"RED\"", {withCheck({5, 0x24, 0, 0x80}), "05 25 00 00 20"}},
        {"MESSAGE 8, \"AB#03\"",
         {withCheck({8, 0x2B, 'A', 'B'}), withCheck({8, 0x2B, ' ', 0x03}),
          withCheck({8, 0x2C, static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)})}},
        {"MESSAGE 8, \"ABC\", LANTERNS",
         {withCheck({8, 0x2B, 'A', 'B'}), withCheck({8, 0x2B, ' ', 0x03}),
          withCheck({8, 0x2C, static_cast<uint8_t>(0x80 | crc >> 8), static_cast<uint8_t>(crc)})}},
        {"MESSAGE 8, \"\"", {withCheck({8, 0x2C, 0, 0})}},
    };
    for (const Case &c : cases) {
        SignCommandHarness harness;
        harness.driver.start(0);
        ASSERT_TRUE(harness.open({c.line, "DISPLAY \"next\""})) << c.line;
        ASSERT_TRUE(harness.runToEnd()) << c.line;
        // A sequence that completes must report no run-time error.
        EXPECT_TRUE(harness.runtimeErrors().empty()) << c.line;
        EXPECT_EQ(hexFrames(harness.driver.sentFrames()), c.frames) << c.line;
        EXPECT_EQ(harness.displayed(), std::vector<std::string>{"next"}) << c.line;
    }
}

// A variable equal to 0 is written as the digit 0 in the text of a message, so the frames and the
// CRC are those of the text with the 0 in it.
TEST(SignCommand, AVariableOfZeroIsPartOfTheMessageText)
{
    std::vector<std::string> sent[2];
    // The first line writes @A into the text, the second the digit itself. The two runs must send
    // identical frames.
    const char *lines[] = {"MESSAGE 8, \"LANE @A\"", "MESSAGE 8, \"LANE 0\""};
    for (int i = 0; i < 2; ++i) {
        SignCommandHarness harness;
        harness.driver.start(0);
        ASSERT_TRUE(harness.open({"@A := 0", lines[i]}));
        ASSERT_TRUE(harness.runToEnd());
        EXPECT_TRUE(harness.runtimeErrors().empty());
        sent[i] = hexFrames(harness.driver.sentFrames());
    }
    // "LANE 0" has six characters, so three 0x2B pairs plus the 0x2C frame make four frames.
    ASSERT_EQ(sent[1].size(), 4u); // three pairs and the complete frame
    EXPECT_EQ(sent[0], sent[1]);
}

TEST(SignCommand, AFailedPairEndsTheMessageAndTheScriptGoesOn)
{
    SignCommandHarness harness;
    int pairs = 0;
    harness.driver.setResponder([&](const DataPacket &frame) {
        // frame[1] is the command byte. The second 0x2B pair gets no reply, so the test expects
        // "CD" to be the last frame sent, no 0x2C frame after it, and the script to carry on to
        // DISPLAY.
        return frame[1] == 0x2B && ++pairs == 2 ? Answer::NoReply : Answer::Reply;
    });
    harness.driver.start(0);
    ASSERT_TRUE(harness.open({"MESSAGE 8, \"ABCDEF\"", "DISPLAY \"next\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(hexFrames(harness.driver.sentFrames()),
              (std::vector<std::string>{withCheck({8, 0x2B, 'A', 'B'}), withCheck({8, 0x2B, 'C', 'D'})}));
    EXPECT_EQ(harness.displayed(), std::vector<std::string>{"next"});
}

TEST(SignCommand, RefusalsNameTheFirstCheckThatFailsAndSendNothing)
{
    // Address 6 holds no sign and address 8 holds the message sign, so both fail the Matrix
    // Indicator check. The EMI442 has no red lantern and no aspect 70. Addresses are quoted in
    // three digits as the test expects, with 8 shown as '010'.
    const std::pair<const char *, const char *> cases[] = {
        {"SETASPECT 5, \"XYZ\"", "0 (107) aspect 'XYZ' unknown"},
        {"SETASPECT 6, \"50\"", "0 (137) address '006' not configured as a Matrix Indicator"},
        {"TESTASPECT 8, \"50\"", "0 (137) address '010' not configured as a Matrix Indicator"},
        {"SETASPECT 7, \"70\"", "0 (109) sign 'EMI442' does not support aspect '70'"},
        {"SETASPECT 7, \"RED\"", "0 (108) sign 'EMI442' does not support 'RED' lanterns"},
        {"MESSAGE 5, \"AB\"", "0 (141) address '005' not configured as a Messsage Sign"},
    };
    for (const auto &[line, error] : cases) {
        SignCommandHarness harness;
        harness.driver.start(0);
        ASSERT_TRUE(harness.open({line})) << line;
        ASSERT_TRUE(harness.runToEnd()) << line;
        EXPECT_EQ(harness.runtimeErrors(), std::vector<std::string>{error}) << line;
        // A refused command sends no frame at all, not even the first of its sequence.
        EXPECT_TRUE(harness.driver.sentFrames().empty()) << line;
    }
}

TEST(SignCommand, WithoutTheSiteTheSerialFormsReportTheAddressUnconfigured)
{
    // A plain ScriptHarness with the catalogue loaded but no static signs added, so address 9 is
    // reported as not configured, shown as '011'.
    ScriptHarness harness;
    linksite::destroySingletons();
    ConfigurationManager::getInstance()->load(std::string(QUARNEL_SOURCE_DIR) + "/assets/files/quarnel.csv");
    ASSERT_TRUE(harness.open({"SETASPECT 9, \"OFF\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.runtimeErrors(), std::vector<std::string>{"0 (110) address '011' not configured"});
    linksite::destroySingletons();
}

} // namespace
