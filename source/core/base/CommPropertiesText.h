#pragma once
#include "platform/CommProperties.h"

#include <string>
#include <vector>

// The rows of the system information window's port grid, below its heading row: each a caption
// and the texts of its value columns (one or more; a long list goes on in the next column).
struct CommPropertiesRow {
    std::string caption;
    std::vector<std::string> values;
};

// A list in one cell is cut before a name that would take the cell past this many characters.
constexpr std::size_t commPropertiesCellLimit = 50;

// Rows 1 to 11 of the grid for one port.
std::vector<CommPropertiesRow> describeCommProperties(const platform::CommProperties &properties);

// The largest number of value columns that the rows take.
std::size_t commPropertiesColumnCount(const std::vector<CommPropertiesRow> &rows);
