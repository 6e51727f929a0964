#pragma once
#include <cstdint>
#include <vector>

// A buffer of up to 20,000 site data words, in which a word that holds no value reads -1. The
// length counts the words held from the start for a buffer filled by push and append, and the
// distinct indexes set for one filled by setAt.
//
// Storage grows with the highest index written, so an empty buffer costs nothing beyond the object;
// reads and writes outside 0..capacity-1 never reach memory.
class SiteData {
public:
    static constexpr int32_t capacity = 20000;
    static constexpr int32_t noValue = -1;

    SiteData() = default;
    SiteData(const SiteData &other);
    virtual ~SiteData();
    SiteData &operator=(const SiteData &other);

    // Length 0 and every word -1.
    void clear();
    // Adds the value at index length; a buffer filled this way holds at most capacity - 1 words.
    void push(int32_t value);
    // Copies the other's words behind this buffer's, as many as fit.
    void append(const SiteData &other);
    // Stores the value at the index; the length counts the index when it held no value before.
    void setAt(int32_t index, int32_t value);
    // The word at the index; -1 for an index outside the buffer.
    int32_t at(int32_t index) const;
    int32_t length() const { return m_length; }

private:
    void store(int32_t index, int32_t value);

    std::vector<int32_t> m_words;
    int32_t m_length = 0;
};
