#pragma once
#include <atomic>
#include <string>

// An MS3 sign type of the sign-type catalogue.
class MS3Sign {
public:
    MS3Sign(int id, std::string mnemonic, int storesCode, int lines, int width, int textWidth,
            int test2Stages, bool pictograms);
    virtual ~MS3Sign() = default;
    MS3Sign(const MS3Sign &) = delete;
    MS3Sign &operator=(const MS3Sign &) = delete;

    int getId() const { return m_id; }
    const std::string &getMnemonic() const { return m_mnemonic; }
    int getStoresCode() const { return m_storesCode; }
    int getLines() const { return m_lines; }
    int getWidth() const { return m_width; }
    int getTextWidth() const { return m_textWidth; }
    // The operator changes the stage count on the GUI thread while devices read it elsewhere.
    int getTest2Stages() const { return m_test2Stages.load(); }
    void setTest2Stages(int stages) { m_test2Stages.store(stages); }
    bool hasPictograms() const { return m_pictograms; }

private:
    const int m_id;
    const std::string m_mnemonic;
    const int m_storesCode;
    const int m_lines;
    const int m_width;
    const int m_textWidth;
    std::atomic<int> m_test2Stages;
    const bool m_pictograms;
};
