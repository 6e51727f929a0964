/*
 * Hands the shared text-sign values to TextSignType and keeps lines, width and text width as
 * constants.
 */
#include "core/catalogue/MS3Sign.h"

#include <utility>

MS3Sign::MS3Sign(int id, std::string mnemonic, int storesCode, int lines, int width, int textWidth,
                 int test2Stages, bool pictograms)
    : TextSignType(id, std::move(mnemonic), storesCode, test2Stages, pictograms), m_lines(lines),
      m_width(width), m_textWidth(textWidth)
{
}
