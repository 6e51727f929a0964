#pragma once
#include "portcontrol/UartIoctl.h"

#include <string>
#include <vector>

// Stands in for the serial ioctls: records each transmit FIFO size asked for and answers with
// `result` (0, or the errno the kernel would give).
class RecordingUartIoctl : public UartIoctl {
public:
    struct Call {
        std::string device;
        int bytes;
        bool operator==(const Call &) const = default;
    };

    int setTransmitFifoSize(const std::string &device, int bytes) override
    {
        calls.push_back({device, bytes});
        return result;
    }

    int result = 0;
    std::vector<Call> calls;
};
