#pragma once
#include <cstdint>

#include "comms/codec/Nmcs2Encoder.h"

// Writes the framed bytes into the output packet. Each framing operation clears the packet first;
// bytes that do not fit the packet are cut.
class Rs485Encoder : public Nmcs2Encoder {
public:
    explicit Rs485Encoder(DataPacket *output);
    ~Rs485Encoder() override;

protected:
    void writeFrame(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) override;
    void writeBytes(const uint8_t *bytes, int count) override;
    void writeIpMessage(uint8_t b0, uint8_t b1, uint8_t b2) override;
    void writeCodeAndBytes(uint8_t code, const uint8_t *bytes, int count) override;
};
