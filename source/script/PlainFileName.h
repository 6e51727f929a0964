#pragma once
#include <string>

// Whether a name that a script or package gives names a file in one known folder only: no folder
// separator of either platform and no "..", so it can never reach outside that folder.
inline bool isPlainFileName(const std::string &name)
{
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}
