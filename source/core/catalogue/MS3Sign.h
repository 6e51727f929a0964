/*
 * Declares the MS3 catalogue entry. TextSignType supplies the id, mnemonic, stores code, test-2
 * stages and pictogram flag; this class adds three read-only dimensions.
 */
#pragma once
#include "core/catalogue/TextSignType.h"

#include <string>

// An MS3 sign type of the sign-type catalogue.
class MS3Sign : public TextSignType {
public:
    MS3Sign(int id, std::string mnemonic, int storesCode, int lines, int width, int textWidth,
            int test2Stages, bool pictograms);

    int getLines() const { return m_lines; }
    int getWidth() const { return m_width; }
    int getTextWidth() const { return m_textWidth; }

private:
    const int m_lines;
    const int m_width;
    const int m_textWidth;
};
