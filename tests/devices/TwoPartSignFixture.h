/*
 * Builds one two-part sign of a chosen kind and registers it with the transponder the way the
 * configuration reader does, either by serial address or by IP name. Each Kind supplies the
 * device, description and statistics types, a family number and two mnemonics. makeSerial and
 * makeIp first clear the transponder, then register a new description under both parts' keys, then
 * register a new device the same way. The remaining helpers feed that device IP messages and read
 * its counters.
 */
#pragma once
#include "DeviceFixture.h"

#include "devices/DynamicMS3Int.h"
#include "devices/DynamicMS3Normal.h"
#include "devices/DynamicMS4Int.h"
#include "devices/DynamicMS4Normal.h"

#include <memory>
#include <string>

// The four two-part kinds, each with its configured description, statistics and a catalogued type.
struct MS3NormalKind {
    using Device = DynamicMS3Normal;
    using Static = StaticMS3Normal;
    using Statistics = MS3Statistics;
    // Passed to the configured description's constructor; both MS3 kinds use 2 and both MS4 kinds
    // use 3.
    static constexpr int family = 2;
    static constexpr const char *mnemonic = "MS3_2x16";
    static constexpr const char *emiMnemonic = "EMI442";
};
struct MS4NormalKind {
    using Device = DynamicMS4Normal;
    using Static = StaticMS4Normal;
    using Statistics = MS4Statistics;
    static constexpr int family = 3;
    static constexpr const char *mnemonic = "MS4_2";
    static constexpr const char *emiMnemonic = "EMI442";
};
// Differs from MS3NormalKind only in the device and description types and the EMI mnemonic.
struct MS3IntKind {
    using Device = DynamicMS3Int;
    using Static = StaticMS3Int;
    using Statistics = MS3Statistics;
    static constexpr int family = 2;
    static constexpr const char *mnemonic = "MS3_2x16";
    static constexpr const char *emiMnemonic = "EMI94xx";
};
struct MS4IntKind {
    using Device = DynamicMS4Int;
    using Static = StaticMS4Int;
    using Statistics = MS4Statistics;
    static constexpr int family = 3;
    static constexpr const char *mnemonic = "MS4_2";
    static constexpr const char *emiMnemonic = "EMI94xx";
};

// One sign of the kind registered as the configuration file reader registers it: the EMS part at
// EMS, the EMI part at EMI (serial), or under IP_NAME and EMI_NAME (IP).
template <class Kind> class TwoPartSignFixture : public DeviceFixture {
protected:
    using Device = typename Kind::Device;
    using Static = typename Kind::Static;
    using Statistics = typename Kind::Statistics;
    // Serial addresses of the two parts; makeSerial registers both the description and the device
    // at each of them.
    static constexpr uint8_t EMS = 10;
    static constexpr uint8_t EMI = 11;
    static constexpr const char *EMI_NAME = "10.0.0.6:4001";

    void TearDown() override
    {
        m_transponder->clear();
        DeviceFixture::TearDown();
    }

    Device &makeSerial(const std::string &mnemonic = Kind::mnemonic,
                       const std::string &emiMnemonic = Kind::emiMnemonic)
    {
        // A sign made before is forgotten by the transponder before it goes.
        m_transponder->clear();
        auto configured =
            std::make_unique<Static>(m_transponder.get(), EMS, "M1/1234A", Kind::family, mnemonic, "SN");
        configured->setEmiMnemonic(emiMnemonic);
        configured->setEmiAddress(EMI);
        // The description is registered at the EMS address and again at the EMI address, so either
        // part's address finds it.
        m_transponder->addStaticSign(configured.get());
        m_transponder->addStaticSignAt(configured.get(), EMI);
        // Ownership moves to m_statics, so the pointer just registered stays valid after this
        // function returns.
        m_statics.push_back(std::move(configured));
        // Replacing m_sign destroys any earlier device, whose registrations the clear() above has
        // already removed.
        m_sign = std::make_unique<Device>(m_transponder.get(), EMS);
        m_transponder->addDynamicSign(m_sign.get());
        m_transponder->addDynamicSignAt(m_sign.get(), EMI);
        return *m_sign;
    }
    Device &makeIp(const std::string &mnemonic = Kind::mnemonic)
    {
        m_transponder->clear();
        // An IP description has no EMS address: the EMS part is known as IP_NAME and the EMI part
        // as EMI_NAME.
        auto configured =
            std::make_unique<Static>(m_transponder.get(), "M1/1234A", Kind::family, mnemonic, "SN", IP_NAME);
        configured->setEmiMnemonic(Kind::emiMnemonic);
        configured->setEmiName(EMI_NAME);
        m_transponder->addStaticSignByName(configured.get());
        m_transponder->addStaticSignByEmiName(configured.get(), EMI_NAME);
        m_statics.push_back(std::move(configured));
        m_sign = std::make_unique<Device>(m_transponder.get(), IP_NAME, true);
        m_transponder->addDynamicSignByName(m_sign.get());
        m_transponder->addDynamicSignByEmiName(m_sign.get(), EMI_NAME);
        return *m_sign;
    }

    // An IP message from or to the EMI part's name.
    void fromEmi(const DataPacket &packet)
    {
        m_sign->processIpMessage(EMI_NAME, &packet, ltIP, DateTimestamp());
    }
    static uint64_t count(uint8_t address, int counter)
    {
        // Serial signs count under the EMS address; IP signs count under IP_NAME and are read with
        // countByName.
        return Statistics::getInstance()->getCount(address, counter);
    }
    static uint64_t countByName(const std::string &name, int counter)
    {
        return Statistics::getInstance()->getCountByName(name, counter);
    }

    std::unique_ptr<Device> m_sign;
};
