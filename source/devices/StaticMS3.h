#pragma once
#include "devices/StaticTwoPartSign.h"

// The configured description of an MS3 sign; StaticMS3Normal and StaticMS3Int fix its kind.
class StaticMS3 : public StaticTwoPartSign {
public:
    StaticMS3(SignHost *transponder, uint8_t address, const std::string &geographicAddress, int signFamily,
              const std::string &mnemonic, const std::string &serialNumber);
    StaticMS3(SignHost *transponder, const std::string &geographicAddress, int signFamily,
              const std::string &mnemonic, const std::string &serialNumber, const std::string &name);

    SignKind getSignKind() const override { return SignKind::MS3; }

    // The message-sign type whose catalogue record governs the text sent to the EMS part of a sign of
    // that type (exact comparison).
    static std::string emsMnemonicOf(const std::string &mnemonic);
};
