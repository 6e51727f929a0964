#pragma once
#include "core/base/ByteSequence.h"

#include <cstdint>
#include <string>

// Frame kinds; the value is also the index of the name table of toText. 4 is a second invalid slot
// that nothing produces.
enum FrameType : int {
    FT_INVALID = 0,
    FT_INFO = 1,
    FT_RR = 2,
    FT_RNR = 3,
    FT_INVALID2 = 4,
    FT_REJ = 5,
    FT_UI = 6,
    FT_RIM = 7,
    FT_SIM = 8,
    FT_DM = 9,
    FT_SABM = 10,
    FT_RD = 11,
    FT_DISC = 12,
    FT_UA = 13,
    FT_SNRM = 14,
    FT_SNRME = 15,
    FT_FRMR = 16,
    FT_XID = 17,
    FT_TEST = 18,
};

// One frame of the synchronous transponder link: address, control, optional information field
// and FCS. Frames built by the tester carry no FCS (the adapter adds it on the wire); frames made
// from received bytes always end with it. A value type without a lock.
//
// Nothing throws: received bytes that fail a check make an INVALID frame that keeps its bytes for
// the log. The accessors of the NMCS2 fields never read past the stored bytes.
class SDLCFrame {
public:
    static constexpr uint8_t broadcastAddress = 255;
    static constexpr uint8_t pollFinalBit = 0x10;
    static constexpr std::size_t reserved = 68;
    static constexpr std::size_t fcsLength = 2;
    // The shortest received frame: address, control and the FCS.
    static constexpr std::size_t minimumLength = 4;
    // Offsets of the NMCS2 fields in the stored bytes.
    static constexpr std::size_t broadcastCiOffset = 2;
    static constexpr std::size_t destinationOffset = 2;
    static constexpr std::size_t sourceOffset = 3;
    static constexpr std::size_t ciOffset = 6;

    SDLCFrame();
    SDLCFrame(uint8_t address, uint8_t pollFinal, FrameType type, uint32_t nr, uint32_t ns);
    SDLCFrame(uint8_t address, uint8_t pollFinal, FrameType type, uint32_t nr, uint32_t ns,
              const ByteSequence &information);
    SDLCFrame(const ByteSequence &received, bool fcsPresent);
    SDLCFrame(const SDLCFrame &) = default;
    SDLCFrame &operator=(const SDLCFrame &) = default;
    virtual ~SDLCFrame() = default;

    static uint8_t encodeControl(FrameType type, uint32_t ns, uint32_t nr, uint8_t pollFinal);
    static FrameType decodeUnnumbered(uint8_t control);
    static FrameType decodeSupervisory(uint8_t control);
    // The name of a type; "UNKNOWN" outside the table.
    static const char *typeName(int type);

    FrameType getType() const { return m_type; }
    bool isInvalid() const { return m_type == FT_INVALID; }
    bool isInformation() const { return m_type == FT_INFO; }
    bool isSupervisory() const { return m_type >= FT_RR && m_type <= FT_REJ; }
    bool isUnnumbered() const { return m_type >= FT_RIM && m_type <= FT_TEST; }
    bool isEmpty() const { return m_length == 0; }
    bool getAddress(uint8_t &address) const;
    ByteSequence getBytes() const { return m_bytes; }
    const ByteSequence &bytes() const { return m_bytes; }
    uint8_t getPollFinal() const { return m_pollFinal; }
    uint32_t getNr() const { return m_nr; }
    uint32_t getNs() const { return m_ns; }
    uint16_t getFcs() const { return m_fcs; }
    bool isFcsIncluded() const { return m_fcsIncluded; }
    int getLength() const { return m_length; }

    bool isSequenceValid(uint32_t expectedNs, uint32_t expectedNr) const;

    // NMCS2 fields of the information field; 0 (false for isForStation) when the frame is too
    // short to hold the byte.
    uint8_t getDestination() const;
    uint8_t getSource() const;
    uint8_t getCI() const;
    bool isForStation() const;
    // The frame holds the byte getCI reads (FCS bytes counted, as they are stored).
    bool hasCI() const;
    bool getMessageData(ByteSequence &data) const;

    std::string toText(const std::string &prefix) const;
    void clear();

private:
    void build(uint8_t address, uint8_t pollFinal, FrameType type, uint32_t nr, uint32_t ns);
    void parse();
    // Stored bytes without the FCS.
    std::size_t payloadLength() const;
    uint8_t byteAt(std::size_t index) const { return index < m_bytes.size() ? m_bytes[index] : 0; }
    std::string ciText() const;
    std::string rejectText() const;

    uint8_t m_address = 0;
    ByteSequence m_bytes;
    uint16_t m_fcs = 0;
    bool m_fcsIncluded = false;
    uint8_t m_pollFinal = 0;
    int m_length = 0;
    uint32_t m_nr = 0;
    uint32_t m_ns = 0;
    FrameType m_type = FT_INVALID;
};
