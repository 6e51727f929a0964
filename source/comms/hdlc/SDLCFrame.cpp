/*
 * Builds, parses and logs frames of the synchronous transponder link. The three building
 * constructors go through build and encodeControl to produce address and control bytes, plus an
 * optional information field, with the FCS kept apart in m_fcs. The received-bytes constructor
 * makes sure the stored bytes end with an FCS, then parse decodes the control byte, checks the
 * frame's shape and checks the FCS. Only a frame that passes every check gets a type other than
 * INVALID. toText turns either kind of frame into one log line, using the type-name and CI tables
 * below.
 */
#include "comms/hdlc/SDLCFrame.h"

#include "core/base/Crc.h"
#include "core/base/Utilities.h"

#include <array>
#include <utility>

namespace {

// Indexed by FrameType value, so the order must follow the enum; slot 4 is the unused FT_INVALID2.
constexpr std::array<const char *, 19> typeNames = {
    "INVALID", "INFO", "RR",   "RNR", "INVALID", "REJ",   "UI",   "RIM", "SIM",  "DM",
    "SABM",    "RD",   "DISC", "UA",  "SNRM",    "SNRME", "FRMR", "XID", "TEST",
};

// Control codes of the unnumbered kinds with the P/F bit clear, by type.
constexpr std::array<std::pair<FrameType, uint8_t>, 13> unnumberedCodes = {{
    {FT_UI, 0x03},
    {FT_RIM, 0x07},
    {FT_SIM, 0x07},
    {FT_DM, 0x0F},
    {FT_SABM, 0x2F},
    {FT_RD, 0x43},
    {FT_DISC, 0x43},
    {FT_UA, 0x63},
    {FT_SNRM, 0x83},
    {FT_SNRME, 0xCF},
    {FT_FRMR, 0x87},
    {FT_XID, 0xAF},
    {FT_TEST, 0xE3},
}};

// Gives bits 0–3 of a supervisory control byte, and decodeSupervisory reads bits 2–3 back: RR is
// 0, RNR is 1 and REJ is 2. Example: RNR with N(R)=3 and P set encodes as 0x60|0x05|0x10 = 0x75.
constexpr uint8_t supervisoryNibble(FrameType type)
{
    return type == FT_RR ? 0x01 : type == FT_RNR ? 0x05 : 0x09;
}

struct CiRow {
    uint8_t ci;
    const char *text;
};

constexpr std::array<CiRow, 3> broadcastCiTexts = {{
    {0x10, "; CI=UPDATE TIME (BROADCAST)"},
    {0x47, "; CI=DIM SIGNALS (BROADCAST)"},
    {0x48, "; CI=BRIGHTEN SIGNALS (BROADCAST)"},
}};

// The spellings are those the log readers know, "SOFTWATE" included.
constexpr std::array<CiRow, 28> stationCiTexts = {{
    {0x10, "; CI=UPDATE TIME (POINT TO POINT)"},
    {0x1B, "; CI=REQUEST FAULT REPORT"},
    {0x1C, "; CI=FAULT REPORT (INCOMP)"},
    {0x1D, "; CI=FAULT REPORT (COMP)"},
    {0x20, "; CI=STATION STATUS REQUEST"},
    {0x21, "; CI=STATION STATUS DATA"},
    {0x22, "; CI=DEVICE SOFTWARE REQUEST (INCOMP)"},
    {0x23, "; CI=DEVICE SOFTWARE REQUEST (COMP)"},
    {0x24, "; CI=DEVICE SOFTWATE REPLY (INCOMP)"},
    {0x25, "; CI=DEVICE SOFTWARE REPLY (COMP)"},
    {0x26, "; CI=TEST DEVICES (INCOMP)"},
    {0x27, "; CI=TEST DEVICES (COMP)"},
    {0x28, "; CI=TEST RESULTS (INCOMP)"},
    {0x29, "; CI=TEST RESULTS (COMP)"},
    {0x36, "; CI=RESET"},
    {0x38, "; CI=SITE DATA (INCOMP)"},
    {0x39, "; CI=SITE DATA (COMP)"},
    {0x3F, "; CI=MESSAGE REJECT"},
    {0x40, "; CI=SET DEVICE (COMP)"},
    {0x42, "; CI=REQUEST DEVICE STATUS DATA (INCOMP)"},
    {0x43, "; CI=REQUEST DEVICE STATUS DATA (COMP)"},
    {0x44, "; CI=SET DEVICES (INCOMP)"},
    {0x45, "; CI=DEVICE STATUS DATA (INCOMP)"},
    {0x46, "; CI=DEVICE STATUS DATA (COMP)"},
    {0x47, "; CI=DIM SIGNALS (POINT TO POINT)"},
    {0x48, "; CI=BRIGHTEN SIGNALS (POINT TO POINT)"},
    {0x49, "; CI=DEVICE DATA (INCOMP)"},
    {0x4A, "; CI=DEVICE DATA (COMP)"},
}};

// An unknown CI yields an empty string, so the log line simply carries no CI text.
template <std::size_t N> const char *findCiText(const std::array<CiRow, N> &rows, uint8_t ci)
{
    for (const CiRow &row : rows) {
        if (row.ci == ci)
            return row.text;
    }
    return "";
}

constexpr uint8_t controlP = SDLCFrame::pollFinalBit;
// ciText picks the broadcast layout by payload length (3 or 6 bytes), not by the address byte.
constexpr std::size_t broadcastCiLengthA = 3;
constexpr std::size_t broadcastCiLengthB = 6;
constexpr std::size_t stationCiMinimum = 7;
// Bytes needed after address and control for rejectText to read the rejected control, the detail
// byte and the reason bits.
constexpr std::size_t rejectMinimum = 3;

} // namespace

SDLCFrame::SDLCFrame()
{
    m_bytes.reserve(reserved);
}

// No FCS is appended to m_bytes here, so m_fcsIncluded stays false and payloadLength counts every
// stored byte.
SDLCFrame::SDLCFrame(uint8_t address, uint8_t pollFinal, FrameType type, uint32_t nr, uint32_t ns)
{
    build(address, pollFinal, type, nr, ns);
    m_fcs = calculateFcs(m_bytes);
}

SDLCFrame::SDLCFrame(uint8_t address, uint8_t pollFinal, FrameType type, uint32_t nr, uint32_t ns,
                     const ByteSequence &information)
{
    m_bytes.reserve(reserved);
    build(address, pollFinal, type, nr, ns);
    m_bytes.insert(m_bytes.end(), information.begin(), information.end());
    m_length = static_cast<int>(m_bytes.size());
    m_fcs = calculateFcs(m_bytes);
}

// The FCS is stored high byte first, which is the order parse reads it back in from the last two
// bytes.
SDLCFrame::SDLCFrame(const ByteSequence &received, bool fcsPresent) : m_bytes(received)
{
    m_fcsIncluded = true;
    if (!fcsPresent) {
        m_fcs = calculateFcs(m_bytes);
        m_bytes.push_back(static_cast<uint8_t>(m_fcs >> 8));
        m_bytes.push_back(static_cast<uint8_t>(m_fcs & 0xFF));
    }
    parse();
}

void SDLCFrame::build(uint8_t address, uint8_t pollFinal, FrameType type, uint32_t nr, uint32_t ns)
{
    m_address = address;
    m_pollFinal = pollFinal ? 1 : 0;
    m_type = type;
    // N(R) and N(S) are kept modulo 8 because the control byte holds only three bits for each.
    m_nr = nr & 7;
    m_ns = ns & 7;
    m_bytes = {address, encodeControl(type, ns, nr, pollFinal)};
    m_length = static_cast<int>(m_bytes.size());
    m_fcsIncluded = false;
}

uint8_t SDLCFrame::encodeControl(FrameType type, uint32_t ns, uint32_t nr, uint8_t pollFinal)
{
    // Example: an I-frame with N(S)=2, N(R)=5 and P set encodes as 0xA0|0x04|0x10 = 0xB4. parse
    // reads back N(S)=(0xB4>>1)&7=2 and N(R)=0xB4>>5=5.
    const uint8_t p = pollFinal ? controlP : 0;
    const uint8_t n = static_cast<uint8_t>((nr << 5) & 0xE0);
    if (type == FT_INVALID || type == FT_INVALID2)
        return 0x00;
    if (type == FT_INFO)
        return n | static_cast<uint8_t>((ns << 1) & 0x0E) | p;
    if (type == FT_RR || type == FT_RNR || type == FT_REJ)
        return n | supervisoryNibble(type) | p;
    for (const auto &[kind, code] : unnumberedCodes) {
        if (kind == type)
            return code | p;
    }
    // Any type not handled above and not found in unnumberedCodes encodes as UI.
    return 0x03 | p; // any value past the table is sent as UI
}

FrameType SDLCFrame::decodeUnnumbered(uint8_t control)
{
    // The P/F bit is cleared first so that frames with the bit set and with it clear map to the
    // same table entry.
    const uint8_t code = control & static_cast<uint8_t>(~controlP);
    // RIM/SIM and RD/DISC share a code: the first of the table (RIM, RD) wins.
    for (const auto &[kind, value] : unnumberedCodes) {
        if (value == code)
            return kind;
    }
    return FT_INVALID;
}

FrameType SDLCFrame::decodeSupervisory(uint8_t control)
{
    // Value 3 is not a defined supervisory kind, so it makes the frame INVALID.
    switch ((control >> 2) & 3) {
    case 0:
        return FT_RR;
    case 1:
        return FT_RNR;
    case 2:
        return FT_REJ;
    default:
        return FT_INVALID;
    }
}

const char *SDLCFrame::typeName(int type)
{
    if (type < 0 || type >= static_cast<int>(typeNames.size()))
        return "UNKNOWN";
    return typeNames[static_cast<std::size_t>(type)];
}

void SDLCFrame::parse()
{
    m_length = static_cast<int>(m_bytes.size());
    // The frame starts out INVALID and only becomes typed at the end, so any early return leaves
    // it INVALID while keeping its bytes for the log.
    m_type = FT_INVALID;
    if (m_bytes.size() < minimumLength)
        return;
    const uint8_t control = m_bytes[1];
    m_address = m_bytes[0];
    m_pollFinal = (control & controlP) ? 1 : 0;
    // Unnumbered frames carry no sequence numbers, so these fields are reset to 0 instead of
    // keeping stale values.
    m_nr = 0;
    m_ns = 0;
    m_fcs = static_cast<uint16_t>((m_bytes[m_bytes.size() - 2] << 8) | m_bytes[m_bytes.size() - 1]);
    FrameType type = FT_INVALID;
    if ((control & 0x01) == 0) {
        type = FT_INFO;
        m_ns = (control >> 1) & 7;
        m_nr = control >> 5;
    } else if ((control & 0x03) == 0x03) {
        type = decodeUnnumbered(control);
        // Only UI and FRMR may carry an information field. Any other unnumbered frame longer than
        // address, control and FCS is rejected.
        if (type != FT_UI && type != FT_FRMR && m_bytes.size() > minimumLength)
            type = FT_INVALID;
    } else {
        type = decodeSupervisory(control);
        m_nr = control >> 5;
        // A supervisory frame with extra bytes is rejected.
        if (m_bytes.size() > minimumLength)
            type = FT_INVALID;
    }
    if (type == FT_INVALID)
        return;
    // The FCS is computed over everything except the last two bytes. On a mismatch the address,
    // P/F and sequence numbers stay as decoded, but the type remains INVALID.
    if (calculateFcsRange(m_bytes.begin(), m_bytes.end() - fcsLength) != m_fcs)
        return;
    m_type = type;
}

bool SDLCFrame::getAddress(uint8_t &address) const
{
    if (m_bytes.empty())
        return false;
    address = m_address;
    return true;
}

bool SDLCFrame::isSequenceValid(uint32_t expectedNs, uint32_t expectedNr) const
{
    if (isInformation())
        return m_ns == expectedNs && m_nr == expectedNr;
    if (isSupervisory())
        return m_nr == expectedNr;
    return true;
}

std::size_t SDLCFrame::payloadLength() const
{
    if (!m_fcsIncluded)
        return m_bytes.size();
    return m_bytes.size() < fcsLength ? 0 : m_bytes.size() - fcsLength;
}

uint8_t SDLCFrame::getDestination() const
{
    // A broadcast frame has no destination or source fields, so these accessors return fixed
    // values: 255 for the destination and 0 for the source.
    return m_address == broadcastAddress ? broadcastAddress : byteAt(destinationOffset);
}

uint8_t SDLCFrame::getSource() const
{
    return m_address == broadcastAddress ? 0 : byteAt(sourceOffset);
}

uint8_t SDLCFrame::getCI() const
{
    return byteAt(m_address == broadcastAddress ? broadcastCiOffset : ciOffset);
}

bool SDLCFrame::hasCI() const
{
    return m_bytes.size() > (m_address == broadcastAddress ? broadcastCiOffset : ciOffset);
}

bool SDLCFrame::isForStation() const
{
    // True when the destination byte in the information field repeats the link address.
    return m_bytes.size() > destinationOffset && m_bytes[destinationOffset] == m_address;
}

bool SDLCFrame::getMessageData(ByteSequence &data) const
{
    if (!isInformation())
        return false;
    const std::size_t ci = m_address == broadcastAddress ? broadcastCiOffset : ciOffset;
    const std::size_t end = payloadLength();
    // Fails when nothing sits at the CI offset. When the CI is the last byte before the FCS, the
    // call succeeds with empty data.
    if (end <= ci)
        return false;
    data.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(ci + 1),
                m_bytes.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

std::string SDLCFrame::ciText() const
{
    const std::size_t length = payloadLength();
    if (length == broadcastCiLengthA || length == broadcastCiLengthB)
        return findCiText(broadcastCiTexts, m_bytes[broadcastCiOffset]);
    if (length >= stationCiMinimum)
        return findCiText(stationCiTexts, m_bytes[ciOffset]);
    return "";
}

std::string SDLCFrame::rejectText() const
{
    if (payloadLength() < 2 + rejectMinimum)
        return "";
    // FRMR information field layout: byte 2 is the rejected control byte, byte 3 carries N(S) in
    // bits 1–3, C/R in 0x10 and N(R) in the top three bits, and byte 4 holds the reason bits.
    const uint8_t rejected = m_bytes[2];
    const uint8_t detail = m_bytes[3];
    const uint8_t reasons = m_bytes[4];
    FrameType type = FT_INFO;
    if ((rejected & 0x03) == 0x03)
        type = decodeUnnumbered(rejected);
    else if (rejected & 0x01)
        type = decodeSupervisory(rejected);
    const bool response = (detail & 0x10) != 0;
    // A shared code decodes as RIM or RD, so a command (C/R=0) is renamed to the command form, SIM
    // or DISC.
    if (!response && type == FT_RIM)
        type = FT_SIM;
    if (!response && type == FT_RD)
        type = FT_DISC;
    std::string text = "; Rejected Type=";
    text += typeName(type);
    text += response ? "; C/R=1(R)" : "; C/R=0(C)";
    text += "; N(S)=" + std::to_string((detail >> 1) & 7) + "; N(R)=" + std::to_string(detail >> 5) + "; ";
    if (reasons == 0)
        return text + "Unspecified rejection condition";
    static constexpr std::array<const char *, 4> reasonTexts = {
        "Control field invalid/not implemented", "I-field not permitted", "I-field too long", "N(R) invalid"};
    bool first = true;
    // Each of bits 0–3 adds its text, comma-separated. Example: reasons 0x05 gives "Control field
    // invalid/not implemented, I-field too long". If the value is non-zero but none of these bits
    // is set, the result is "Invalid rejection condition specified".
    for (std::size_t bit = 0; bit < reasonTexts.size(); ++bit) {
        if (!(reasons & (1u << bit)))
            continue;
        text += first ? "" : ", ";
        text += reasonTexts[bit];
        first = false;
    }
    return first ? text + "Invalid rejection condition specified" : text;
}

std::string SDLCFrame::toText(const std::string &prefix) const
{
    std::string text = prefix;
    if (m_type != FT_INVALID) {
        // Address and P/F appear only for valid frames. The address is printed in octal.
        text += "Address=" + toOctal3(m_address) + "; P/F=" + (m_pollFinal ? "1; " : "0; ");
    }
    text += "Type=";
    text += typeName(m_type);
    if (isInformation()) {
        text += "; N(S)=" + std::to_string(m_ns) + "; N(R)=" + std::to_string(m_nr) + ciText();
    } else if (isSupervisory()) {
        text += "; N(R)=" + std::to_string(m_nr);
    } else if (m_type == FT_FRMR) {
        text += rejectText();
    }
    std::string wire(m_bytes.begin(), m_bytes.end());
    // Built frames hold no FCS bytes, so they are appended here so that the logged frame matches
    // what goes on the wire.
    if (!m_fcsIncluded) {
        wire += static_cast<char>(m_fcs >> 8);
        wire += static_cast<char>(m_fcs & 0xFF);
    }
    text += "; Frame=" + toHexString(wire);
    text += "; FCS=" + toHex2(static_cast<uint8_t>(m_fcs >> 8)) + toHex2(static_cast<uint8_t>(m_fcs & 0xFF)) +
            ";";
    return text;
}

void SDLCFrame::clear()
{
    // m_bytes is left in place, so bytes() still returns the old content while isEmpty reports
    // true.
    m_address = 0;
    m_fcs = 0;
    m_fcsIncluded = false;
    m_pollFinal = 0;
    m_length = 0;
    m_nr = 0;
    m_ns = 0;
    m_type = FT_INVALID;
}
