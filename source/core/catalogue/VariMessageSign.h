#pragma once
#include <string>

// A variable message sign (VMS) type of the sign-type catalogue. The protocol decides which VMS
// device kind a device of this type becomes.
class VariMessageSign {
public:
    static constexpr int protocolSet = 0;
    static constexpr int protocolMultiMessage = 1;
    static constexpr int protocolCie = 2;

    // The stores code comes before the protocol here, although the catalogue line has the
    // protocol first.
    VariMessageSign(int id, std::string mnemonic, int storesCode, int protocol, bool lanterns,
                    bool flasherDimBright, bool luminance, bool lanternOverride);
    virtual ~VariMessageSign() = default;
    VariMessageSign(const VariMessageSign &) = delete;
    VariMessageSign &operator=(const VariMessageSign &) = delete;

    int getId() const { return m_id; }
    const std::string &getMnemonic() const { return m_mnemonic; }
    int getStoresCode() const { return m_storesCode; }
    int getProtocol() const { return m_protocol; }
    // "SET", "Multi-Message", "CIE", or empty for a protocol number the tester does not know.
    std::string getProtocolName() const;
    bool hasLanterns() const { return m_lanterns; }
    bool hasFlasherDimBright() const { return m_flasherDimBright; }
    bool hasLuminance() const { return m_luminance; }
    bool hasLanternOverride() const { return m_lanternOverride; }

private:
    const int m_id;
    const std::string m_mnemonic;
    const int m_storesCode;
    const int m_protocol;
    const bool m_lanterns;
    const bool m_flasherDimBright;
    const bool m_luminance;
    const bool m_lanternOverride;
};
