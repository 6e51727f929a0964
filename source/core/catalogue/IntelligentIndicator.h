#pragma once
#include <string>

// An intelligent indicator (EMI94xx) type of the sign-type catalogue; also the integrated
// indicator of the MS3 and MS4 signs of the Int kind.
class IntelligentIndicator {
public:
    IntelligentIndicator(int id, std::string mnemonic, int storesCode, bool flasherDimBright, bool luminance,
                         int defaultCountDownDelay);
    virtual ~IntelligentIndicator() = default;
    IntelligentIndicator(const IntelligentIndicator &) = delete;
    IntelligentIndicator &operator=(const IntelligentIndicator &) = delete;

    int getId() const { return m_id; }
    const std::string &getMnemonic() const { return m_mnemonic; }
    int getStoresCode() const { return m_storesCode; }
    bool hasFlasherDimBright() const { return m_flasherDimBright; }
    bool hasLuminance() const { return m_luminance; }
    // Seconds per count-down step.
    int getDefaultCountDownDelay() const { return m_defaultCountDownDelay; }

private:
    const int m_id;
    const std::string m_mnemonic;
    const int m_storesCode;
    const bool m_flasherDimBright;
    const bool m_luminance;
    const int m_defaultCountDownDelay;
};
