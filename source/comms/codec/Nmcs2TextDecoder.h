#pragma once
#include "comms/codec/ControlField.h"

#include <cstdint>
#include <string>

class ConfigurationManager;
class Nmcs2Decoder;

// Turns one NMCS2 message into the plain-language detail text of the traffic log and the log
// view: the fields of the message named and valued, read the way the device kind of the sender or
// receiver reads them. Every text begins with its own CR LF, so pieces are simply appended; a
// message without a reading gives the empty text.
//
// Built on the stack next to the decoder for one message (the decoder is not owned and must
// outlive it) and dropped with it.
class Nmcs2TextDecoder {
public:
    explicit Nmcs2TextDecoder(const Nmcs2Decoder *decoder);
    virtual ~Nmcs2TextDecoder();

    Nmcs2TextDecoder(const Nmcs2TextDecoder &) = delete;
    Nmcs2TextDecoder &operator=(const Nmcs2TextDecoder &) = delete;

    // A serial (five-byte) message of a device of the given sign type ("UNKNOWN" when none is
    // configured at the address). For an MS3 or MS4 the indicator address and mnemonic are those of
    // its indicator part. aspectNotAsSet is the log entry's flag (false for sent messages).
    std::string describe(const std::string &signType, uint8_t indicatorAddress,
                         const std::string &indicatorMnemonic, bool aspectNotAsSet) const;
    // The same for a message in the IP form; the address texts are compared as exact texts.
    std::string describeIp(const std::string &addressText, const std::string &signType,
                           const std::string &indicatorAddressText, const std::string &indicatorMnemonic,
                           bool aspectNotAsSet) const;

private:
    // How the data bytes of a message are read.
    enum class Kind { Emi, Ems, VmsSet, VmsMultiMessage, VmsCie, Emi94xx };

    struct Reading {
        Kind kind = Kind::Ems;
        bool ip = false;
        // The indicator type with which drive codes are named.
        std::string aspectMnemonic;
        // False gives every aspect the name "UNKNOWN" (a two-part sign of a type the catalogue
        // does not know).
        bool aspectLookup = true;
        // The indicator part of a two-part sign: no lantern mismatch word, and the serial Set text of
        // an intelligent indicator in both forms.
        bool indicatorPart = false;
        bool aspectNotAsSet = false;
    };

    std::string describeMessage(bool ip, bool partIsIndicator, const std::string &signType,
                                const std::string &indicatorMnemonic, bool aspectNotAsSet) const;
    std::string describeByKind(ControlField field, const Reading &reading) const;
    std::string describeUncatalogued(ControlField field, bool ip) const;
    std::string describeSet(const Reading &reading) const;
    std::string describeStatusReply(const Reading &reading) const;
    std::string describeTest(const Reading &reading) const;
    std::string describeTestResult(const Reading &reading) const;
    std::string describeFlasherSynchronisation() const;
    std::string describeLuminance() const;
    std::string describeMultiMessagePart() const;
    std::string describeMultiMessageEnd() const;
    std::string describeIpMultiMessage() const;
    std::string describeDeviceModificationReply() const;

    Kind vmsKind(const std::string &signType) const;
    std::string driveCodeAspectName(const Reading &reading, int driveCode) const;
    std::string sacAspectName(const Reading &reading, int sac) const;

    const Nmcs2Decoder *m_decoder;
};
