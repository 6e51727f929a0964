#pragma once
// A loaded LCC-mode site for the address and fault report dialogs: COBS 001 with LCCs 2 and 3
// (loaded in that order), LCC 3 holding transponders 020 and 010 (added in that order), and behind
// transponder 010 two matrix indicators of different types, a message sign and an indicator of a
// type the catalogue does not know. The catalogue is the device tests' one.
#include "configuration/COBS.h"
#include "configuration/DeviceFactory.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/SignFamily.h"
#include "core/settings/Configuration.h"
#include "devices/DeviceFixture.h"
#include "support/TempProgramFolder.h"

#include <fstream>

struct AddressSite {
    static constexpr int cobs = 1;
    static constexpr int lcc = 3;
    static constexpr int transponder = 010;
    // Indicators at 10 (EMI442) and 12 (EMI443), a message sign at 5, an unknown type at 20.
    static constexpr int emi442 = 10;
    static constexpr int emi443 = 12;
    static constexpr int ems = 5;
    static constexpr int unknownType = 20;

    AddressSite()
    {
        const std::string path = (folder.path() / "quarnel.csv").string();
        std::ofstream(path) << DEVICE_TEST_CATALOGUE;
        loaded = ConfigurationManager::getInstance()->load(path);
        COBS *site = COBS::getInstance();
        site->setAddress(cobs);
        site->addLCC(2, "LCC2");
        site->addLCC(lcc, "LCC3");
        site->getLCC(2)->addTransponder(030, "TPR30");
        site->getLCC(lcc)->addTransponder(020, "TPR20");
        site->getLCC(lcc)->addTransponder(transponder, "TPR10");
        add(DeviceFactory::DeviceType::EMI, sfEMI, "EMI442", emi442, "M1/1000A", "SN10");
        add(DeviceFactory::DeviceType::EMI, sfEMI, "EMI443", emi443, "M1/1200A", "SN12");
        add(DeviceFactory::DeviceType::EMS, sfEMS, "EMS2x16", ems, "M1/0500A", "SN5");
        add(DeviceFactory::DeviceType::EMI, sfNone, "EMI999", unknownType, "M1/2000A", "SN20");
    }
    ~AddressSite()
    {
        COBS::destroyInstance();
        ConfigurationManager::destroyInstance();
        Configuration::destroyInstance();
    }

    std::shared_ptr<Transponder> tpr() const
    {
        return COBS::getInstance()->getLCC(lcc)->getTransponder(transponder);
    }

    void add(DeviceFactory::DeviceType type, int family, const char *mnemonic, uint8_t address,
             const char *geographic, const char *serial)
    {
        DeviceFactory::Entry entry;
        entry.type = type;
        entry.family = family;
        entry.mnemonic = mnemonic;
        entry.geographicAddress = geographic;
        entry.serialNumber = serial;
        entry.address = address;
        DeviceFactory::create(*tpr(), entry);
    }

    TempProgramFolder folder;
    bool loaded = false;
};
