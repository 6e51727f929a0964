#include "core/settings/Validation.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// The text checks read typed values and files: any text must give a clean answer, and the
// out-parameters must keep their documented values on failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    uint32_t address = 0x12345678;
    uint16_t port = 0x4321;
    if (parseIpAddressAndPort(text, address, port)) {
        // An accepted text names the same address and port when written out again.
        char again[32];
        std::snprintf(again, sizeof again, "%u.%u.%u.%u:%u", address >> 24, (address >> 16) & 0xFF,
                      (address >> 8) & 0xFF, address & 0xFF, port);
        uint32_t address2 = 0;
        uint16_t port2 = 0;
        if (!parseIpAddressAndPort(again, address2, port2) || address2 != address || port2 != port)
            std::abort();
    } else if (address != 0x12345678 || port != 0x4321) {
        std::abort();
    }

    uint8_t cobs = 1, lcc = 1, transponder = 1, device = 1;
    if (!parseElectronicAddress(text, cobs, lcc, transponder, device) &&
        (cobs | lcc | transponder | device) != 0)
        std::abort();

    (void)isValidGeographicAddress(text);

    int value = -1;
    if (!parseDecimalInRange(text, value, 0, 1000) && value != 0 && (value < 0 || value <= 1000))
        std::abort();
    (void)isHexInRange(text, 0, 0xFFFF);
    int mode = -1;
    (void)parseCieMode(text, mode);
    (void)isValidEmiMnemonic(text, 2);
    return 0;
}
