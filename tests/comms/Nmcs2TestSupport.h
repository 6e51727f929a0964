#pragma once
#include <cstdint>
#include <fstream>
#include <vector>

#include "core/base/DataPacket.h"
#include "core/catalogue/ConfigurationManager.h"
#include "support/TempProgramFolder.h"

// A small sign-type catalogue for the NMCS2 decoder tests: an indicator type with red lanterns
// (EMI442), one without (EMI443), an intelligent indicator (EMI94xx) and three aspect/lantern
// combinations, so SACs 1 to 3 are valid.
class Nmcs2TestCatalogue {
public:
    static constexpr int combinationCount = 3;

    Nmcs2TestCatalogue()
    {
        const auto file = m_folder.path() / "quarnel.csv";
        std::ofstream out(file, std::ios::binary);
        out << "; decoder test catalogue\r\n"
               "MatrixIndicator, EMI442, 1, yes, yes, no, no\r\n"
               "MatrixIndicator, EMI443, 2, yes, no, no, no\r\n"
               "IntelligentIndicator, EMI94xx, 3, yes, yes, 10\r\n"
               "AspectLanCombination, BLANK, 1, Blank, no, no\r\n"
               "AspectLanCombination, STOP, 2, Stop, no, yes\r\n"
               "AspectLanCombination, ARROW, 3, Arrow, yes, no\r\n";
        out.close();
        ConfigurationManager::destroyInstance();
        m_loaded = ConfigurationManager::getInstance()->load(file.string());
    }
    ~Nmcs2TestCatalogue() { ConfigurationManager::destroyInstance(); }

    bool loaded() const { return m_loaded; }

private:
    TempProgramFolder m_folder;
    bool m_loaded = false;
};

using Bytes = std::vector<uint8_t>;

inline DataPacket packetOf(const Bytes &bytes)
{
    DataPacket packet;
    for (uint8_t byte : bytes)
        packet.pushBack(byte);
    return packet;
}

inline Bytes bytesOf(const DataPacket &packet)
{
    return Bytes(packet.getData(), packet.getData() + packet.getLength());
}

// A serial frame with its check byte.
inline Bytes frame(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2)
{
    return {address, control, data1, data2, static_cast<uint8_t>(address ^ control ^ data1 ^ data2)};
}
