#pragma once
#include "script/Statement.h"

#include <cstdint>
#include <string>
#include <vector>

// BYTESEQ: up to 63 bytes sent exactly as given, on the serial line or to an IP station.
class ByteSeqStatement : public Statement {
public:
    static constexpr std::size_t MaximumBytes = 63;

    ByteSeqStatement(std::vector<ExpressionPtr> bytes, bool ip, std::string ipAddress, bool awaitReply,
                     bool udp)
        : m_bytes(std::move(bytes)), m_ip(ip), m_ipAddress(std::move(ipAddress)), m_awaitReply(awaitReply),
          m_udp(udp)
    {
    }
    void execute(Processor &processor) override;
    std::string describe(Processor &) override { return {}; }

private:
    std::vector<ExpressionPtr> m_bytes;
    bool m_ip;
    std::string m_ipAddress;
    bool m_awaitReply;
    bool m_udp;
};
