#pragma once
#include <cstdint>
#include <string>

class StaticSign;

// What a device asks of the transponder it stands behind: the transponder's address and the
// configured descriptions registered there. The site model's transponder implements it, so the
// devices know nothing else of the site model.
class SignHost {
public:
    virtual uint8_t getAddress() const = 0;
    virtual StaticSign *getStaticSign(uint8_t address) const = 0;
    virtual StaticSign *getStaticSignByName(const std::string &name) const = 0;

protected:
    ~SignHost() = default;
};
