/*
 * Checks the number-to-text helpers, hexToInt, folderExists and the version helpers. Tables pair
 * each input with its expected result, and the input is streamed into each failure message so the
 * failing row is named.
 */
#include "core/base/Utilities.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

TEST(Utilities, NumberTexts)
{
    const struct {
        uint16_t value;
        const char *octal;
    } octal[] = {{0, "000"}, {15, "017"}, {255, "377"}, {0x1FF, "777"}, {0x200, "000"}, {0xFFFF, "777"}};
    for (const auto &c : octal)
        EXPECT_EQ(toOctal3(c.value), c.octal) << c.value;

    EXPECT_EQ(toHex2(0x0A), "0A");
    EXPECT_EQ(toHex2(0), "00");
    EXPECT_EQ(toHex2(0xFF), "FF");
    EXPECT_EQ(toHex4(0xBEEF), "BEEF");
    EXPECT_EQ(toHex4(0x0A0B), "0A0B");
    EXPECT_EQ(toHex4(0), "0000");

    const struct {
        uint32_t value;
        int minimum;
        std::string text;
    } binary[] = {
        {5, 8, "00000101"},
        {5, 0, "101"},
        {5, -3, "101"},
        {0, 0, "0"},
        {0, 4, "0000"},
        {static_cast<uint32_t>(-1), 0, std::string(32, '1')},
        {0x80000000u, 0, "1" + std::string(31, '0')},
        {1, 34, std::string(33, '0') + "1"},
    };
    for (const auto &c : binary)
        EXPECT_EQ(toBinary(c.value, c.minimum), c.text) << c.value << "," << c.minimum;

    EXPECT_EQ(toHexString(""), "");
    EXPECT_EQ(toHexString("\xFF"), "FF");
    // The explicit length keeps the trailing zero byte in the string; bytes are written as
    // upper-case pairs joined by single spaces.
    EXPECT_EQ(toHexString(std::string("\x01\xAB\x00", 3)), "01 AB 00");
}

// Characters that are not hex digits are skipped, so "0x1F" reads 0, 1, F = 31, and "1 2" reads
// 0x12. The result stays within 32 bits: FFFFFFFF gives -1, and 100000000 wraps to 0.
TEST(Utilities, HexToIntSkipsNonDigitsAndWraps)
{
    const struct {
        const char *text;
        int value;
    } cases[] = {
        {" 1f ", 31}, {"0x1F", 31}, {"G7", 7},        {"", 0},          {"xyz", 0},
        {"1FH", 31},  {"ff", 255},  {"FFFFFFFF", -1}, {"100000000", 0}, {"1 2", 0x12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hexToInt(c.text), c.value) << '"' << c.text << '"';
}

// Only an existing directory counts; a plain file, a missing path and empty text all give false.
// The folder is removed at the end.
TEST(Utilities, FolderExists)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quarnel_utilities_test";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "file") << "x";
    EXPECT_TRUE(folderExists(folder.string()));
    EXPECT_FALSE(folderExists((folder / "file").string()));
    EXPECT_FALSE(folderExists((folder / "missing").string()));
    EXPECT_FALSE(folderExists(""));
    std::filesystem::remove_all(folder);
}

TEST(Utilities, VersionNamesOfTheOtherPlatform)
{
    // Maps a platform id and major/minor pair to a name. Unknown platforms, including 7 and -1,
    // give "Unknown".
    const struct {
        int platform, major, minor;
        const char *name;
    } cases[] = {
        {platformWin9x, 4, 0, "95"},       {platformWin9x, 4, 10, "98"}, {platformWin9x, 4, 90, "ME"},
        {platformWinNt, 6, 1, "'7'"},      {platformWinNt, 6, 2, "'7'"}, {platformWinNt, 10, 0, "Vista"},
        {platformWinNt, 6, 0, "Vista"},    {platformWinNt, 5, 2, "XP"},  {platformWinNt, 5, 1, "XP"},
        {platformWinNt, 5, 0, "2000"},     {platformWinNt, 4, 0, "NT"},  {platformWinCe, 5, 0, "CE"},
        {platformWin32s, 3, 1, "Unknown"}, {7, 6, 1, "Unknown"},         {-1, 0, 0, "Unknown"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windowsVersionName(c.platform, c.major, c.minor), c.name)
            << c.platform << " " << c.major << "." << c.minor;
}

// On this platform the version comes from uname: the name is sysname, a space and release, and
// major and minor are the first two numbers of release. queryWindowsVersion returns the same
// object on every call.
TEST(Utilities, VersionQueryReportsTheKernel)
{
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    EXPECT_TRUE(isWindowsNt());
    EXPECT_FALSE(isWindows9x());
    EXPECT_EQ(getWindowsVersionName(), std::string(name.sysname) + " " + name.release);
    int major = -1;
    int minor = -1;
    ASSERT_EQ(std::sscanf(name.release, "%d.%d", &major, &minor), 2);
    EXPECT_EQ(getWindowsMajorVersion(), major);
    EXPECT_EQ(getWindowsMinorVersion(), minor);
    EXPECT_EQ(&queryWindowsVersion(), &queryWindowsVersion());
}
