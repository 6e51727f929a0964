/*
 * Builds a gtest fixture over the real site model for the sign dialog tests. SetUp loads the
 * device catalogue from a file in a temporary program folder, creates LCC 0 with transponder 0,
 * and loads the character map and aspect bitmaps. add and addIp create serial or IP devices on
 * that transponder through DeviceFactory. feed, completeMultiMessage and completeIpMultiMessage
 * push a command and its acknowledgement through the model, so a sign holds a completed
 * multi-message. TearDown releases the transponder before destroying the singletons that SetUp
 * filled.
 */
#pragma once
// The message composer and the MS3 dialogs over the real site model: devices made by the device
// factory from the device tests' catalogue on transponder 0, the character map and aspect pictures
// from the build's bin folder, and scripted message boxes.
#include "components/TAspectLookup.h"
#include "components/TBS4730LookUp.h"
#include "configuration/COBS.h"
#include "configuration/DeviceFactory.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/log/LinkType.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "devices/DeviceFixture.h"
#include "forms/signs/TextSignComposer.h"
#include "support/RecordingSink.h"
#include "support/TempProgramFolder.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ScriptedMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <fstream>

class TextSignDialogTest : public ::testing::Test {
protected:
    using Type = DeviceFactory::DeviceType;

    void SetUp() override
    {
        // The catalogue text is written to a file because the configuration manager loads from a
        // path. The assert ends SetUp if loading fails.
        const std::string path = (m_folder.path() / "quarnel.csv").string();
        std::ofstream(path) << DEVICE_TEST_CATALOGUE;
        ASSERT_TRUE(ConfigurationManager::getInstance()->load(path));
        // With the recording sink installed, tests can count the notifications the dialogs raise.
        Signaller::setSink(m_sink);
        COBS::getInstance()->addLCC(0, "UNKNOWN");
        COBS::getInstance()->getLCC(0)->addTransponder(0, "UNKNOWN");
        m_transponder = COBS::getInstance()->getLCC(0)->getTransponder(0);
        const std::filesystem::path bin = QUARNEL_BIN_DIR;
        m_map.SetBS4730MapFile((bin / "bs4730.fnt").string());
        std::string message;
        // Any error text from addAspect lands in message, which is not checked.
        for (const char *mnemonic : {"STOP", "20", "40", "OFF", "RE", "NR", "50"})
            m_aspects.addAspect(mnemonic, (bin / "Aspects" / (std::string(mnemonic) + ".bmp")).string(),
                                message);
    }

    void TearDown() override
    {
        // The fixture's own reference to the transponder is dropped before COBS, which owns the
        // site model, is destroyed.
        m_transponder.reset();
        Signaller::setSink(nullptr);
        COBS::destroyInstance();
        ConfigurationManager::destroyInstance();
        Configuration::destroyInstance();
    }

    // Serial devices get a fixed geographic address and serial number, so only the type, mnemonic,
    // address and optional EMI pairing vary.
    DynamicSign *add(Type type, const char *mnemonic, uint8_t address, const char *emiMnemonic = "",
                     uint8_t emiAddress = 0)
    {
        DeviceFactory::Entry entry;
        entry.type = type;
        entry.mnemonic = mnemonic;
        entry.geographicAddress = "M1/1234A";
        entry.serialNumber = "SN1";
        entry.address = address;
        entry.emiMnemonic = emiMnemonic;
        entry.emiAddress = emiAddress;
        return DeviceFactory::create(*m_transponder, entry);
    }
    // IP devices are identified by name rather than by address.
    DynamicSign *addIp(Type type, const char *mnemonic, const char *name, const char *emiMnemonic = "",
                       const char *emiName = "")
    {
        DeviceFactory::Entry entry;
        entry.type = type;
        entry.mnemonic = mnemonic;
        entry.geographicAddress = "NOT SPECIFIED";
        entry.name = name;
        entry.emiMnemonic = emiMnemonic;
        entry.emiName = emiName;
        return DeviceFactory::create(*m_transponder, entry);
    }
    // A frame through the site model, as the driver hands it on.
    void feed(const DataPacket &packet)
    {
        // Every frame carries the same fixed timestamp.
        m_transponder->processRs485Message(&packet, ltRS485, DateTimestamp(9, 5, 3, 70));
    }
    // A complete one-page multi-message to a serial device, so that the dialogs restore its slot.
    void completeMultiMessage(uint8_t address, bool lanterns = false)
    {
        // The lanterns flag only changes the third byte of the frame, to 0x80 instead of 0x00.
        const DataPacket command = DeviceFixture::frame(address, 0x2C, lanterns ? 0x80 : 0x00, 0x00);
        feed(command);
        // The command is fed first and then its acknowledgement, which completes the
        // multi-message.
        feed(DeviceFixture::ackOf(command));
    }

    void completeIpMultiMessage(const char *name)
    {
        DynamicSign *sign = m_transponder->getDynamicSignByName(name);
        // In a void helper, ASSERT_NE returns only from this helper. The calling test goes on with
        // the failure recorded.
        ASSERT_NE(sign, nullptr) << name;
        const DataPacket command = DeviceFixture::ipMessage({0x2C, 'A', 0x00, 0x00});
        const DataPacket ack = DeviceFixture::ipAckOf(command);
        // IP messages go straight to the named sign rather than through the transponder's RS485
        // path.
        sign->processIpMessage(name, &command, ltIP, DateTimestamp());
        sign->processIpMessage(name, &ack, ltIP, DateTimestamp());
    }

    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    static void showActive(QWidget &dialog)
    {
        dialog.show();
        dialog.activateWindow();
        // EXPECT rather than ASSERT lets the test continue if the window does not become active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Declared first, so the application exists before the lookups and message boxes below are
    // constructed.
    QApplication &m_app = qtTestApp();
    TempProgramFolder m_folder;
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
    std::shared_ptr<Transponder> m_transponder;
    TBS4730LookUp m_map;
    TAspectLookup m_aspects;
    ScriptedMessageBox m_boxes;
};
