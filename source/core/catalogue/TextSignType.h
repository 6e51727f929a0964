#pragma once
#include <atomic>
#include <string>

// What the message-sign (EMS), MS3 and MS4 types of the sign-type catalogue have in common: the
// text signs, which run the stages of test 2 and may show pictograms.
class TextSignType {
public:
    virtual ~TextSignType() = default;
    TextSignType(const TextSignType &) = delete;
    TextSignType &operator=(const TextSignType &) = delete;

    int getId() const { return m_id; }
    const std::string &getMnemonic() const { return m_mnemonic; }
    int getStoresCode() const { return m_storesCode; }
    // The operator changes the stage count on the GUI thread while devices read it elsewhere.
    int getTest2Stages() const { return m_test2Stages.load(); }
    void setTest2Stages(int stages) { m_test2Stages.store(stages); }
    bool hasPictograms() const { return m_pictograms; }

protected:
    TextSignType(int id, std::string mnemonic, int storesCode, int test2Stages, bool pictograms);

private:
    const int m_id;
    const std::string m_mnemonic;
    const int m_storesCode;
    std::atomic<int> m_test2Stages;
    const bool m_pictograms;
};
