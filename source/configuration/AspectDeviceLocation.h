#pragma once
#include <cstdint>
#include <string>

class DynamicSign;

// Where a live device stands in the site model (LCC, transponder, RS485 address or IP name), so that
// a dialog that needs the device again after it was loaded finds it afresh instead of keeping a
// pointer that a configuration load or a site reset may have freed meanwhile.
class AspectDeviceLocation {
public:
    // Nowhere: find() gives null.
    AspectDeviceLocation() = default;

    // The place where the site model holds this device now; nowhere when it holds it nowhere (or
    // for null). Called on the GUI thread, which alone replaces devices.
    static AspectDeviceLocation of(const DynamicSign *device);

    // The live device registered at that place now, or null when there is none any more.
    DynamicSign *find() const;

    bool isKnown() const { return m_known; }

private:
    bool m_known = false;
    int m_lcc = 0;
    uint8_t m_transponder = 0;
    bool m_byName = false;
    uint8_t m_address = 0;
    std::string m_name;
};
