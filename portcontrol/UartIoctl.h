#pragma once
#include <string>

// The serial ioctls that change a UART's settings, behind an interface so that tests stand in for
// the kernel.
class UartIoctl {
public:
    virtual ~UartIoctl() = default;

    // Sets the transmit FIFO size of the port at `device`; 0, or the errno of the failure.
    virtual int setTransmitFifoSize(const std::string &device, int bytes) = 0;
};
