// Site data buffers and their assembly by the transponder.
#include "SiteFixture.h"

#include "configuration/SiteData.h"

#include <vector>

namespace {

// Reads through at() below length(), so anything stored past the length is never compared.
std::vector<int32_t> wordsOf(const SiteData &data)
{
    std::vector<int32_t> words;
    for (int32_t i = 0; i < data.length(); ++i)
        words.push_back(data.at(i));
    return words;
}

SiteData filled(int32_t count, int32_t value = 7)
{
    SiteData data;
    for (int32_t i = 0; i < count; ++i)
        data.push(value);
    return data;
}

// With nothing written, at() answers -1 for in-range indexes such as 0 and 19999 and for any index
// outside, negative or from 20000 up.
TEST(SiteDataTest, EmptyBufferReadsMinusOneEverywhereAndNeverOutside)
{
    SiteData data;
    EXPECT_EQ(data.length(), 0);
    for (int32_t index : {0, 19999, -1, 20000, 1 << 30})
        EXPECT_EQ(data.at(index), -1) << index;
}

// push() keeps the last slot free: after 19999 words a further push is dropped and slot 19999
// still reads -1.
TEST(SiteDataTest, PushStopsOneShortOfTheCapacity)
{
    SiteData data = filled(SiteData::capacity - 1);
    EXPECT_EQ(data.length(), 19999);
    data.push(5);
    EXPECT_EQ(data.length(), 19999);
    EXPECT_EQ(data.at(19999), -1);
}

// append() can fill that last slot: of 100 words only the first fits, at index 19999, and the
// other 99 are dropped.
TEST(SiteDataTest, AppendTakesWhatFitsUpToTheCapacity)
{
    SiteData data = filled(SiteData::capacity - 1, 1);
    const SiteData more = filled(100, 2);
    data.append(more);
    EXPECT_EQ(data.length(), SiteData::capacity);
    EXPECT_EQ(data.at(19999), 2);
    data.append(more); // full: nothing more
    EXPECT_EQ(data.length(), SiteData::capacity);
    data.push(3);
    EXPECT_EQ(data.length(), SiteData::capacity);
}

// The length counts distinct indexes written, not the highest index plus one: indexes 3 and 0 give
// 2 while index 1 still reads -1.
TEST(SiteDataTest, SetAtCountsEachIndexOnceAndIgnoresIndexesOutside)
{
    SiteData data;
    data.setAt(3, 30);
    data.setAt(3, 31);
    data.setAt(0, 1);
    data.setAt(-1, 5);
    data.setAt(20000, 5);
    EXPECT_EQ(data.length(), 2);
    EXPECT_EQ(data.at(3), 31);
    EXPECT_EQ(data.at(1), -1);
}

TEST(SiteDataTest, CopiesTakeTheWordsUpToTheLength)
{
    SiteData source = filled(3, 4);
    const SiteData copy(source);
    EXPECT_EQ(wordsOf(copy), std::vector<int32_t>({4, 4, 4}));
    SiteData assigned = filled(5, 9);
    // Assigning 3 fours over 5 nines leaves no trailing nines within the length.
    assigned = source;
    EXPECT_EQ(wordsOf(assigned), std::vector<int32_t>({4, 4, 4}));
    assigned = assigned;
    EXPECT_EQ(assigned.length(), 3);
    source.clear();
    EXPECT_EQ(source.length(), 0);
    EXPECT_EQ(source.at(0), -1);
}

class TransponderSiteDataTest : public SiteTest {
protected:
    // Cuts the capacity-sized vector to the count getSiteData reports, leaving just the assembled
    // words.
    std::vector<int32_t> assemble(Transponder &tpr)
    {
        std::vector<int32_t> words(SiteData::capacity, 0);
        int count = -1;
        tpr.getSiteData(words, count);
        words.resize(static_cast<size_t>(count));
        return words;
    }
};

TEST_F(TransponderSiteDataTest, AssemblesHeaderAddressRowsAndBlocksInOrder)
{
    SiteData header;
    for (int32_t word : {30, 1, 5, 6})
        header.push(word);
    Transponder tpr(5, header);
    // One address row: 31, device number, C byte 3, C byte 2.
    tpr.setSiteDataWord(0, 31);
    tpr.setSiteDataWord(1, 12);
    tpr.setSiteDataWord(3, 0x22);
    tpr.setSiteDataWord(2, 0x33);
    tpr.addBlockMessageValue(101, 32);
    tpr.addBlockMessageValue(102, 32);
    tpr.addBlockMessageValue(103, 40);
    tpr.addBlockMessageValue(104, 32);
    // Header words, then row words in index order (index 2 before 3 though set later), then code,
    // count and values for each run of one code; 104 returns to 32 but opens a new block.
    const std::vector<int32_t> expected = {30, 1,   5,   6,  31, 12,  0x33, 0x22, 32,
                                           2,  101, 102, 40, 1,  103, 32,   1,    104};
    EXPECT_EQ(assemble(tpr), expected);
    // Assembling again gives the same; a later value starts a new block.
    EXPECT_EQ(assemble(tpr), expected);
    // Assembly closed the block of 104, so 105, also code 32, gets a block of its own.
    tpr.addBlockMessageValue(105, 32);
    std::vector<int32_t> longer = expected;
    longer.insert(longer.end(), {32, 1, 105});
    EXPECT_EQ(assemble(tpr), longer);
}

TEST_F(TransponderSiteDataTest, ACodeOutsideTheBlocksEmptiesEveryBlock)
{
    // Built from a string, not a header buffer, so no header words lead.
    Transponder tpr(5, "UNKNOWN");
    // Without a block value only the header and address rows are assembled.
    tpr.setSiteDataWord(0, 31);
    EXPECT_EQ(assemble(tpr), std::vector<int32_t>({31}));
    for (int32_t code : {31, 101}) {
        tpr.addBlockMessageValue(1, 32);
        tpr.addBlockMessageValue(2, 33);
        // A code that is no block code drops the blocks of 32 and 33 as well.
        tpr.addBlockMessageValue(3, code);
        EXPECT_EQ(assemble(tpr), std::vector<int32_t>({31})) << code;
    }
}

TEST_F(TransponderSiteDataTest, AssemblyWritesNoMoreThanTheRoomGiven)
{
    SiteData header = filled(50, 3);
    Transponder tpr(5, header);
    std::vector<int32_t> words(10, 0);
    words.push_back(-7); // guard word beyond the room given
    int count = 0;
    // Only 10 words fit: the first 10 are written and the guard stays, yet count reports all 50
    // assembled, so callers must compare it with the room.
    tpr.getSiteData(std::span<int32_t>(words.data(), 10), count);
    EXPECT_EQ(count, 50);
    EXPECT_EQ(words[9], 3);
    EXPECT_EQ(words[10], -7);
}

TEST_F(TransponderSiteDataTest, ResetEmptiesEveryBufferAndClearKeepsTheFinishedBlocks)
{
    SiteData header = filled(2, 3);
    Transponder tpr(5, header);
    tpr.setSiteDataWord(0, 31);
    tpr.addBlockMessageValue(1, 32);
    tpr.addBlockMessageValue(2, 33); // closes the block of 32
    tpr.clear();
    // The finished block of 32 and the block code survive a clear; header, rows and open block go.
    EXPECT_EQ(assemble(tpr), std::vector<int32_t>({32, 1, 1}));
    // reset() also drops the finished blocks, leaving nothing to assemble.
    tpr.reset();
    EXPECT_TRUE(assemble(tpr).empty());
}

} // namespace
