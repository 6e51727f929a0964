#pragma once
#include <cstdint>
#include <string>

// The one container in which a message travels through the system: a fixed buffer of at most
// 1023 data bytes, always followed by a zero byte. It never allocates.
//
// Every byte at or after the length reads 0: reading past the stored length never yields what an
// earlier, longer content left behind, and no index can reach outside the buffer.
class DataPacket {
public:
    static constexpr int capacity = 1023;
    static constexpr int bufferSize = capacity + 1;

    DataPacket();
    DataPacket(const DataPacket &other);
    DataPacket(const uint8_t *bytes, int count);
    virtual ~DataPacket() = default;
    DataPacket &operator=(const DataPacket &other);

    // A byte pushed into a full packet is refused (returns false).
    bool pushBack(uint8_t byte);
    bool append(uint8_t byte) { return pushBack(byte); }
    // A bulk append that does not fit is refused whole: nothing is appended and the packet is
    // unchanged; test fits() or the length to tell.
    DataPacket &appendBytes(const uint8_t *bytes, int count);
    bool fits(int count) const { return count >= 0 && count <= capacity - m_length; }
    void clear();

    int getLength() const { return m_length; }
    const uint8_t *getData() const { return m_buffer; }
    // Writable view of the data bytes 0 .. length-1 (for in-place changes of existing bytes).
    uint8_t *getData() { return m_buffer; }

    // Bytes at or after the length read 0; a write through a reference at or after the length
    // is discarded.
    uint8_t at(int index) const;
    uint8_t &at(int index);
    uint8_t operator[](int index) const { return at(index); }
    uint8_t &operator[](int index) { return at(index); }

    std::string toHexText() const;

private:
    int m_length = 0;
    uint8_t m_buffer[bufferSize];
    uint8_t m_scratch = 0;
};
