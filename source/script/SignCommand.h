#pragma once
#include "script/ExpressionNode.h"

#include <cstdint>
#include <functional>
#include <string>

class Processor;

// What SETASPECT, TESTASPECT and MESSAGE share: the device (an address expression on the serial
// link, the address literal over IP) and the aspect or text literal, passed on unexpanded.
struct SignCommand {
    ExpressionPtr address;
    std::string ipAddress;
    std::string literal;

    // Calls the serial operation with the address or the IP one with the expanded address text.
    void run(Processor &processor, const std::function<void(uint8_t)> &serial,
             const std::function<void(const std::string &)> &ip) const;
    // "name address, literal" (serial) or "name text, literal" (IP); throws as the operands do.
    std::string describe(Processor &processor, const char *name) const;
};
