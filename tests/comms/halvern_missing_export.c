/* A stand-in for the Halvern library that exports the wrapping function only. Its wrapping function
   returns the first payload byte as the result code; with code 0 it claims a frame one byte longer
   than the capacity it was given, as a faulty library might. */
#include <stdint.h>

int32_t fakeConvertToIpMsg(uint8_t header1, uint8_t header2, const uint8_t *payload, uint32_t payloadLength,
                           uint8_t *output, uint32_t *outputLength, uint8_t digestFlag) __asm__("_convertToIpMsg");

int32_t fakeConvertToIpMsg(uint8_t header1, uint8_t header2, const uint8_t *payload, uint32_t payloadLength,
                           uint8_t *output, uint32_t *outputLength, uint8_t digestFlag)
{
    (void)header1;
    (void)header2;
    (void)output;
    (void)digestFlag;
    if (payloadLength == 0)
        return 2;
    if (payload[0] == 0)
        *outputLength += 1;
    return payload[0];
}
