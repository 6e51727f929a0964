/*
 * Declares a read-only matrix-indicator catalogue entry whose values are all fixed at construction
 * and exposed through getters.
 */
#pragma once
#include <string>

// A matrix indicator (EMI) type of the sign-type catalogue.
class MatrixIndicator {
public:
    // The four flags follow the stores code in this order: amber lanterns, red lanterns, flasher
    // dim/bright, luminance. Swapping two bools would still compile.
    MatrixIndicator(int id, std::string mnemonic, int storesCode, bool amberLanterns, bool redLanterns,
                    bool flasherDimBright, bool luminance);
    virtual ~MatrixIndicator() = default;
    // Copying and assignment are deleted; the const members would block assignment anyway.
    MatrixIndicator(const MatrixIndicator &) = delete;
    MatrixIndicator &operator=(const MatrixIndicator &) = delete;

    int getId() const { return m_id; }
    const std::string &getMnemonic() const { return m_mnemonic; }
    int getStoresCode() const { return m_storesCode; }
    bool hasAmberLanterns() const { return m_amberLanterns; }
    bool hasRedLanterns() const { return m_redLanterns; }
    bool hasFlasherDimBright() const { return m_flasherDimBright; }
    bool hasLuminance() const { return m_luminance; }

private:
    const int m_id;
    const std::string m_mnemonic;
    const int m_storesCode;
    const bool m_amberLanterns;
    const bool m_redLanterns;
    const bool m_flasherDimBright;
    const bool m_luminance;
};
