#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class COBS;
class LCC;

// The LCCs of one site by number and in loading order, with the COBS address of its electronic
// addresses. The site database holds the current one; a site load fills a registry of its own and
// the database swaps it in whole when the load succeeds. Not synchronised: the owner locks.
class SiteRegistry {
public:
    // LCC numbers 0 to 7 have a slot (every number an electronic address can name).
    static constexpr int lccSlots = 8;

    static bool hasSlot(int number) { return number >= 0 && number < lccSlots; }

    std::shared_ptr<LCC> getLCC(int number) const;
    // Builds an LCC of that number for the site, replacing one there; false for a number without a
    // slot. Returns the replaced LCC, for the caller to let go of outside its lock.
    bool addLCC(COBS *site, int number, std::shared_ptr<LCC> &replaced);
    // Registers an LCC built beforehand under its number, the same way.
    bool addLCC(std::shared_ptr<LCC> lcc, std::shared_ptr<LCC> &replaced);
    // Unlinks the LCC of that number; returns it (null when there was none).
    std::shared_ptr<LCC> removeLCC(int number);
    int getLCCCount() const { return static_cast<int>(m_order.size()); }
    // Numbers 1 to the count; null outside.
    std::shared_ptr<LCC> getLCCByOrder(int registrationNumber) const;
    // Unlinks every LCC; they are handed back to be let go of outside the owner's lock.
    std::vector<std::shared_ptr<LCC>> takeAll();

    uint8_t getAddress() const { return m_address; }
    void setAddress(uint8_t address) { m_address = address; }

private:
    // Loading order; an LCC's registration number is its position + 1.
    std::vector<std::shared_ptr<LCC>> m_order;
    std::array<std::shared_ptr<LCC>, lccSlots> m_lccs;
    uint8_t m_address = 0;
};
