#pragma once
#include "DeviceFixture.h"

#include "core/catalogue/SignFamily.h"
#include "devices/DynamicMS3Int.h"
#include "devices/DynamicMS3Normal.h"
#include "devices/DynamicMS4Int.h"
#include "devices/DynamicMS4Normal.h"

#include <memory>
#include <string>

// A two-part kind with its configured description, statistics and a catalogued type.
template <class DeviceT, class StaticT, class StatisticsT, int Family, bool Integrated> struct TwoPartKind {
    using Device = DeviceT;
    using Static = StaticT;
    using Statistics = StatisticsT;
    static constexpr int family = Family;
    static constexpr const char *mnemonic = Family == sfMS3 ? "MS3_2x16" : "MS4_2";
    static constexpr const char *emiMnemonic = Integrated ? "EMI94xx" : "EMI442";
    static constexpr const char *name =
        Family == sfMS3 ? (Integrated ? "MS3Int" : "MS3Normal") : (Integrated ? "MS4Int" : "MS4Normal");
};
// Names the typed tests by their kind.
struct TwoPartKindName {
    template <class Kind> static std::string GetName(int) { return Kind::name; }
};
using MS3NormalKind = TwoPartKind<DynamicMS3Normal, StaticMS3Normal, MS3Statistics, sfMS3, false>;
using MS4NormalKind = TwoPartKind<DynamicMS4Normal, StaticMS4Normal, MS4Statistics, sfMS4, false>;
using MS3IntKind = TwoPartKind<DynamicMS3Int, StaticMS3Int, MS3Statistics, sfMS3, true>;
using MS4IntKind = TwoPartKind<DynamicMS4Int, StaticMS4Int, MS4Statistics, sfMS4, true>;

// One sign of the kind registered as the configuration file reader registers it: the EMS part at
// EMS, the EMI part at EMI (serial), or under IP_NAME and EMI_NAME (IP).
template <class Kind> class TwoPartSignFixture : public DeviceFixture {
protected:
    using Device = typename Kind::Device;
    using Static = typename Kind::Static;
    using Statistics = typename Kind::Statistics;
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
        m_transponder->addStaticSign(configured.get());
        m_transponder->addStaticSignAt(configured.get(), EMI);
        m_statics.push_back(std::move(configured));
        m_sign = std::make_unique<Device>(m_transponder.get(), EMS);
        m_transponder->addDynamicSign(m_sign.get());
        m_transponder->addDynamicSignAt(m_sign.get(), EMI);
        return *m_sign;
    }
    Device &makeIp(const std::string &mnemonic = Kind::mnemonic)
    {
        m_transponder->clear();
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
        return Statistics::getInstance()->getCount(address, counter);
    }
    static uint64_t countByName(const std::string &name, int counter)
    {
        return Statistics::getInstance()->getCountByName(name, counter);
    }

    std::unique_ptr<Device> m_sign;
};

// The same with the sign made serially before each test.
template <class Kind> class SerialTwoPartSignFixture : public TwoPartSignFixture<Kind> {
protected:
    void SetUp() override
    {
        TwoPartSignFixture<Kind>::SetUp();
        this->makeSerial();
    }
    typename Kind::Device &sign() { return *this->m_sign; }
};
