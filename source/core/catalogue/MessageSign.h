#pragma once
#include <atomic>
#include <string>

// A message sign (EMS) type of the sign-type catalogue. Lines and width 0 mean variable.
class MessageSign {
public:
    MessageSign(int id, std::string mnemonic, int storesCode, int lines, int width, bool flasherDimBright,
                bool luminance, int test2Stages, bool lanternOverride, bool pictograms);
    virtual ~MessageSign() = default;
    MessageSign(const MessageSign &) = delete;
    MessageSign &operator=(const MessageSign &) = delete;

    int getId() const { return m_id; }
    const std::string &getMnemonic() const { return m_mnemonic; }
    int getStoresCode() const { return m_storesCode; }
    int getLines() const { return m_lines; }
    int getWidth() const { return m_width; }
    bool hasFlasherDimBright() const { return m_flasherDimBright; }
    bool hasLuminance() const { return m_luminance; }
    // The operator changes the stage count on the GUI thread while devices read it elsewhere.
    int getTest2Stages() const { return m_test2Stages.load(); }
    void setTest2Stages(int stages) { m_test2Stages.store(stages); }
    bool hasLanternOverride() const { return m_lanternOverride; }
    bool hasPictograms() const { return m_pictograms; }

private:
    const int m_id;
    const std::string m_mnemonic;
    const int m_storesCode;
    const int m_lines;
    const int m_width;
    const bool m_flasherDimBright;
    const bool m_luminance;
    std::atomic<int> m_test2Stages;
    const bool m_lanternOverride;
    const bool m_pictograms;
};
