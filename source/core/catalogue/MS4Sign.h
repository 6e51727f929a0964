#pragma once
#include <atomic>
#include <string>

// An MS4 sign type of the sign-type catalogue.
class MS4Sign {
public:
    // secondNumber and thirdNumber are the two integers after the stores code on the catalogue
    // line; they are kept but nothing reads them.
    MS4Sign(int id, std::string mnemonic, int storesCode, int secondNumber, int thirdNumber,
            bool flasherDimBright, bool luminance, int test2Stages, bool lanternOverride, bool pictograms,
            int blankMessageLines);
    virtual ~MS4Sign() = default;
    MS4Sign(const MS4Sign &) = delete;
    MS4Sign &operator=(const MS4Sign &) = delete;

    int getId() const { return m_id; }
    const std::string &getMnemonic() const { return m_mnemonic; }
    int getStoresCode() const { return m_storesCode; }
    bool hasFlasherDimBright() const { return m_flasherDimBright; }
    bool hasLuminance() const { return m_luminance; }
    // The operator changes the stage count on the GUI thread while devices read it elsewhere.
    int getTest2Stages() const { return m_test2Stages.load(); }
    void setTest2Stages(int stages) { m_test2Stages.store(stages); }
    bool hasLanternOverride() const { return m_lanternOverride; }
    bool hasPictograms() const { return m_pictograms; }
    int getBlankMessageLines() const { return m_blankMessageLines; }

private:
    const int m_id;
    const std::string m_mnemonic;
    const int m_storesCode;
    [[maybe_unused]] const int m_secondNumber;
    [[maybe_unused]] const int m_thirdNumber;
    const bool m_flasherDimBright;
    const bool m_luminance;
    std::atomic<int> m_test2Stages;
    const bool m_lanternOverride;
    const bool m_pictograms;
    const int m_blankMessageLines;
};
