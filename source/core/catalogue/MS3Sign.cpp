#include "core/catalogue/MS3Sign.h"

#include <utility>

MS3Sign::MS3Sign(int id, std::string mnemonic, int storesCode, int lines, int width, int textWidth,
                 int test2Stages, bool pictograms)
    : m_id(id), m_mnemonic(std::move(mnemonic)), m_storesCode(storesCode), m_lines(lines), m_width(width),
      m_textWidth(textWidth), m_test2Stages(test2Stages), m_pictograms(pictograms)
{}
