/*
 * Reads package information files and lists them by walking a folder tree. scanPackageFolder
 * starts a recursive scan that lists each folder, sorts the entries by path and goes into real
 * sub-folders. For each regular file with the wanted extension, the scan calls readPackageInfo. A
 * file is kept only if all three values are present and its target is a plain name; that target is
 * then resolved against the file's own folder.
 */
#include "script/PackageInfo.h"

#include "platform/IniFile.h"
#include "script/PlainFileName.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char *infoSection = "PackageInfo";
// Each value is read through a buffer of this size.
constexpr std::size_t valueBuffer = 256;

// Everything from the last dot on: "notes.pkg" gives ".pkg". A name with no dot gives an empty
// string, which matches only an empty extension.
std::string extensionOf(const std::string &fileName)
{
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

void scan(const fs::path &folder, const std::string &extension, std::vector<PackageEntry> &entries)
{
    std::vector<fs::directory_entry> found;
    std::error_code ec;
    // An error opening or advancing the listing ends it quietly, and the entries found before it
    // are kept.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        found.push_back(*it);
    // Sorting by path gives a stable order whatever order the file system returns.
    std::sort(found.begin(), found.end(),
              [](const fs::directory_entry &a, const fs::directory_entry &b) { return a.path() < b.path(); });
    for (const fs::directory_entry &entry : found) {
        const std::string fileName = entry.path().filename().string();
        // A link to a folder is not entered, so a link back to a parent folder cannot make the
        // scan go round again.
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
            scan(entry.path(), extension, entries);
            continue;
        }
        if (!entry.is_regular_file(ec) || extensionOf(fileName) != extension)
            continue;
        PackageEntry listed;
        std::string target;
        // An entry without its full information would have nothing true to show or load.
        if (!readPackageInfo(entry.path().string(), listed.name, listed.description, target) ||
            !isPlainFileName(target))
            continue;
        listed.path = (folder / target).string();
        entries.push_back(std::move(listed));
    }
}

} // namespace

bool readPackageInfo(const std::string &file, std::string &name, std::string &description,
                     std::string &fileName)
{
    const platform::IniFile info(file);
    std::string *values[] = {&name, &description, &fileName};
    const char *keys[] = {"PackageName", "PackageDescription", "PackageFileName"};
    for (int i = 0; i < 3; ++i) {
        // A missing key comes back as the empty default, so it stops the read just as an empty
        // value does.
        const std::string value = info.readString(infoSection, keys[i], "", valueBuffer);
        if (value.empty())
            return false;
        *values[i] = value;
    }
    return true;
}

std::vector<PackageEntry> scanPackageFolder(const std::string &folder, const std::string &extension)
{
    std::vector<PackageEntry> entries;
    // An empty folder name gives an empty list without touching the file system.
    if (!folder.empty())
        scan(fs::path(folder), extension, entries);
    return entries;
}
