/*
 * SetUp writes the device catalogue into a temporary program folder and loads it, installs a
 * recording sink, and creates LCC 0 with transponder 0. It then loads the BS4730 map and six
 * aspect bitmaps, and finally builds the window over them. TearDown releases the window first,
 * then the site model and the singletons, so the next test's getInstance calls start empty. The
 * helpers add serial or IP devices through the device factory, push frames and their
 * acknowledgements through the transponder, and read edits, grid cells and lamps back by object
 * name.
 */
#pragma once
// The status window fed by the real site model: transponder 0 of LCC 0 holds real devices made by
// the device factory from the device tests' catalogue, frames go through the transponder's frame
// handler, and the device-changed notifications it raises reach the window as the main window
// forwards them.
#include "components/TAspectLookup.h"
#include "components/TBS4730LookUp.h"
#include "configuration/COBS.h"
#include "configuration/DeviceFactory.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/log/LinkType.h"
#include "core/settings/Configuration.h"
#include "core/settings/Messages.h"
#include "core/settings/Signaller.h"
#include "devices/DeviceFixture.h"
#include "forms/status/TFormStatus.h"
#include "statistics/HDLCStatistics.h"
#include "support/RecordingSink.h"
#include "support/TempProgramFolder.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ScriptedMessageBox.h"
#include "widgets/Lamp.h"
#include "widgets/StringGrid.h"

#include <QLineEdit>

#include <filesystem>
#include <fstream>

class StatusWindowTest : public ::testing::Test {
protected:
    using Type = DeviceFactory::DeviceType;

    // The ASSERT stops SetUp when the catalogue fails to load, and the test body does not then
    // run. The sink is installed before any device exists, so every notification raised by later
    // frames is recorded.
    void SetUp() override
    {
        const std::string path = (m_folder.path() / "quarnel.csv").string();
        std::ofstream(path) << DEVICE_TEST_CATALOGUE;
        ASSERT_TRUE(ConfigurationManager::getInstance()->load(path));
        Signaller::setSink(m_sink);
        COBS::getInstance()->addLCC(0, "UNKNOWN");
        COBS::getInstance()->getLCC(0)->addTransponder(0, "UNKNOWN");
        m_transponder = COBS::getInstance()->getLCC(0)->getTransponder(0);
        const std::filesystem::path bin = QUARNEL_BIN_DIR;
        m_map.SetBS4730MapFile((bin / "bs4730.fnt").string());
        std::string message;
        // HSD is not among these mnemonics, so an EMI showing HSD has no bitmap. A test relies on
        // that; the error text written into message is not checked.
        for (const char *mnemonic : {"STOP", "20", "40", "OFF", "RE", "NR"})
            m_aspects.addAspect(mnemonic, (bin / "Aspects" / (std::string(mnemonic) + ".bmp")).string(),
                                message);
        // The window is made last, after the lookups it keeps pointers to. Those lookups are
        // members declared before m_window, so they also outlive it.
        m_window =
            std::make_unique<TFormStatus>(nullptr, nullptr, nullptr, nullptr, &m_map, &m_aspects, &m_boxes);
    }

    // The window goes first because it reads the transponder and the singletons destroyed after
    // it. The sink is detached before COBS is destroyed.
    void TearDown() override
    {
        m_window.reset();
        m_transponder.reset();
        Signaller::setSink(nullptr);
        COBS::destroyInstance();
        HDLCStatistics::destroyInstance();
        ConfigurationManager::destroyInstance();
        Configuration::destroyInstance();
    }

    // One device of every kind on its own serial address (a two-part sign on two), with the panel
    // it gets, its type text and the name of its gallery picture.
    struct Kind {
        Type type;
        const char *mnemonic;
        uint8_t address;
        const char *emi;
        uint8_t emiAddress;
        TFormStatus::Panel panel;
        const char *typeText;
        const char *picture;
    };
    // Ten kinds on addresses 1 to 14. Each two-part sign takes its own address for the text part
    // and the next one for the EMI part (6/7, 8/9, 10/11, 12/13), so no two devices share an
    // address. The static vector is built once and shared by every test.
    static const std::vector<Kind> &everyKind()
    {
        static const std::vector<Kind> kinds = {
            {Type::EMI, "EMI442", 1, "", 0, TFormStatus::pnEmi, "EMI442", "status_emi"},
            {Type::EMS, "EMS2x16", 2, "", 0, TFormStatus::pnEms, "EMS2x16", "status_ems"},
            {Type::VMSSET, "VMSSET", 3, "", 0, TFormStatus::pnVms, "VMSSET", "status_vms_set"},
            {Type::VMSMM, "VMSMM", 4, "", 0, TFormStatus::pnVms, "VMSMM", "status_vms_mm"},
            {Type::VMSCIE, "VMSCIE", 5, "", 0, TFormStatus::pnVms, "VMSCIE", "status_vms_cie"},
            {Type::MS3Normal, "MS3_2x16", 6, "EMI442", 7, TFormStatus::pnMs3, "MS3_2x16 (EMS)", "status_ms3"},
            {Type::MS4Normal, "MS4_2", 8, "EMI442", 9, TFormStatus::pnMs4, "MS4_2 (TEXT)", "status_ms4"},
            {Type::MS3Int, "MS3_3x18", 10, "EMI94xx", 11, TFormStatus::pnMs3Int, "MS3_3x18 (EMS)",
             "status_ms3int"},
            {Type::MS4Int, "MS4_4", 12, "EMI94xx", 13, TFormStatus::pnMs4Int, "MS4_4 (TEXT)",
             "status_ms4int"},
            {Type::EMI94xx, "EMI94xx", 14, "", 0, TFormStatus::pnEmi94xx, "EMI94xx", "status_emi94xx"},
        };
        return kinds;
    }
    void addEveryKind()
    {
        for (const Kind &kind : everyKind())
            ASSERT_NE(add(kind.type, kind.mnemonic, kind.address, kind.emi, kind.emiAddress), nullptr)
                << kind.mnemonic;
    }

    // Every serial device gets the same geographic address. The EMI panel shows it as its footer,
    // and signFooter would blank only "NOT SPECIFIED". addEveryKind checks the returned pointer
    // for null.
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

    // An IP device is found by name (an IP:port string) and gets no serial address. Its geographic
    // address is the one signFooter blanks, so IP headers and footers differ from serial ones.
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

    // A frame through the site model, then the notifications it raised, to the window.
    void feed(const DataPacket &packet)
    {
        // Clearing the sink first means only the notifications raised by this frame are forwarded.
        // The fixed timestamp makes the stored message time predictable. Only WM_DEVICE_UPDATE
        // messages are passed on, with wParam as the address and lParam as the code.
        m_sink->clear();
        m_transponder->processRs485Message(&packet, ltRS485, DateTimestamp(9, 5, 3, 70));
        for (const auto &m : m_sink->messages())
            if (m.message == WM_DEVICE_UPDATE)
                m_window->UpdateMessage(static_cast<uint8_t>(m.wParam), static_cast<int>(m.lParam));
        // What the window's rate held back is shown as its timer would show it.
        m_window->ApplyPendingRefreshes();
    }
    // Feeds the command and then the acknowledgement built from it, as two separate frames. Each
    // one has its own notifications and pending refreshes applied.
    void acknowledged(const DataPacket &command)
    {
        feed(command);
        feed(DeviceFixture::ackOf(command));
    }
    static DataPacket frame(uint8_t address, uint8_t code, uint8_t data1, uint8_t data2)
    {
        return DeviceFixture::frame(address, code, data1, data2);
    }

    // A missing edit is reported as a test failure and read as an empty string, so the test goes
    // on instead of dereferencing null.
    QString text(const char *edit) const
    {
        QLineEdit *field = m_window->edit(edit);
        EXPECT_NE(field, nullptr) << edit;
        return field ? field->text() : QString();
    }
    QString cell(const char *grid, int row, int column) const
    {
        return m_window->grid(grid)->cells().cell(row, column);
    }
    bool lit(const std::string &lamp) const
    {
        Lamp *found = m_window->lamp(lamp.c_str());
        EXPECT_NE(found, nullptr) << lamp;
        return found && found->isLit();
    }

    // Declared first, so the application exists before any widget member or the window is built.
    QApplication &m_app = qtTestApp();
    TempProgramFolder m_folder;
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
    std::shared_ptr<Transponder> m_transponder;
    TBS4730LookUp m_map;
    TAspectLookup m_aspects;
    ScriptedMessageBox m_boxes;
    std::unique_ptr<TFormStatus> m_window;
};
