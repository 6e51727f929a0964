#pragma once
#include <cstdint>
#include <string>

#include "comms/codec/Nmcs2Decoder.h"

// Reads one NMCS2 message in the serial five-byte form (address, control, data 1, data 2, check)
// or in the IP form (control, data 1, data 2, and for some messages further bytes), and decides
// whether a received message answers a request.
//
// Built on the stack around a packet that must outlive it.
class Rs485Decoder : public Nmcs2Decoder {
public:
    static constexpr int serialFrameLength = 5;
    static constexpr int minimumIpLength = 3;

    Rs485Decoder(const DataPacket *packet, bool ipMode, const std::string &sourceAddress = std::string());
    ~Rs485Decoder() override;

    uint8_t getAddress() const override;
    ControlField getControlField(bool check) const override;
    uint8_t getControlByte() const override;
    uint8_t getDataByte1() const override;
    uint8_t getDataByte2() const override;
    std::string getPayload() const override;
    uint8_t getChecksum() const override;
    bool isValid() const override;
    bool hasValidLength() const override;
    bool isRequest() const override;
    bool isReply() const override;
    bool isBroadcast() const override;

    // Whether the reply answers the request: same length (except the all-results Test Result of
    // an intelligent indicator over IP), same address on the serial line, and the reply code and
    // data that the request's control field calls for.
    static bool isReplyTo(const DataPacket &request, const DataPacket &reply, bool ipMode);
};
