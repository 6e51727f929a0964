/*
 * Checks how a package file, an ini text of numbered [FunctionN] sections with Name, Script and
 * Type keys, loads into the per-category function lists of the manager singleton. The fixture
 * destroys that singleton before and after each test, so no test sees lists another one loaded.
 * Each test writes its package text into a temporary folder, loads it, and compares the lists
 * flattened to one string per category. The cases cover how types map to lists, where a package
 * stops being read, refusal of files that are not small regular files, and the shipped sample
 * packages.
 */
#include "support/TempProgramFolder.h"

#include "script/DynamicFunctionsManager.h"
#include "script/PackageInfo.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct PackageFixture : ::testing::Test {
    PackageFixture() { DynamicFunctionsManager::destroyInstance(); }
    ~PackageFixture() override { DynamicFunctionsManager::destroyInstance(); }

    std::string write(const std::string &text)
    {
        // Every call writes the same package.dpk, so a loop of cases overwrites one file and loads
        // it again.
        const auto path = folder.path() / "package.dpk";
        // Binary mode keeps the "\r\n" line ends exactly as the text gives them.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Every list as "category: name=script, ..." for the categories 0 to 6 and 8.
    static std::vector<std::string> lists()
    {
        const DynamicFunctionsManager &m = *DynamicFunctionsManager::getInstance();
        std::vector<std::string> out;
        // Category 7 is never part of the result, so a function placed only there would not show.
        for (int category : {0, 1, 2, 3, 4, 5, 6, 8}) {
            std::string line = std::to_string(category) + ":";
            for (int i = 0; i < m.getFunctionCount(category); ++i)
                line.append(" ")
                    .append(m.getFunctionName(category, i))
                    .append("=")
                    .append(m.getFunctionScript(category, i));
            out.push_back(line);
        }
        return out;
    }
    static std::string section(int n, const std::string &name, const std::string &script,
                               const std::string &type)
    {
        // For example, section(0, "A", "a.scr", "EMI") gives
        // "[Function0]\r\nName=A\r\nScript=a.scr\r\nType=EMI\r\n".
        return "[Function" + std::to_string(n) + "]\r\nName=" + name + "\r\nScript=" + script +
               "\r\nType=" + type + "\r\n";
    }

    TempProgramFolder folder;
};

TEST_F(PackageFixture, FunctionsGoToTheListOfTheirTypeInSectionOrder)
{
    // Traced: A and E (EMI and emi) both go to list 0 in section order, so the type match ignores
    // case. B (ems) goes to 1, D (EMI94XX) to 6, and C (UNI) appears in both 4 and 8.
    const std::string text = section(0, "A", "a.scr", "EMI") + section(1, "B", "b.scr", "ems") +
                             section(2, "C", "c.scr", "UNI") + section(3, "D", "d.scr", "EMI94XX") +
                             section(4, "E", "e.scr", "emi");
    ASSERT_TRUE(DynamicFunctionsManager::getInstance()->loadPackage(write(text)));
    EXPECT_EQ(lists(), (std::vector<std::string>{"0: A=a.scr E=e.scr", "1: B=b.scr", "2:", "3:", "4: C=c.scr",
                                                 "5:", "6: D=d.scr", "8: C=c.scr"}));
    // List 1 holds one function, so index 1 is past its end and gives an empty name rather than
    // failing.
    EXPECT_EQ(DynamicFunctionsManager::getInstance()->getFunctionName(1, 1), "");
}

TEST_F(PackageFixture, TheListEndsAtTheFirstIncompleteSection)
{
    struct Case {
        const char *name;
        std::string text;
        bool loaded;
        const char *emi;
    };
    // Both a bad path and a subfolder path are left out while C after them still loads, so a
    // dropped script does not end the list. A missing key does end it, and so does a gap in the
    // numbers. Loading fails only when nothing was read, and a 300-character name is cut to 255.
    const Case cases[] = {
        {"Function1 lacks its script",
         section(0, "A", "a.scr", "EMI") + "[Function1]\r\nName=B\r\nType=EMI\r\n" +
             section(2, "C", "c.scr", "EMI"),
         true, "0: A=a.scr"},
        {"an empty value is missing", section(0, "A", "", "EMI"), false, "0:"},
        {"a gap in the numbers", section(0, "A", "a.scr", "EMI") + section(2, "C", "c.scr", "EMI"), true,
         "0: A=a.scr"},
        {"only an unknown type", section(0, "A", "a.scr", "XYZ"), true, "0:"},
        {"no Function0", section(1, "A", "a.scr", "EMI"), false, "0:"},
        {"a script outside the folder is dropped",
         section(0, "A", "../../x.scr", "EMI") + section(1, "B", "sub/b.scr", "EMI") +
             section(2, "C", "c.scr", "EMI"),
         true, "0: C=c.scr"},
        {"a value counts up to 255 characters", section(0, std::string(300, 'n'), "a.scr", "EMI"), true,
         nullptr},
    };
    for (const Case &c : cases) {
        // What an earlier package loaded never survives a load.
        DynamicFunctionsManager::getInstance()->addFunction("old", "old.scr", "EMI");
        EXPECT_EQ(DynamicFunctionsManager::getInstance()->loadPackage(write(c.text)), c.loaded) << c.name;
        // A null emi selects the truncation check in place of the list comparison.
        if (c.emi)
            EXPECT_EQ(lists()[0], c.emi) << c.name;
        else
            EXPECT_EQ(DynamicFunctionsManager::getInstance()->getFunctionName(0, 0), std::string(255, 'n'));
    }
    // This runs after the last case loaded a function into list 0, so the zero count below shows
    // that a failed load also empties the lists.
    EXPECT_FALSE(
        DynamicFunctionsManager::getInstance()->loadPackage((folder.path() / "missing.dpk").string()));
    EXPECT_EQ(DynamicFunctionsManager::getInstance()->getFunctionCount(0), 0);
}

// A package, and the information file that names it, are small ini files: a FIFO, a device or a
// file far larger is refused at once, and the package's reason names it.
TEST_F(PackageFixture, AFifoADeviceOrAHugeFileIsRefusedAtOnceNamingIt)
{
    specialfiles::Fifo fifo(folder.path() / "pipe.dpk");
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(specialfiles::makeHugeFile(folder.path() / "huge.dpk"));
    const std::pair<std::string, std::string> cases[] = {
        {fifo.string(), "pipe.dpk: is not a regular file"},
        {"/dev/zero", "zero: is not a regular file"},
        {(folder.path() / "huge.dpk").string(),
         "huge.dpk: is too large to be read (104857600 bytes, at most 10485760)"},
    };
    DynamicFunctionsManager *packages = DynamicFunctionsManager::getInstance();
    for (const auto &[path, reason] : cases) {
        EXPECT_FALSE(packages->loadPackage(path)) << path;
        // The reason names only the file's last path component, not the whole path.
        EXPECT_EQ(packages->getLoadError(), reason);
        std::string name, description, file;
        // Reading the information file refuses the same three files.
        EXPECT_FALSE(readPackageInfo(path, name, description, file)) << path;
    }
    EXPECT_TRUE(fifo.done()) << "a load waited on the FIFO";
    EXPECT_TRUE(packages->loadPackage(write(section(0, "A", "a.scr", "EMI"))));
    // A successful load resets the reason to empty.
    EXPECT_EQ(packages->getLoadError(), "");
}

// Our shipped packages fill all seven lists, each script one of the shipped scripts.
TEST_F(PackageFixture, TheSamplePackagesLoadIntoTheSevenLists)
{
    const std::filesystem::path data =
        std::filesystem::path(QUARNEL_SOURCE_DIR) / "assets" / "files" / "Data";
    for (const auto &package : {data / "Diag" / "Indicators.dpk", data / "Test" / "Acceptance.tpk"}) {
        ASSERT_TRUE(DynamicFunctionsManager::getInstance()->loadPackage(package.string())) << package;
        const DynamicFunctionsManager &m = *DynamicFunctionsManager::getInstance();
        for (int category : {0, 1, 2, 3, 5, 6, 8}) {
            ASSERT_GT(m.getFunctionCount(category), 0) << package << " " << category;
            for (int i = 0; i < m.getFunctionCount(category); ++i)
                EXPECT_TRUE(std::filesystem::exists(data / "Script" / m.getFunctionScript(category, i)))
                    << m.getFunctionScript(category, i);
        }
    }
}

} // namespace
