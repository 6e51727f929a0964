#pragma once
#include <string>

namespace platform {

// The program's folder: QUARNEL_HOME when set, else the folder of the running executable.
// Always ends without a trailing '/'.
std::string programFolder();

// A path under the program's folder; `relative` uses '/' (e.g. "Data/Conf").
std::string programPath(const std::string &relative);

} // namespace platform
