#pragma once
// The set-up that every site model test shares: a temporary program folder (default settings), a
// recording notification sink and status window, and the singletons destroyed afterwards. Also
// stand-ins for the two-part signs (MS3, MS4) and the EMI94xx, which implement the site model's
// kind interfaces the way the device kinds will.
#include "core/base/DataPacket.h"
#include "configuration/COBS.h"
#include "devices/KindedDynamicSign.h"
#include "devices/KindedStaticSign.h"
#include "configuration/Transponder.h"
#include "devices/TwoPartDynamicSign.h"
#include "devices/TwoPartStaticSign.h"
#include "core/settings/Configuration.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/threads/Lock.h"
#include "core/catalogue/SignFamily.h"
#include "core/settings/Signaller.h"
#include "devices/StaticSign.h"
#include "statistics/TPRStatistics.h"
#include "support/RecordingDynamicSign.h"
#include "support/RecordingSink.h"
#include "support/RecordingStatusView.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>

class SiteTest : public ::testing::Test {
protected:
    SiteTest()
    {
        Signaller::setSink(m_sink);
        m_view = RecordingStatusView::install();
    }
    ~SiteTest() override
    {
        COBS::destroyInstance();
        RecordingStatusView::uninstall();
        Signaller::setSink(nullptr);
        TPRStatistics::destroyInstance();
        ConfigurationManager::destroyInstance();
        Configuration::destroyInstance();
    }

    // A five-byte serial frame with a correct check byte.
    static DataPacket serialFrame(uint8_t address, uint8_t code, uint8_t data1, uint8_t data2)
    {
        uint8_t bytes[5] = {address, code, data1, data2, 0};
        bytes[4] = static_cast<uint8_t>(bytes[0] ^ bytes[1] ^ bytes[2] ^ bytes[3]);
        DataPacket packet(bytes, 5);
        return packet;
    }
    static DataPacket ipMessage(std::initializer_list<uint8_t> bytes)
    {
        return DataPacket(std::data(bytes), static_cast<int>(bytes.size()));
    }

    TempProgramFolder m_folder;
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
    std::shared_ptr<RecordingStatusView> m_view;
};

// The configured description of an MS3 or MS4 as the site model sees it.
class FakeTwoPartStatic : public StaticSign, public TwoPartStaticSign {
public:
    FakeTwoPartStatic(Transponder *transponder, uint8_t address, int emiAddress,
                      SignKind kind = SignKind::MS3)
        : StaticSign(transponder, address, "M1/1234A", kind == SignKind::MS3 ? sfMS3 : sfMS4, "MS3_2x16",
                     "1"),
          m_kind(kind), m_emiAddress(emiAddress), m_emsAddress(address)
    {
    }
    FakeTwoPartStatic(Transponder *transponder, const std::string &name, const std::string &emiName,
                      SignKind kind = SignKind::MS3)
        : StaticSign(transponder, "M1/1234A", kind == SignKind::MS3 ? sfMS3 : sfMS4, "MS3_2x16", "1", name),
          m_kind(kind), m_emiName(emiName), m_emsName(name)
    {
    }

    SignKind getSignKind() const override { return m_kind; }
    int getEmiAddress() const override { return m_emiAddress; }
    int getEmsAddress() const override { return m_emsAddress; }
    std::string getEmiName() const override { return m_emiName; }
    std::string getEmsName() const override { return m_emsName; }
    std::string getEmiMnemonic() const override { return "EMI442"; }
    void setEmiName(const std::string &name) { m_emiName = name; }

private:
    SignKind m_kind;
    int m_emiAddress = 0;
    int m_emsAddress = 0;
    std::string m_emiName;
    std::string m_emsName;
};

// The live device of an MS3 or MS4: its EMI name comes from its configured description through the
// transponder, as the real kinds read it.
class FakeTwoPartDynamic : public RecordingDynamicSign, public TwoPartDynamicSign {
public:
    FakeTwoPartDynamic(Transponder *transponder, uint8_t address, SignKind kind = SignKind::MS3)
        : RecordingDynamicSign(transponder, address), m_kind(kind)
    {
    }
    FakeTwoPartDynamic(Transponder *transponder, const std::string &name, SignKind kind = SignKind::MS3)
        : RecordingDynamicSign(transponder, name), m_kind(kind)
    {
    }

    SignKind getSignKind() const override { return m_kind; }
    void reset() override
    {
        Lock lock(m_lock);
        ++m_resets;
    }
    std::string getEmiName() const override
    {
        const auto *configured =
            dynamic_cast<const TwoPartStaticSign *>(getTransponder()->getStaticSignByName(getName()));
        return configured != nullptr ? configured->getEmiName() : "UNKNOWN";
    }
    int resets() const
    {
        Lock lock(m_lock);
        return m_resets;
    }

private:
    SignKind m_kind;
    int m_resets = 0;
};

// The EMI94xx pair.
class FakeEmi94xxStatic : public StaticSign, public KindedStaticSign {
public:
    FakeEmi94xxStatic(Transponder *transponder, uint8_t address)
        : StaticSign(transponder, address, "M1/1234A", sfEMI94xx, "EMI94xx", "1")
    {
    }
    SignKind getSignKind() const override { return SignKind::EMI94xx; }
};

class FakeEmi94xxDynamic : public RecordingDynamicSign, public KindedDynamicSign {
public:
    using RecordingDynamicSign::RecordingDynamicSign;
    SignKind getSignKind() const override { return SignKind::EMI94xx; }
    void reset() override
    {
        Lock lock(m_lock);
        ++m_resets;
    }
    int resets() const
    {
        Lock lock(m_lock);
        return m_resets;
    }

private:
    int m_resets = 0;
};

// The calendar fields of a time, for comparisons.
inline auto fieldsOf(const DateTimestamp &t)
{
    return std::make_tuple(t.getYear(), t.getMonth(), t.getDay(), t.getHour(), t.getMinute(), t.getSecond(),
                           t.getMillisecond());
}
