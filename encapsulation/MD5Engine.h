#pragma once
#include "DigestEngine.h"

#include <cstdint>
#include <vector>

// MD5 exactly as RFC 1321 defines it; the digest bytes are in the standard's output order.
// Not locked: every user owns its engine.
class MD5Engine : public DigestEngine {
public:
    static constexpr uint32_t digestSize = 16;

    MD5Engine();
    ~MD5Engine() override;
    MD5Engine(const MD5Engine &) = delete;
    MD5Engine &operator=(const MD5Engine &) = delete;

    uint32_t digestLength() const override { return digestSize; }
    void reset() override;
    const std::vector<uint8_t> &digest() override;
    void update(const uint8_t *data, uint32_t length) override;

private:
    void clear();
    // Runs the compression function over `blocks` consecutive 64-byte blocks.
    void transform(const uint8_t *data, uint64_t blocks);

    uint32_t m_state[4];
    // Bits fed so far, low word first (counts modulo 2^64).
    uint32_t m_count[2];
    uint8_t m_buffer[64];
    std::vector<uint8_t> m_digest;
};

// The MD5 digest of `length` bytes of `data`, written to the 16 bytes at `out`.
void computeMd5Digest(const uint8_t *data, uint32_t length, uint8_t *out);
