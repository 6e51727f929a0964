/*
 * Tests IniFile, which parses an ini file into sections and keys matched without regard to case,
 * answers reads with defaults and buffer limits, applies edits in memory and writes them back with
 * save. It also tests DataFile::read, which loads the raw text and refuses anything that is not a
 * regular file of modest size. The fixture gives each test a fresh temporary folder and a file
 * path inside it, with helpers that write and read raw bytes and count the folder's entries. The
 * tests cover parsing, integer conversion with clamping, mixed line ends, edits that keep comments
 * and layout, saving with kept permissions, reloading, refused special files, failed saves and
 * round trips of random bytes.
 */
#include "platform/IniFile.h"
#include "platform/DataFile.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

using platform::IniFile;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarnel_ini_XXXXXX").string();
        // An assertion in SetUp ends the test before m_path is used.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_path = (m_folder / "quarnel.ini").string();
    }
    void TearDown() override
    {
        ::chmod(m_folder.c_str(), 0700);
        std::filesystem::remove_all(m_folder);
    }

    // Binary mode keeps line ends exactly as given, so a test controls CR and LF itself.
    void write(const std::string &content) { std::ofstream(m_path, std::ios::binary) << content; }
    std::string contents() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Also counts any temporary file a save might leave behind.
    size_t filesInFolder() const
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_folder), {}));
    }

    std::filesystem::path m_folder;
    std::string m_path;
};

// Drops the calling thread's right to bypass file permissions (effective as root, too), so a
// read-only folder really is read-only to it. Capabilities are per thread on Linux.
bool dropFileCapabilities()
{
    // A pid of 0 in the header addresses the calling thread; version 3 uses two 32-bit data words.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // cap / 32 picks the word and cap % 32 the bit, so capability 33 would clear bit 1 of data[1].
    // Only the effective set is cleared, which is what the kernel's permission checks use.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

// Each line exercises one parsing rule. Trailing blanks are trimmed, and quotes that match are
// stripped while mismatched ones stay. The first of two keys that differ only in case wins. A
// semicolon after a value stays in it, and a line without '=' is no key. A section header may be
// padded, and a repeated section in another case merges into the first, where a repeated key is
// ignored.
const char *const sample = "; Quarnel settings\r\n"
                           "[General]\r\n"
                           "Name = Quarnel  \r\n"
                           "Quoted=\"  spaced  \"\r\n"
                           "Single='x'\r\n"
                           "Mismatch=\"abc'\r\n"
                           "Empty=\r\n"
                           "EmptyQuotes=\"\"\r\n"
                           "Dup=first\r\n"
                           "dup=second\r\n"
                           "Inline=a ; kept\r\n"
                           "no equals sign\r\n"
                           "\r\n"
                           "; about the next section\r\n"
                           " [ Spaced ] \r\n"
                           "  Key  =v\r\n"
                           "[general]\r\n"
                           "Later=merged\r\n"
                           "NAME=ignored\r\n";

} // namespace

TEST_F(IniFileTest, ReadsLikeTheProfileFunctions)
{
    write(sample);
    // buffer 0 means no limit. Any other size acts like a C buffer that keeps room for its
    // terminator: 4 returns "Qua", 1 returns "", and 3 cuts the default to "de".
    const IniFile ini(m_path);
    const struct {
        const char *section, *key, *defaultValue;
        size_t buffer;
        const char *value;
    } cases[] = {
        {"GENERAL", "name", "-", 0, "Quarnel"},
        {"General", "Quoted", "-", 0, "  spaced  "},
        {"General", "Single", "-", 0, "x"},
        {"General", "Mismatch", "-", 0, "\"abc'"},
        {"General", "Empty", "def", 0, ""},
        {"General", "EmptyQuotes", "def", 0, ""},
        {"General", "DUP", "-", 0, "first"},
        {"General", "Inline", "-", 0, "a ; kept"},
        {"General", "no equals sign", "-", 0, "-"},
        {"spaced", "key", "-", 0, "v"},
        {"General", "Later", "-", 0, "merged"},
        {"Missing", "Name", "default", 0, "default"},
        {"General", "Missing", "default", 0, "default"},
        {"General", "Name", "-", 4, "Qua"},
        {"General", "Name", "-", 8, "Quarnel"},
        {"General", "Name", "-", 1, ""},
        {"General", "Missing", "default", 3, "de"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, c.defaultValue, c.buffer), c.value)
            << c.section << "/" << c.key << " buffer " << c.buffer;

    EXPECT_TRUE(ini.hasSection("SPACED"));
    EXPECT_FALSE(ini.hasSection("Quarnel"));
    // The second [general] adds no name; the spelling seen first is kept.
    EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"General", "Spaced"}));
    // Keys come once each, in the order first seen, across both parts of the section; NAME is not
    // listed again.
    EXPECT_EQ(ini.keyNames("general"),
              (std::vector<std::string>{"Name", "Quoted", "Single", "Mismatch", "Empty", "EmptyQuotes", "Dup",
                                        "Inline", "Later"}));
    EXPECT_TRUE(ini.keyNames("Missing").empty());
}

TEST_F(IniFileTest, IntegersReadLikeTheProfileFunction)
{
    IniFile ini(m_path);
    const struct {
        const char *text;
        int value;
    } cases[] = {
        {"12", 12},
        {"  -12", -12},
        {"+7", 7},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-0x10", -16},
        {"12abc", 12},
        {"1 2", 1},
        {"\"42\"", 42},
        {"abc", 77},
        {"", 77},
        {"-", 77},
        {"0x", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"0xFFFFFFFF", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
    };
    // Each value is written and read back on the same object without saving, so reads see unsaved
    // edits.
    for (const auto &c : cases) {
        // Parsing skips leading blanks, takes a sign and an optional 0x prefix, and stops at the
        // first character that is not a digit. With no digit the default comes back, yet "0x"
        // gives 0 from its zero. Values past the int range clamp, so 0xFFFFFFFF (4294967295) gives
        // INT_MAX.
        ini.writeString("Numbers", "Value", c.text);
        EXPECT_EQ(ini.readInteger("numbers", "VALUE", 77), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(ini.readInteger("Numbers", "Missing", -5), -5);
}

TEST_F(IniFileTest, LineEndsOfEitherPlatformAndNoFinalLineEnd)
{
    // A lone CR, CR LF, LF and LF CR all end lines, and the last line needs no end.
    write("[A]\rone=1\n[B]\r\ntwo=2\n\rthree=3");
    IniFile ini(m_path);
    EXPECT_EQ(ini.readInteger("A", "one", 0), 1);
    EXPECT_EQ(ini.readInteger("B", "two", 0), 2);
    EXPECT_EQ(ini.readInteger("B", "three", 0), 3);
    EXPECT_EQ(ini.keyNames("B"), (std::vector<std::string>{"two", "three"}));
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFile)
{
    write("; head\n[One]\nA=1\n\n; belongs to Two\n[Two]\nb=2\n[one]\nC=3\n");
    IniFile ini(m_path);
    ini.writeString("ONE", "a", "10");             // replaced in place, spelling kept
    ini.writeString("one", "New", "n");            // after the section's last key
    ini.writeString("Two", "B", "line1\r\nline2"); // cannot add lines of its own
    ini.writeString("Three", "T", "3");            // a new section at the end
    ini.writeString("One", "C", "30");             // a key of the section's second part
    // CR and LF inside a value each become a space, so "line1\r\nline2" reads "line1  line2" with
    // two spaces and adds no key.
    EXPECT_EQ(ini.readString("two", "b", ""), "line1  line2");
    EXPECT_EQ(ini.keyNames("Two"), std::vector<std::string>{"b"});
    ini.deleteKey("Two", "b");
    // Deleting b and writing it again leaves it where [Two]'s key was.
    ini.writeString("Two", "b", "again");
    EXPECT_TRUE(ini.save());
    // A save writes CR LF line ends and keeps comments and blank lines. A replaced key keeps its
    // old spelling "A". New stays in the first [One] part, ahead of Two's comment, and a blank
    // line comes before the new [Three].
    EXPECT_EQ(contents(), "; head\r\n[One]\r\nA=10\r\nNew=n\r\n\r\n; belongs to Two\r\n[Two]\r\nb=again\r\n"
                          "[one]\r\nC=30\r\n\r\n[Three]\r\nT=3\r\n");
}

TEST_F(IniFileTest, DeleteKeyRemovesEveryOccurrence)
{
    write("[S]\nk=1\nK=2\nother=x\n[s]\nk=3\n[T]\nk=4\n");
    IniFile ini(m_path);
    // Section and key both match without case, so both parts of [S] lose k and K, while [T] keeps
    // its own k.
    ini.deleteKey("s", "K");
    EXPECT_EQ(ini.readString("S", "k", "gone"), "gone");
    EXPECT_EQ(ini.readString("S", "other", ""), "x");
    EXPECT_EQ(ini.readString("T", "k", ""), "4");
    // Deleting from a section that does not exist changes nothing.
    ini.deleteKey("Missing", "k");
    EXPECT_EQ(ini.keyNames("S"), std::vector<std::string>{"other"});
}

TEST_F(IniFileTest, MissingFileSaveAndRoundTrip)
{
    IniFile ini(m_path);
    EXPECT_TRUE(ini.sectionNames().empty());
    // A missing file is empty content, and reloading it counts as success.
    EXPECT_TRUE(ini.reload());
    ini.writeString("Tester", "ComPort", "3");
    ini.writeString("Ports", "COM3", "/dev/serial/by-id/usb-x");
    // A 1 MiB value must survive the save and the reread.
    ini.writeString("Tester", "Long", std::string(1 << 20, 'v'));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(filesInFolder(), 1u); // no temporary file left behind
    // A file created by save gets mode 0644.
    EXPECT_EQ(std::filesystem::status(m_path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);

    const IniFile again(m_path);
    EXPECT_EQ(again.readInteger("tester", "comport", 0), 3);
    EXPECT_EQ(again.readString("PORTS", "com3", ""), "/dev/serial/by-id/usb-x");
    EXPECT_EQ(again.readString("Tester", "Long", "").size(), size_t{1} << 20);
    EXPECT_EQ(again.path(), m_path);

    // The old file's permissions survive a save.
    ::chmod(m_path.c_str(), 0600);
    // When the file exists, its mode is kept across the save.
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(std::filesystem::status(m_path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(IniFileTest, ReloadSeesChangesAndKeepsContentWhenUnreadable)
{
    write("[S]\nk=1\n");
    IniFile ini(m_path);
    write("[S]\nk=2\n");
    EXPECT_TRUE(ini.reload());
    EXPECT_EQ(ini.readInteger("S", "k", 0), 2);

    std::filesystem::remove(m_path);
    // With a folder in the file's place, reload fails and keeps the content already read (k=2),
    // while a fresh IniFile on that path starts empty.
    std::filesystem::create_directory(m_path);
    EXPECT_FALSE(ini.reload());
    EXPECT_EQ(ini.readInteger("S", "k", 0), 2);
    EXPECT_TRUE(IniFile(m_path).sectionNames().empty());
}

// A FIFO, a device or a file far larger than any ini file is refused at once, naming it; the
// content read before stays.
TEST_F(IniFileTest, FifoDeviceAndHugeFileAreRefusedWithoutWaitingAndNamed)
{
    using Status = platform::DataFile::Status;
    write("[S]\nk=1\n");
    IniFile ini(m_path);
    const std::filesystem::path fifoPath = m_folder / "pipe.ini";
    specialfiles::Fifo fifo(fifoPath);
    ASSERT_TRUE(fifo.made());
    const std::filesystem::path huge = m_folder / "huge.ini";
    ASSERT_TRUE(specialfiles::makeHugeFile(huge));
    struct Case {
        std::string path;
        Status status;
        std::string error;
    };
    // Errors name only the file's last path component. The huge file is 100 MiB against a limit of
    // 10 MiB. A missing file gets its own status and the system's error text, and data changes
    // only when the status is Opened.
    const Case cases[] = {
        {fifoPath.string(), Status::Refused, "pipe.ini: is not a regular file"},
        {"/dev/zero", Status::Refused, "zero: is not a regular file"},
        {huge.string(), Status::Refused,
         "huge.ini: is too large to be read (104857600 bytes, at most 10485760)"},
        {m_folder.string(), Status::Refused, m_folder.filename().string() + ": is a folder, not a file"},
        {(m_folder / "missing.ini").string(), Status::Missing, "missing.ini: No such file or directory"},
        {m_path, Status::Opened, ""},
    };
    for (const Case &c : cases) {
        std::string data = "untouched";
        std::string error;
        EXPECT_EQ(platform::DataFile::read(c.path, data, error), c.status) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(data, c.status == Status::Opened ? "[S]\nk=1\n" : "untouched") << c.path;
    }

    // An IniFile on a refused path starts empty and keeps the refusal in error(), prefixed with
    // the file's name.
    for (const std::string &path : {fifoPath.string(), std::string("/dev/zero"), huge.string()}) {
        IniFile refused(path);
        EXPECT_TRUE(refused.sectionNames().empty()) << path;
        EXPECT_NE(refused.error().find(platform::DataFile::nameOf(path) + ": "), std::string::npos)
            << refused.error();
    }
    EXPECT_TRUE(fifo.done()) << "an open waited on the FIFO";
    // The object opened earlier still reloads its regular file with no error.
    EXPECT_TRUE(ini.reload());
    EXPECT_TRUE(ini.error().empty());
    EXPECT_EQ(ini.readInteger("S", "k", 0), 1);
}

TEST_F(IniFileTest, FailedSaveKeepsTheOldFile)
{
    write("[S]\nk=old\n");
    IniFile ini(m_path);
    ini.writeString("S", "k", "new");

    // The folder is gone.
    IniFile elsewhere((m_folder / "missing" / "quarnel.ini").string());
    elsewhere.writeString("S", "k", "v");
    // A file in a folder that does not exist cannot be saved.
    EXPECT_FALSE(elsewhere.save());

    // The file's place is taken by a folder.
    IniFile blocked((m_folder / "blocked").string());
    std::filesystem::create_directory(m_folder / "blocked");
    blocked.writeString("S", "k", "v");
    EXPECT_FALSE(blocked.save());
    // Only quarnel.ini and the blocking folder remain, so the failed save left no extra file.
    EXPECT_EQ(filesInFolder(), 2u);

    // The folder is not writable.
    ASSERT_EQ(::chmod(m_folder.c_str(), 0555), 0);
    bool skipped = false;
    bool saved = true;
    // Capabilities belong to a thread, so the drop and the save both run on this worker. If the
    // probe can still create a file, permissions are not enforced here and the test is skipped.
    std::thread worker([&] {
        dropFileCapabilities();
        const int probe = ::open((m_folder / "probe").c_str(), O_CREAT | O_WRONLY, 0600);
        if (probe >= 0) {
            ::close(probe);
            skipped = true;
            return;
        }
        saved = ini.save();
    });
    worker.join();
    ::chmod(m_folder.c_str(), 0700);
    if (skipped)
        GTEST_SKIP() << "cannot make a folder read-only here";
    EXPECT_FALSE(saved);
    // The failed save must leave the old bytes untouched.
    EXPECT_EQ(contents(), "[S]\nk=old\n");
    EXPECT_EQ(filesInFolder(), 2u);
}

TEST_F(IniFileTest, BinaryJunkSurvivesARoundTrip)
{
    // A fixed seed makes every run produce the same bytes.
    std::mt19937 random(99);
    std::uniform_int_distribution<int> pick(0, 255);
    for (int round = 0; round < 30; ++round) {
        // The length runs from 0 to 255 times 16 bytes, up to 4080.
        std::string junk(static_cast<size_t>(pick(random)) * 16, '\0');
        for (char &c : junk) {
            const int r = pick(random);
            // Of 256 draws, 16 give LF, 8 CR, 8 '[', 8 ']', 16 '=' and 4 ';'. The rest give mostly
            // 'a' to 'd', and one in eight of them a random byte, which may be NUL.
            c = r < 16   ? '\n'
                : r < 24 ? '\r'
                : r < 32 ? '['
                : r < 40 ? ']'
                : r < 56 ? '='
                : r < 60 ? ';'
                         : static_cast<char>(pick(random) % 8 == 0 ? pick(random) : 'a' + pick(random) % 4);
        }
        write(junk);
        IniFile ini(m_path);
        // Whatever the junk parses to, the saved text must parse back to the same sections, keys
        // and values.
        ASSERT_TRUE(ini.save());
        const IniFile again(m_path);
        ASSERT_EQ(again.sectionNames(), ini.sectionNames()) << "round " << round;
        for (const std::string &section : ini.sectionNames()) {
            ASSERT_EQ(again.keyNames(section), ini.keyNames(section));
            for (const std::string &key : ini.keyNames(section))
                ASSERT_EQ(again.readString(section, key, "?"), ini.readString(section, key, "?"));
        }
    }
}
