#pragma once
#include <cstdint>
#include <vector>

// A message digest fed in pieces: reset, update as often as needed, then digest. The frame
// conversion only needs MD5, but keeps the digest behind this base so the choice stays in one place.
class DigestEngine {
public:
    virtual ~DigestEngine() = default;
    // Number of bytes in a finished digest.
    virtual uint32_t digestLength() const = 0;
    // Forgets everything fed so far and starts a new digest.
    virtual void reset() = 0;
    // Finishes the digest over everything fed since the last start and starts the next one. The
    // reference stays valid until the next digest() or the end of the engine.
    virtual const std::vector<uint8_t> &digest() = 0;
    virtual void update(const uint8_t *data, uint32_t length) = 0;
};
