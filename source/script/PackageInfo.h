#pragma once
#include <string>
#include <vector>

// The "PackageInfo" section of a package or script information file, and the search of a folder
// for such files, as the file information viewer lists them.

// One listed file: its package name, its description and the path of the file it names.
struct PackageEntry {
    std::string name;
    std::string description;
    std::string path;
};

// Reads "PackageName", "PackageDescription" and "PackageFileName" of section "PackageInfo" in that
// order (each at most 255 characters), stopping at the first that is missing or empty; true when
// all three were read. The values not read are left as they were.
bool readPackageInfo(const std::string &file, std::string &name, std::string &description,
                     std::string &fileName);

// The files of the folder and its sub-folders, depth first with each folder's entries in name
// order (links to folders are not followed), whose extension (from the last '.', the dot
// included) equals `extension` exactly, letter case included. Each entry's path is the file that
// its PackageFileName names in the same folder. A file whose information cannot be read in full,
// or that names a file outside its own folder, is left out.
std::vector<PackageEntry> scanPackageFolder(const std::string &folder, const std::string &extension);
