/*
 * Checks SDLCFrame: control bytes encoded per frame type, and received bytes parsed into typed
 * frames, with or without an FCS check. It also covers sequence-number checks by kind, field reads
 * bounded on short frames, and the one-line texts used in the frame log.
 */
#include "comms/hdlc/SDLCFrame.h"
#include "core/base/Crc.h"

#include <gtest/gtest.h>

TEST(SDLCFrame, ControlBytesOfEveryKind)
{
    struct Case {
        FrameType type;
        uint32_t ns, nr;
        uint8_t pf;
        uint8_t control;
    };
    // For INFO with N(S)=3, N(R)=5 and P/F=1: N(R) goes in the top three bits (0xA0), P/F in 0x10,
    // and N(S) shifted left by one (0x06), giving 0xB6. RR with N(R)=2 gives 0x40 | 0x10 | 0x01 =
    // 0x51. An unknown type encodes as 0x03, and INVALID as 0x00.
    const Case cases[] = {
        {FT_INFO, 3, 5, 1, 0xB6}, {FT_RR, 0, 2, 1, 0x51},
        {FT_SNRM, 4, 6, 1, 0x93}, {FT_UA, 0, 0, 0, 0x63},
        {FT_RNR, 0, 7, 0, 0xE5},  {FT_REJ, 0, 1, 1, 0x39},
        {FT_DISC, 0, 0, 1, 0x53}, {FT_INVALID, 1, 1, 1, 0x00},
        {FT_FRMR, 0, 0, 1, 0x97}, {static_cast<FrameType>(40), 0, 0, 0, 0x03},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SDLCFrame::encodeControl(c.type, c.ns, c.nr, c.pf), c.control) << c.type;
    EXPECT_EQ(SDLCFrame::decodeUnnumbered(0x17), FT_RIM);
    // 0x53 decodes as RD although DISC encodes to the same byte, because the unnumbered decoder
    // names the response form.
    EXPECT_EQ(SDLCFrame::decodeUnnumbered(0x53), FT_RD);
    EXPECT_EQ(SDLCFrame::decodeUnnumbered(0x13), FT_UI);
    EXPECT_EQ(SDLCFrame::decodeUnnumbered(0x33), FT_INVALID);
    EXPECT_EQ(SDLCFrame::decodeSupervisory(0x0D), FT_INVALID);
}

TEST(SDLCFrame, ReceivedBytesAreCheckedAndTyped)
{
    struct Case {
        const char *name;
        ByteSequence bytes;
        FrameType type;
    };
    // Each kind has its own allowed length. RR and UA take no information bytes, UI may carry
    // some, and FRMR carries three. A mismatch turns the frame into INVALID.
    const Case cases[] = {
        {"UA with the final bit", {0x05, 0x73}, FT_UA},
        {"RR with an extra byte", {0x05, 0x11, 0x00}, FT_INVALID},
        {"UI with an information byte", {0x05, 0x03, 0x20}, FT_UI},
        {"FRMR with three information bytes", {0x05, 0x97, 0x43, 0x00, 0x00}, FT_FRMR},
        {"UA with an information byte", {0x05, 0x63, 0x00}, FT_INVALID},
        {"I-frame", {0x05, 0xB6, 0x02, 0x05, 0x00, 0x01, 0x21}, FT_INFO},
        {"no control code", {0x05, 0x33}, FT_INVALID},
        {"address only", {0x05}, FT_INVALID},
    };
    for (const Case &c : cases) {
        const SDLCFrame frame(c.bytes, false);
        EXPECT_EQ(frame.getType(), c.type) << c.name;
        // Frames built from bytes without an FCS report two more bytes than given, because the
        // frame adds its own FCS.
        EXPECT_EQ(frame.getLength(), static_cast<int>(c.bytes.size() + 2)) << c.name;
    }
    const SDLCFrame ua({0x05, 0x73}, false);
    EXPECT_EQ(ua.getPollFinal(), 1);
    EXPECT_TRUE(ua.isUnnumbered());
    const SDLCFrame info({0x05, 0xB6, 0x02}, false);
    EXPECT_EQ(info.getNs(), 3u);
    EXPECT_EQ(info.getNr(), 5u);

    // With true, the last two bytes are checked as the FCS, high byte first. Flipping a single bit
    // of it makes the frame INVALID.
    ByteSequence wire = {0x05, 0x73};
    const uint16_t fcs = calculateFcs(wire);
    wire.push_back(static_cast<uint8_t>(fcs >> 8));
    wire.push_back(static_cast<uint8_t>(fcs & 0xFF));
    EXPECT_EQ(SDLCFrame(wire, true).getType(), FT_UA);
    wire.back() ^= 0x01;
    EXPECT_EQ(SDLCFrame(wire, true).getType(), FT_INVALID);
}

TEST(SDLCFrame, SequenceChecksByKind)
{
    // The I-frame fails when only the first number differs. The RR is judged by the second number
    // alone, and a UA passes with numbers unrelated to its own.
    const SDLCFrame info(5, 1, FT_INFO, 2, 1);
    EXPECT_TRUE(info.isSequenceValid(1, 2));
    EXPECT_FALSE(info.isSequenceValid(0, 2));
    const SDLCFrame rr(5, 1, FT_RR, 3, 0);
    EXPECT_TRUE(rr.isSequenceValid(6, 3));
    EXPECT_FALSE(rr.isSequenceValid(6, 2));
    EXPECT_TRUE(SDLCFrame(5, 1, FT_UA, 0, 0).isSequenceValid(4, 4));
}

// Short frames never read past their bytes: the fields a frame lacks read as 0.
TEST(SDLCFrame, FieldsOfAShortFrameAreBounded)
{
    const SDLCFrame rr({0x05, 0x11}, false); // 4 bytes with its FCS
    EXPECT_FALSE(rr.hasCI());
    EXPECT_EQ(SDLCFrame(5, 1, FT_RR, 0, 0).getCI(), 0);
    EXPECT_EQ(SDLCFrame(5, 1, FT_RR, 0, 0).getSource(), 0);
    EXPECT_FALSE(SDLCFrame(5, 1, FT_RR, 0, 0).isForStation());
    ByteSequence data;
    // Message data needs the bytes up to and including the CI: five bytes fail, while a CI with
    // nothing after it succeeds with empty data.
    EXPECT_FALSE(SDLCFrame({0x05, 0x10, 0x02, 0x05, 0x00}, false).getMessageData(data));
    EXPECT_TRUE(SDLCFrame({0x05, 0x10, 0x02, 0x05, 0x00, 0x01, 0x21}, false).getMessageData(data));
    EXPECT_TRUE(data.empty());
    // A broadcast frame has no sequence bytes, so its data starts right after its CI.
    EXPECT_TRUE(SDLCFrame({0xFF, 0x00, 0x10, 12, 30, 5}, false).getMessageData(data));
    EXPECT_EQ(data, (ByteSequence{12, 30, 5}));
    uint8_t address = 9;
    // A default frame has no address to give.
    EXPECT_FALSE(SDLCFrame().getAddress(address));
}

TEST(SDLCFrame, TextsOfTheFrameLog)
{
    const SDLCFrame rr(5, 1, FT_RR, 2, 0);
    const uint16_t fcs = rr.getFcs();
    char fcsText[16];
    // The FCS appears twice in the text: as the last two frame bytes and as one four-digit field.
    std::snprintf(fcsText, sizeof fcsText, "%02X %02X", fcs >> 8, fcs & 0xFF);
    char fcsField[16];
    std::snprintf(fcsField, sizeof fcsField, "%04X", fcs);
    EXPECT_EQ(rr.toText(""), std::string("Address=005; P/F=1; Type=RR; N(R)=2; Frame=05 51 ") + fcsText +
                                 "; FCS=" + fcsField + ";");

    const SDLCFrame invalid({0x05, 0x11, 0x00}, false);
    EXPECT_EQ(invalid.toText("").rfind("Type=INVALID; Frame=05 11 00 ", 0), 0u);

    struct Case {
        const char *name;
        ByteSequence bytes;
        const char *text;
    };
    // The frame reject's three information bytes are decoded into the rejected control, C/R and
    // sequence numbers, and reasons. The 0x10 bit of the second byte switches C/R from command to
    // response, which is why 0x43 names DISC in one case and RD in the other.
    const Case cases[] = {
        {"frame reject of a command",
         {0x05, 0x97, 0x43, 0x00, 0x00},
         "; Rejected Type=DISC; C/R=0(C); N(S)=0; N(R)=0; Unspecified rejection condition; Frame="},
        {"frame reject of a response",
         {0x05, 0x97, 0x43, 0x10, 0x00},
         "; Rejected Type=RD; C/R=1(R); N(S)=0; N(R)=0; Unspecified rejection condition; Frame="},
        {"two reasons",
         {0x05, 0x97, 0x10, 0x4A, 0x05},
         "; Rejected Type=INFO; C/R=0(C); N(S)=5; N(R)=2; Control field invalid/not implemented, I-field too "
         "long; Frame="},
        {"no known reason",
         {0x05, 0x97, 0x11, 0x00, 0x30},
         "; Rejected Type=RR; C/R=0(C); N(S)=0; N(R)=0; Invalid rejection condition specified; Frame="},
        {"station status data",
         {0x05, 0x30, 0x02, 0x05, 0x00, 0x01, 0x21},
         "; N(S)=0; N(R)=1; CI=STATION STATUS DATA; Frame="},
        {"dim broadcast", {0xFF, 0x00, 0x47}, "; CI=DIM SIGNALS (BROADCAST); Frame="},
        {"unknown CI", {0x05, 0x30, 0x02, 0x05, 0x00, 0x01, 0x30}, "; N(S)=0; N(R)=1; Frame="},
    };
    // Each expected piece only has to appear somewhere in the text, so fields before and after it
    // are not pinned.
    for (const Case &c : cases) {
        const std::string text = SDLCFrame(c.bytes, false).toText("");
        EXPECT_NE(text.find(c.text), std::string::npos) << c.name << ": " << text;
    }
    // A received frame shows only its stored bytes, which end with its FCS.
    const SDLCFrame ua({0x05, 0x73}, false);
    // The prefix is put in front of the text, and the length check fixes the FCS width without
    // depending on its value.
    const std::string uaText = ua.toText(">");
    EXPECT_EQ(uaText.rfind(">Address=005; P/F=1; Type=UA; Frame=05 73 ", 0), 0u);
    EXPECT_EQ(uaText.size(),
              std::string(">Address=005; P/F=1; Type=UA; Frame=05 73 XX XX; FCS=XXXX;").size());
}
