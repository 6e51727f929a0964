#include "core/base/DataPacket.h"

#include <cstdio>
#include <cstring>

DataPacket::DataPacket() { std::memset(m_buffer, 0, sizeof m_buffer); }

DataPacket::DataPacket(const DataPacket &other) : DataPacket() { *this = other; }

DataPacket::DataPacket(const uint8_t *bytes, int count) : DataPacket() { appendBytes(bytes, count); }

DataPacket &DataPacket::operator=(const DataPacket &other)
{
    if (this == &other)
        return *this;
    const int oldLength = m_length;
    m_length = other.m_length;
    std::memcpy(m_buffer, other.m_buffer, static_cast<size_t>(m_length) + 1);
    // Keep every byte after the length at zero.
    if (oldLength > m_length)
        std::memset(m_buffer + m_length + 1, 0, static_cast<size_t>(oldLength - m_length));
    return *this;
}

bool DataPacket::pushBack(uint8_t byte)
{
    if (m_length >= capacity)
        return false;
    m_buffer[m_length++] = byte;
    m_buffer[m_length] = 0;
    return true;
}

DataPacket &DataPacket::appendBytes(const uint8_t *bytes, int count)
{
    if (!bytes || count <= 0 || !fits(count))
        return *this;
    std::memcpy(m_buffer + m_length, bytes, static_cast<size_t>(count));
    m_length += count;
    m_buffer[m_length] = 0;
    return *this;
}

void DataPacket::clear()
{
    std::memset(m_buffer, 0, static_cast<size_t>(m_length) + 1);
    m_length = 0;
}

uint8_t DataPacket::at(int index) const
{
    if (index < 0 || index >= m_length)
        return 0;
    return m_buffer[index];
}

uint8_t &DataPacket::at(int index)
{
    if (index < 0 || index >= m_length) {
        m_scratch = 0;
        return m_scratch;
    }
    return m_buffer[index];
}

std::string DataPacket::toHexText() const
{
    std::string text;
    text.reserve(static_cast<size_t>(m_length) * 3);
    char hex[4];
    for (int i = 0; i < m_length; ++i) {
        std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", m_buffer[i]);
        text += hex;
    }
    return text;
}
