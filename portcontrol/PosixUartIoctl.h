#pragma once
#include "UartIoctl.h"

// TIOCGSERIAL / TIOCSSERIAL on the device node (changing the FIFO size needs root).
class PosixUartIoctl : public UartIoctl {
public:
    int setTransmitFifoSize(const std::string &device, int bytes) override;
};
