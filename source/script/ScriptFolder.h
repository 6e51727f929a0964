#pragma once
#include <string>

// Script file names as scripts write them (backslash folders) and the search of the script folder.
class ScriptFolder {
public:
    struct PathParts {
        std::string folder; // everything before the last separator, without it
        std::string name;   // the file name
    };

    // Splits at the last backslash or slash.
    static PathParts split(const std::string &path);
    // A script's folder part with backslashes made slashes.
    static std::string toNative(const std::string &folder);
    // A sub-folder part may name folders below the script folder only: it begins with a separator,
    // and has no ".." and no drive.
    static bool isSafeSubFolder(const std::string &folder);
    // Depth-first through the folder and its sub-folders, each folder's entries in name order,
    // directory links not followed; the first file whose name matches ignoring case.
    static bool find(const std::string &folder, const std::string &name, std::string &path);
};
