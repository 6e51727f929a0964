/*
 * Checks reading the [PackageInfo] keys from package files and scanning a folder tree for them.
 * Each test builds files in a fresh temporary folder, made by mkdtemp and removed in TearDown.
 * package() writes the section, the given key lines and a following [Function0] section with CRLF
 * line ends. scanPackageFolder is expected to list only files whose three keys are all present and
 * whose PackageFileName is a bare name, resolved beside the file.
 */
#include "script/PackageInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class PackageInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "package-info-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the buffer of pattern ends up holding the
        // created folder's name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    void package(const fs::path &file, const std::string &info)
    {
        // Creates any subfolder named in file, such as "a" for "a/sub.dpk".
        fs::create_directories((folder / file).parent_path());
        std::ofstream(folder / file, std::ios::binary) << "[PackageInfo]\r\n"
                                                       << info << "[Function0]\r\nName=x\r\n";
    }
    static std::string info(const std::string &name, const std::string &description, const std::string &file)
    {
        return "PackageName=" + name + "\r\nPackageDescription=" + description +
               "\r\nPackageFileName=" + file + "\r\n";
    }

    fs::path folder;
};

} // namespace

TEST_F(PackageInfoTest, ReadsTheThreeKeysAndStopsAtTheFirstMissing)
{
    package("full.dpk", info("Indicators", "Drive codes", "full.dpk"));
    std::string name, description, file;
    EXPECT_TRUE(readPackageInfo((folder / "full.dpk").string(), name, description, file));
    EXPECT_EQ(name, "Indicators");
    EXPECT_EQ(description, "Drive codes");
    EXPECT_EQ(file, "full.dpk");

    package("part.dpk", "PackageName=Part\r\nPackageDescription=\r\nPackageFileName=part.dpk\r\n");
    // An empty PackageDescription counts as missing. Reading stops there, so name is updated but
    // description keeps the previous file's value.
    EXPECT_FALSE(readPackageInfo((folder / "part.dpk").string(), name, description, file));
    EXPECT_EQ(name, "Part");
    EXPECT_EQ(description, "Drive codes") << "left as it was";
    EXPECT_FALSE(readPackageInfo((folder / "missing.dpk").string(), name, description, file));

    // A value counts up to 255 characters.
    package("long.dpk", info(std::string(300, 'n'), "d", "long.dpk"));
    EXPECT_TRUE(readPackageInfo((folder / "long.dpk").string(), name, description, file));
    // A 300-character value is cut to its first 255 characters.
    EXPECT_EQ(name, std::string(255, 'n'));
}

TEST_F(PackageInfoTest, SearchesSubFoldersDepthFirstInNameOrder)
{
    package("b.dpk", info("B package", "Second", "b.dpk"));
    package("a/sub.dpk", info("Sub package", "In a folder", "sub.dpk"));
    package("a.dpk", info("A package", "First", "a.dpk"));
    package("c.DPK", info("Upper case", "Not listed", "c.DPK"));
    package("notes.txt", info("Text", "Not listed", "notes.txt"));
    package("d.dpk", info("Names another", "Beside it", "other.dpk"));

    // Only the exact lower-case extension matches, so c.DPK and notes.txt are skipped. Folder "a"
    // sorts before "a.dpk", so its sub.dpk comes first. The path is built from PackageFileName, so
    // d.dpk is listed as other.dpk.
    const auto entries = scanPackageFolder(folder.string(), ".dpk");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "Sub package");
    EXPECT_EQ(entries[0].path, (folder / "a" / "sub.dpk").string());
    EXPECT_EQ(entries[1].name, "A package");
    EXPECT_EQ(entries[1].description, "First");
    EXPECT_EQ(entries[1].path, (folder / "a.dpk").string());
    EXPECT_EQ(entries[2].name, "B package");
    EXPECT_EQ(entries[3].path, (folder / "other.dpk").string());

    // A folder that does not exist and an empty path both give an empty list.
    EXPECT_TRUE(scanPackageFolder((folder / "none").string(), ".dpk").empty());
    EXPECT_TRUE(scanPackageFolder("", ".dpk").empty());
}

// A file whose information is incomplete used to be listed with the values of the file read before
// it, so choosing it loaded the other package.
TEST_F(PackageInfoTest, FilesWithoutFullInformationOrNamingAFileElsewhereAreLeftOut)
{
    package("a.dpk", info("A package", "First", "a.dpk"));
    package("b.dpk", "PackageName=B package\r\nPackageFileName=b.dpk\r\n");
    package("c.dpk", "PackageDescription=No name\r\nPackageFileName=c.dpk\r\n");
    package("d.dpk", info("Escapes", "Names a file elsewhere", "../../etc/passwd"));
    package("e.dpk", info("Sub path", "Names a file in a folder", "sub/e.dpk"));
    package("f.dpk", info("F package", "Last", "f.dpk"));

    // b lacks a description, c lacks a name, and d and e name a path rather than a bare file name,
    // so only a and f remain.
    const auto entries = scanPackageFolder(folder.string(), ".dpk");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "A package");
    EXPECT_EQ(entries[1].name, "F package");
    EXPECT_EQ(entries[1].description, "Last");
    EXPECT_EQ(entries[1].path, (folder / "f.dpk").string());
}
