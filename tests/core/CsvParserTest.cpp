/*
 * Tests the comment-and-separator field reader by writing small files into a fresh temporary
 * folder. readAll records each getNextField result, with its line number, end-of-line flag and
 * final false, as one string per call. The tables cover trimming, comments, empty fields and mixes
 * of CR and LF. Other tests cover refused special files, the progress percentage from the named
 * constructor, reopening with part of a line unread, very long lines and random binary input. The
 * last test checks that a copied CsvSyntaxException keeps its message.
 */
#include "core/base/CsvParser.h"
#include "core/base/CsvSyntaxException.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

class CsvParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarnel_csv_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable std::string,
        // copied into m_folder only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    // remove_all deletes the folder together with every file the test wrote.
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string write(const std::string &content, const std::string &name = "data.csv")
    {
        const std::string path = (m_folder / name).string();
        // Binary mode writes the bytes as given, so CR, NUL and high bytes reach the parser
        // unchanged.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::filesystem::path m_folder;
};

// Every getNextField call up to the one that returns false, each shown as
// field@line, then "$" for end of line and "#" for the false result.
std::vector<std::string> readAll(CsvParser &parser)
{
    std::vector<std::string> calls;
    // The guard ends the loop after 100000 calls, so a parser that never returns false cannot hang
    // the test.
    for (int guard = 0; guard < 100000; ++guard) {
        std::string field;
        bool endOfLine = false;
        const bool more = parser.getNextField(field, endOfLine);
        // The line number is read after the call, so the final call shows the line after the last
        // one read.
        calls.push_back(field + "@" + std::to_string(parser.getLineNumber()) + (endOfLine ? "$" : "") +
                        (more ? "" : "#"));
        if (!more)
            break;
    }
    return calls;
}

} // namespace

TEST_F(CsvParserTest, FieldsLinesAndComments)
{
    using Calls = std::vector<std::string>;
    // The rows show that one more call after the last line end returns an empty field, the next
    // line number, end of line and false. A separator just before the line end adds no field, but
    // blanks after it do. Empty and comment-only lines still count. Quotes carry no meaning. CR LF
    // is one line end, while a lone CR is one and LF then CR is two.
    const struct {
        const char *what;
        std::string content;
        char comment;
        char separator;
        Calls calls;
    } cases[] = {
        {"empty middle field", "a,,b\n", ';', ',', {"a@1", "@1", "b@1$", "@2$#"}},
        {"comment after fields", "a, b ;note\n", ';', ',', {"a@1", "b@1$", "@2$#"}},
        {"whole-line comment and empty line count", ";whole line\n\nx\n", ';', ',', {"x@3$", "@4$#"}},
        {"fields trimmed", "  a  ,b\n", ';', ',', {"a@1", "b@1$", "@2$#"}},
        {"trailing separator", "a,\n", ';', ',', {"a@1$", "@2$#"}},
        {"trailing separator and blanks", "a,  \n", ';', ',', {"a@1", "@1$", "@2$#"}},
        {"blank before comment character", " ;c\n", ';', ',', {"@1$", "@2$#"}},
        {"site data comment", "!x\ny!z\n", '!', ',', {"y@2$", "@3$#"}},
        {"space as both", " skipped\na  b;c\n", ' ', ' ', {"a@2", "@2", "b;c@2$", "@3$#"}},
        {"quotes are ordinary", "\"x,y\",z\n", ';', ',', {"\"x@1", "y\"@1", "z@1$", "@2$#"}},
        {"no final line end", "a,b", ';', ',', {"a@1", "b@1$#"}},
        {"CR LF", "a\r\nb\r\n", ';', ',', {"a@1$", "b@2$", "@3$#"}},
        {"lone CR", "a\rb\r", ';', ',', {"a@1$", "b@2$", "@3$#"}},
        {"LF CR is two", "a\n\rb", ';', ',', {"a@1$", "b@3$#"}},
        {"mixed", "a\r\n\r\nb\n\rc", ';', ',', {"a@1$", "b@3$", "c@5$#"}},
        {"empty file", "", ';', ',', {"@1$#"}},
        {"blank line only", "\r\n", ';', ',', {"@2$#"}},
        {"separator alone", ",", ';', ',', {"@1$#"}},
        {"control bytes are blanks, DEL and high bytes are not",
         "\t a\x01 ,\x7F\xE9\n",
         ';',
         ',',
         {"a@1", "\x7F\xE9@1$", "@2$#"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new parser for each row, so no state carries from one row to the next.
        CsvParser parser(c.comment, c.separator);
        ASSERT_TRUE(parser.open(write(c.content)));
        EXPECT_EQ(readAll(parser), c.calls);
    }
}

TEST_F(CsvParserTest, NullBytesAreKept)
{
    CsvParser parser(';', ',');
    // The explicit length keeps the NUL inside the file text, and it comes back inside the field.
    ASSERT_TRUE(parser.open(write(std::string("a\0b,c", 5))));
    EXPECT_EQ(readAll(parser), (std::vector<std::string>{std::string("a\0b@1", 5), "c@1$#"}));
}

TEST_F(CsvParserTest, MissingFileReadsAsEmpty)
{
    const std::string missing = (m_folder / "missing.csv").string();
    // The named constructor does not fail on a missing file. rewind reports false, reading gives
    // only the final empty call, progress is 0, and getFileName gives the name without its folder.
    CsvParser named(missing, ';', ',');
    EXPECT_FALSE(named.rewind());
    EXPECT_EQ(readAll(named), std::vector<std::string>{"@1$#"});
    EXPECT_EQ(named.getPercentRead(), 0);
    EXPECT_EQ(named.getFileName(), "missing.csv");

    CsvParser unnamed(';', ',');
    EXPECT_FALSE(unnamed.open(missing));
    EXPECT_FALSE(unnamed.rewind());
    // A path ending in '/' names the folder, which open refuses as well, and the failed opens
    // leave the file name empty.
    EXPECT_FALSE(unnamed.open(m_folder.string() + "/"));
    EXPECT_EQ(unnamed.getFileName(), "");
}

// The four readers hand it the files the engineer names: a FIFO, a device or a file far larger
// than any real one is not opened, at once, and the reason names it.
TEST_F(CsvParserTest, FifoDeviceAndHugeFilesAreRefusedWithoutWaiting)
{
    specialfiles::Fifo fifo(m_folder / "pipe.csv");
    ASSERT_TRUE(fifo.made());
    const std::filesystem::path huge = m_folder / "huge.csv";
    ASSERT_TRUE(specialfiles::makeHugeFile(huge));
    // The paths are a FIFO, /dev/zero, a device that never ends, and the oversized file.
    const std::string paths[] = {fifo.string(), "/dev/zero", huge.string()};
    for (const std::string &path : paths) {
        CsvParser named(path, ';', ',');
        EXPECT_FALSE(named.rewind()) << path;
        EXPECT_EQ(readAll(named), std::vector<std::string>{"@1$#"}) << path;
        // rfind with position 0 returns 0 only when the reason starts with the file name and ': '.
        EXPECT_EQ(named.getOpenError().rfind(named.getFileName() + ": ", 0), 0u) << named.getOpenError();
        // openFailure joins the caller's message and the reason with one space.
        EXPECT_EQ(named.openFailure("unable to open config file."),
                  "unable to open config file. " + named.getOpenError());
    }
    EXPECT_TRUE(fifo.done()) << "an open waited on the FIFO";

    // A file that can be read opens again and clears the reason; a missing one gives none.
    CsvParser parser(';', ',');
    EXPECT_FALSE(parser.open(huge.string()));
    EXPECT_TRUE(parser.open(write("a,b\n", "ok.csv")));
    EXPECT_EQ(parser.getOpenError(), "");
    // A missing file leaves no reason, so openFailure returns the caller's message alone.
    EXPECT_FALSE(parser.open((m_folder / "missing.csv").string()));
    EXPECT_EQ(parser.openFailure("unable to open config file."), "unable to open config file.");
}

TEST_F(CsvParserTest, NamedConstructorMeasuresAndWaitsForRewind)
{
    std::string content;
    for (int i = 0; i < 10; ++i)
        content += "row_" + std::to_string(i) + ",xyz\n"; // 10 bytes a line
    const std::string path = write(content, "sub.csv");
    CsvParser parser(path, ';', ',');
    EXPECT_EQ(parser.getFileName(), "sub.csv");
    // The named constructor measures the file and leaves it read to the end, so progress stays at
    // 100 until rewind.
    EXPECT_EQ(parser.getPercentRead(), 100);
    // Left at the end of the file until reopened.
    EXPECT_EQ(readAll(parser), std::vector<std::string>{"@1$#"});

    ASSERT_TRUE(parser.rewind());
    EXPECT_EQ(parser.getLineNumber(), 0);
    EXPECT_EQ(parser.getPercentRead(), 0);
    std::string field;
    bool endOfLine = false;
    parser.getNextField(field, endOfLine);
    // Reading the first field takes in the whole first line: 10 of 100 bytes gives 10 percent.
    EXPECT_EQ(parser.getPercentRead(), 10);
    parser.skipLine();
    for (int i = 0; i < 4; ++i) {
        parser.getNextField(field, endOfLine);
        parser.skipLine();
    }
    EXPECT_EQ(parser.getPercentRead(), 50);
    EXPECT_EQ(parser.getLineNumber(), 5);
    readAll(parser);
    EXPECT_EQ(parser.getPercentRead(), 100);
    EXPECT_EQ(parser.getLineNumber(), 11);
}

TEST_F(CsvParserTest, ReopeningKeepsAPendingRemainderUnlessSkipped)
{
    CsvParser parser(';', ',');
    const std::string path = write("a,b\nc\n");
    ASSERT_TRUE(parser.open(path));
    std::string field;
    bool endOfLine = false;
    parser.getNextField(field, endOfLine);
    ASSERT_EQ(field, "a");

    // Reopening resets the line count but keeps the unread rest of the earlier line, so 'b' comes
    // next.
    ASSERT_TRUE(parser.open(path));
    EXPECT_EQ(parser.getLineNumber(), 0);
    EXPECT_TRUE(parser.getNextField(field, endOfLine));
    EXPECT_EQ(field, "b");

    parser.getNextField(field, endOfLine);
    // After that leftover, the file is read again from its start.
    ASSERT_EQ(field, "a");
    // skipLine drops the rest of the line, so this reopen reads the file from its first field.
    parser.skipLine();
    ASSERT_TRUE(parser.open(path));
    EXPECT_EQ(readAll(parser), (std::vector<std::string>{"a@1", "b@1$", "c@2$", "@3$#"}));

    // close also resets the line count, and reading afterwards gives only the final empty call.
    parser.close();
    EXPECT_EQ(parser.getLineNumber(), 0);
    EXPECT_EQ(readAll(parser), std::vector<std::string>{"@1$#"});
}

TEST_F(CsvParserTest, VeryLongLine)
{
    // The field is 1 MiB long, followed by one more field and CR LF.
    const std::string longField(1 << 20, 'x');
    CsvParser parser(';', ',');
    ASSERT_TRUE(parser.open(write(longField + ",y\r\nz")));
    std::string field;
    bool endOfLine = false;
    EXPECT_TRUE(parser.getNextField(field, endOfLine));
    EXPECT_EQ(field, longField);
    EXPECT_EQ(readAll(parser), (std::vector<std::string>{"y@1$", "z@2$#"}));
}

// A line of millions of fields is read in one pass: taking each field off the front of the line
// made such a line cost time quadratic in its length and never finish.
TEST_F(CsvParserTest, MultiMegabyteLineOfFieldsIsReadInOnePass)
{
    // 4 << 20 is 4194304 single-letter fields, each followed by a comma, 8 MiB in all.
    constexpr size_t fieldCount = 4u << 20;
    std::string line(fieldCount * 2, ',');
    for (size_t i = 0; i < fieldCount; ++i)
        line[i * 2] = static_cast<char>('a' + i % 26);
    CsvParser parser(';', ',');
    // The line ends with a blank and a comment holding ',x'. The blank gives an empty last field
    // with end of line, and the comment text is skipped, so the loop stops there.
    ASSERT_TRUE(parser.open(write(line + " ;comment ,x\nlast")));
    std::string field;
    bool endOfLine = false;
    size_t fields = 0;
    bool inOrder = true;
    while (parser.getNextField(field, endOfLine) && !endOfLine) {
        inOrder = inOrder && field == std::string(1, static_cast<char>('a' + fields % 26));
        ++fields;
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(fields, fieldCount);
    EXPECT_EQ(field, "");
    EXPECT_EQ(parser.getLineNumber(), 1);
    EXPECT_EQ(readAll(parser), std::vector<std::string>{"last@2$#"});
}

TEST_F(CsvParserTest, BinaryJunkCountsEveryLineEndOnce)
{
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> pick(0, 255);
    for (int round = 0; round < 50; ++round) {
        // Lengths run from 0 to 2040 bytes in steps of 8.
        std::string junk(static_cast<size_t>(pick(random)) * 8, '\0');
        for (char &c : junk) {
            const int r = pick(random);
            // Plenty of line ends, separators and comments among the junk.
            c = static_cast<char>(r < 20 ? '\r' : r < 40 ? '\n' : r < 60 ? ',' : r < 70 ? ';' : pick(random));
        }
        int lineEnds = 0;
        // Counts line ends as the table rows define them: each LF, and each CR not directly
        // followed by LF. So CR LF counts once and LF CR twice.
        for (size_t i = 0; i < junk.size(); ++i)
            if (junk[i] == '\n' || (junk[i] == '\r' && (i + 1 == junk.size() || junk[i + 1] != '\n')))
                ++lineEnds;

        CsvParser parser(';', ',');
        ASSERT_TRUE(parser.open(write(junk)));
        const std::vector<std::string> calls = readAll(parser);
        // Fewer than 100000 calls means readAll stopped on false, not on its guard.
        ASSERT_LT(calls.size(), 100000u);
        EXPECT_EQ(parser.getLineNumber(), lineEnds + 1) << "round " << round;
        // No recorded call may hold a line end, separator or comment character; the markers
        // readAll adds use none of these.
        for (const std::string &call : calls)
            EXPECT_EQ(call.find_first_of("\r\n,;"), std::string::npos);
    }
}

TEST(CsvSyntaxException, CarriesItsMessage)
{
    try {
        throw CsvSyntaxException("Line 3: bad stores code");
    } catch (const CsvSyntaxException &e) {
        // The copy must carry the same message as the caught exception.
        const CsvSyntaxException copy = e;
        EXPECT_EQ(copy.getMessage(), "Line 3: bad stores code");
    }
}
