#pragma once
#include "core/base/DataPacket.h"
#include "platform/DynamicLibrary.h"

#include <cstdint>
#include <string>

// Binds the program to the Halvern library at run time: wraps a plain NMCS2 message into the IP
// frame and unwraps a received frame. Every object loads the library from the program's folder
// when it is made and gives it back when it is destroyed; when the library or one of its
// functions is missing, the conversions concerned fail and nothing else is affected.
//
// Not locked: each object is used by one thread.
class IpMsgConverter {
public:
    // The library's functions, C calling convention (the caller removes the arguments).
    using ConvertToIpMsgFunction = int32_t (*)(uint8_t header1, uint8_t header2, const uint8_t *payload,
                                               uint32_t payloadLength, uint8_t *output,
                                               uint32_t *outputLength, uint8_t digestFlag);
    using ConvertToPlainMsgFunction = int32_t (*)(const uint8_t *frame, uint32_t frameLength,
                                                  uint8_t *header1, uint8_t *header2, uint8_t *output,
                                                  uint32_t *outputLength, uint8_t digestFlag);

    static constexpr const char *libraryFileName = "libhalvern.so";
    static constexpr const char *convertToIpMsgName = "_convertToIpMsg";
    static constexpr const char *convertToPlainMsgName = "_convertToPlainMsg";

    // Header bytes with which every caller wraps.
    static constexpr uint8_t defaultHeader1 = 0x80;
    static constexpr uint8_t defaultHeader2 = 0x02;

    // Bytes the frame adds to the plain message (length field, two header bytes, digest, trailer).
    static constexpr int frameOverhead = 26;
    // A frame travels in a DataPacket, so the packet's capacity bounds the frame, and with it the
    // longest plain message that can be wrapped. A longer message fails to wrap (result 1) rather
    // than being cut.
    static constexpr int maxFrameLength = DataPacket::capacity;
    static constexpr int maxMessageLength = maxFrameLength - frameOverhead;

    IpMsgConverter();
    ~IpMsgConverter();
    IpMsgConverter(const IpMsgConverter &) = delete;
    IpMsgConverter &operator=(const IpMsgConverter &) = delete;

    void load();
    void unload();

    // True when `ipMessage` holds the frame; otherwise it is left empty.
    bool wrapMessage(uint8_t header1, uint8_t header2, const DataPacket &plainMessage, DataPacket &ipMessage,
                     bool digest);
    // True when `plainMessage` holds the payload; otherwise it is left empty.
    bool unwrapMessage(const DataPacket &ipMessage, DataPacket &plainMessage, uint8_t &header1,
                       uint8_t &header2, bool digest);

    bool isLoaded() const { return m_library.isOpen(); }
    // Empty until a load or a conversion fails; kept, not shown.
    const std::string &getErrorText() const { return m_errorText; }

private:
    bool finish(int32_t result, uint32_t producedLength, const uint8_t *buffer, DataPacket &output,
                bool unwrapping);

    platform::DynamicLibrary m_library;
    ConvertToIpMsgFunction m_convertToIpMsg = nullptr;
    ConvertToPlainMsgFunction m_convertToPlainMsg = nullptr;
    std::string m_errorText;
};
