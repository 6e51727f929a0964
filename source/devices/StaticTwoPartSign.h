#pragma once
#include "devices/StaticSign.h"
#include "devices/TwoPartStaticSign.h"

#include <string>

// What the configured descriptions of the MS3 and MS4 signs share: an EMS part at the sign's own
// address or name and an EMI part (a separate matrix indicator, or an integrated intelligent
// indicator "EMI94xx") at an address or name of its own. The creators set the EMI part's mnemonic
// and address or name after construction, on the GUI thread, before the sign is registered, so the
// accessors take no lock.
class StaticTwoPartSign : public StaticSign, public TwoPartStaticSign {
public:
    // The EMI part's mnemonic until the creator sets it.
    static constexpr const char *defaultEmiMnemonic = "EMI442";
    // The sign-type mnemonic of the EMS part of a sign type it has no message sign for.
    static constexpr const char *unknownEmsMnemonic = "UNKNOWN";

    std::string getEmiMnemonic() const override { return m_emiMnemonic; }
    void setEmiMnemonic(const std::string &mnemonic) { m_emiMnemonic = mnemonic; }
    std::string getEmsMnemonic() const { return m_emsMnemonic; }
    int getEmiAddress() const override { return m_emiAddress; }
    void setEmiAddress(int address) { m_emiAddress = address; }
    int getEmsAddress() const override { return m_emsAddress; }
    std::string getEmiName() const override { return m_emiName; }
    void setEmiName(const std::string &name) { m_emiName = name; }
    std::string getEmsName() const override { return m_emsName; }
    bool isIntegrated() const { return m_integrated; }
    // The EMI part's type as a position in the list the sign configuration dialog offers; 0 for a
    // mnemonic outside it.
    int getEmiTypeIndex() const;

protected:
    // Serial configuration: the EMI part defaults to the next address (the one before for 254).
    StaticTwoPartSign(SignHost *transponder, uint8_t address, const std::string &geographicAddress,
                      int signFamily, const std::string &mnemonic, const std::string &serialNumber,
                      const std::string &emsMnemonic);
    // IP configuration: the EMI part's name is empty until the creator sets it.
    StaticTwoPartSign(SignHost *transponder, const std::string &geographicAddress, int signFamily,
                      const std::string &mnemonic, const std::string &serialNumber, const std::string &name,
                      const std::string &emsMnemonic);

    // The Int leaves mark their sign as carrying an integrated indicator.
    void setIntegrated() { m_integrated = true; }

private:
    bool m_integrated = false;
    std::string m_emiMnemonic = defaultEmiMnemonic;
    std::string m_emsMnemonic;
    int m_emiAddress = 0;
    int m_emsAddress = 0;
    std::string m_emiName;
    std::string m_emsName;
};
