#pragma once
// The aspect and face dialogs against the real catalogue, the real sign lookups of the build's
// program folder and the real site model: transponder 0 of LCC 0 holds devices made by the device
// factory, and the commands they remember go through the transponder as the links hand them over.
#include "comms/codec/Rs485Encoder.h"
#include "components/TAspectLookup.h"
#include "components/TBS4730LookUp.h"
#include "configuration/DeviceFactory.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/log/LinkType.h"
#include "core/settings/Signaller.h"
#include "devices/DeviceFixture.h"
#include "statistics/EMI94xxStatistics.h"
#include "statistics/EMIStatistics.h"
#include "statistics/VMSStatistics.h"
#include "support/LinkSite.h"
#include "support/RecordingSink.h"
#include "support/TempProgramFolder.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ScriptedMessageBox.h"

#include <QTest>

#include <filesystem>
#include <functional>

class AspectDialogsTest : public ::testing::Test {
protected:
    using Type = DeviceFactory::DeviceType;

    void SetUp() override
    {
        linksite::destroySingletons();
        const std::filesystem::path bin = QUARNEL_BIN_DIR;
        ASSERT_TRUE(ConfigurationManager::getInstance()->load((bin / "quarnel.csv").string()))
            << ConfigurationManager::getInstance()->getErrorText();
        const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
        for (int i = 0; i < catalogue->getAspectCount(); ++i) {
            const auto aspect = catalogue->getAspect(i);
            std::string message;
            m_aspects.addAspect(aspect->getMnemonic(), (bin / "Aspects" / aspect->getFileName()).string(),
                                message);
        }
        m_characters.SetBS4730MapFile((bin / "bs4730.fnt").string());
        Signaller::setSink(m_sink);
        m_transponder = linksite::transponder();
    }

    void TearDown() override
    {
        m_transponder.reset();
        Signaller::setSink(nullptr);
        linksite::destroySingletons();
        EMIStatistics::destroyInstance();
        EMI94xxStatistics::destroyInstance();
        VMSStatistics::destroyInstance();
    }

    DynamicSign *add(Type type, const char *mnemonic, uint8_t address,
                     const char *geographicAddress = "M1/1234A")
    {
        DeviceFactory::Entry entry;
        entry.type = type;
        entry.mnemonic = mnemonic;
        entry.geographicAddress = geographicAddress;
        entry.serialNumber = "SN1";
        entry.address = address;
        return DeviceFactory::create(*m_transponder, entry);
    }
    StaticSign *configured(uint8_t address) const { return m_transponder->getStaticSign(address); }

    // A command as the link sends it, and the device's acknowledgement.
    void acknowledged(const std::function<void(Rs485Encoder &)> &encode)
    {
        DataPacket command;
        Rs485Encoder encoder(&command);
        encode(encoder);
        m_transponder->processRs485Message(&command, ltRS485, DateTimestamp(9, 5, 3, 70));
        const DataPacket ack = DeviceFixture::ackOf(command);
        m_transponder->processRs485Message(&ack, ltRS485, DateTimestamp(9, 5, 3, 80));
    }

    // Shows the dialog and makes it the active window, so that keys reach it.
    static void activate(QWidget &dialog)
    {
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    QApplication &m_app = qtTestApp();
    TempProgramFolder m_folder;
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
    std::shared_ptr<Transponder> m_transponder;
    TAspectLookup m_aspects;
    TBS4730LookUp m_characters;
    ScriptedMessageBox m_boxes;
};
