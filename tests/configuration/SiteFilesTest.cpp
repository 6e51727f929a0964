// The site data files of LCC mode: what the sample site builds, the message and line of every
// fault, the mended header and address-row rules, the operator's questions, and the atomic load.
#include "SiteFileFixture.h"

#include "core/settings/Messages.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/DynamicVMSMM.h"
#include "devices/DynamicVMSSET.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"
#include "support/SpecialFiles.h"

#include <vector>

namespace {

// Assembles the transponder's site data into a capacity-sized vector and cuts it to the reported
// count.
std::vector<int32_t> siteData(Transponder &transponder)
{
    std::vector<int32_t> words(SiteData::capacity);
    int count = 0;
    transponder.getSiteData(words, count);
    words.resize(static_cast<size_t>(count));
    return words;
}

// Null when COBS has no LCC of that number; otherwise whatever that LCC returns for the address.
std::shared_ptr<Transponder> transponderAt(int lcc, uint8_t address)
{
    const std::shared_ptr<LCC> found = COBS::getInstance()->getLCC(lcc);
    return found ? found->getTransponder(address) : nullptr;
}

// True only when the sign at the address exists and is of type Live, since dynamic_cast of a null
// or other-typed pointer gives null; the transponder itself must not be null.
template <class Live> bool hasLive(const std::shared_ptr<Transponder> &transponder, uint8_t address)
{
    return dynamic_cast<Live *>(transponder->getDynamicSign(address)) != nullptr;
}

// The header words the sample site gives each of its transponders, ahead of that transponder's own
// rows and blocks.
const std::vector<int32_t> sampleHeader = {16, 3, 1, 0, 1,   2, 10, 2, 3, 75, 3, 16, 2,
                                           1,  0, 1, 4, 145, 4, 30, 2, 5, 6,  7, 8};

class SiteFilesTest : public SiteFileTest {
protected:
    SiteFilesTest() { ConfigurationManager::getInstance()->setTesterCatalogueSelected(false); }

    // Loads the text as an outstation site data file into a new site and commits it.
    bool loadSiteData(const std::string &text, std::string &message)
    {
        // The commit runs only when the load succeeded.
        return loadSite(&COBS::loadSiteDataFile, write("site.dat", text), message) &&
               COBS::getInstance()->commitSiteLoad();
    }
    // A site of one transponder, 001/2/005, for the device files.
    void siteOfOneTransponder()
    {
        std::string message;
        // Two EMI tables of zero rows and one address row for LCC 2, transponder 5, device 1; the
        // load is left uncommitted so a device file load can continue it.
        ASSERT_TRUE(loadSite(&COBS::loadSiteDataFile,
                             write("one.dat", "10, 442, 0\n10, 443, 0\n1F, 1, 001/2/005/001, X, 1, 1\n"),
                             message))
            << message;
    }
};

TEST_F(SiteFilesTest, TheSampleSiteBuildsItsLccsTranspondersDataAndDevices)
{
    std::string message;
    ASSERT_TRUE(loadSampleSite(message)) << message;
    COBS *cobs = COBS::getInstance();
    EXPECT_EQ(cobs->getAddress(), 1);
    // LCCs are numbered 2 and 3 as the addresses give, not counted from 0.
    EXPECT_EQ(cobs->getLCCCount(), 2);
    ASSERT_TRUE(cobs->getLCC(2) && cobs->getLCC(3));
    EXPECT_EQ(cobs->getLCC(2)->getTransponderCount(), 2);

    // Header data, each transponder's own address rows, its blocks.
    auto expected = [](std::vector<int32_t> rowsAndBlocks) {
        std::vector<int32_t> words = sampleHeader;
        words.insert(words.end(), rowsAndBlocks.begin(), rowsAndBlocks.end());
        return words;
    };
    // Transponder 005 has two rows, each 31, device number, C byte 3, C byte 2, then blocks of
    // code, count and values: 32 with two values, 40 and 64 with one each.
    EXPECT_EQ(siteData(*transponderAt(2, 5)),
              expected({31, 1, 31, 7, 31, 2, 43, 4, 32, 2, 1, 2, 40, 1, 3, 64, 1, 4}));
    // Transponder 006 has a single row and three one-value blocks.
    EXPECT_EQ(siteData(*transponderAt(2, 6)), expected({31, 1, 10, 3, 32, 1, 1, 40, 1, 2, 64, 1, 3}));
    EXPECT_EQ(siteData(*transponderAt(3, 8)), expected({31, 1, 2, 2, 32, 2, 1, 2, 40, 1, 3, 64, 1, 4}));

    // Devices by kind, with the signal file's default SAC.
    const std::shared_ptr<Transponder> t005 = transponderAt(2, 5);
    ASSERT_TRUE(hasLive<DynamicEMI>(t005, 1) && hasLive<DynamicEMI>(t005, 2));
    EXPECT_EQ(dynamic_cast<DynamicEMI *>(t005->getDynamicSign(1))->getDefaultSac(), 1);
    EXPECT_EQ(t005->getStaticSign(2)->getMnemonic(), "EMI443");
    EXPECT_EQ(t005->getStaticSign(2)->getSerialNumber(), "UNKNOWN");
    EXPECT_EQ(t005->getStaticSign(3)->getMnemonic(), "EMS2X16");
    EXPECT_TRUE(hasLive<DynamicEMS>(t005, 3));
    EXPECT_TRUE(hasLive<DynamicVMSSET>(t005, 4));
    EXPECT_TRUE(hasLive<DynamicVMSCIE>(transponderAt(2, 6), 3));
    EXPECT_TRUE(hasLive<DynamicVMSMM>(transponderAt(3, 8), 4));
    EXPECT_EQ(transponderAt(3, 8)->getStaticSign(3)->getGeographicAddress(), "M1/0125J");

    // The site catalogue gained the types and drive codes the files name.
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    ASSERT_TRUE(catalogue->findMatrixIndicator("EMI442") && catalogue->findMatrixIndicator("EMI443"));
    EXPECT_TRUE(catalogue->findMessageSign("EMS3X18"));
    EXPECT_EQ(catalogue->findVariMessageSign("VMS_CIE")->getProtocol(), 2);
    const auto stop = catalogue->findAspect("STOP");
    // Drive codes are looked up by the pair of sign type id and aspect id.
    const auto driveCode =
        catalogue->findAspectDriveCode(catalogue->findMatrixIndicator("EMI443")->getId(), stop->getId());
    ASSERT_TRUE(driveCode);
    EXPECT_EQ(driveCode->getDriveCode(), 0x11);
    EXPECT_TRUE(m_prompt->questions.empty());
    // Each of the three files loaded closes the progress view once.
    EXPECT_EQ(m_progress->closes, 3);
    std::string caption;
    std::string status;
    cobs->getProgressTexts(caption, status);
    // The progress texts are left as the last file set them.
    EXPECT_EQ(caption, "\n\nLoading LCC data file: Sample.mss");
    EXPECT_EQ(status, "loading...");
    EXPECT_EQ(cobs->getProgressPercentage(), 100);
    // One per electronic address of the site data file, one per device entry.
    EXPECT_EQ(m_sink->count(WM_COBS_LOAD_PROGRESS), 15u + 5u + 6u);
}

// Header types and drive codes are hex: 10, 1E and 1F give 16, 30 and 31, and 0A gives 10. In the
// first case 10, 442, 1, 3, 0A, 3 writes 16, count 1, SAC 3, drive code 10, adapt SAC 3, and the
// EMI type 442 is not written; the row then gives 31, device 2, C byte 3 as 0x1F is 31, C byte 2
// as 7.
TEST_F(SiteFilesTest, SiteDataFieldsBuildTheHeaderAndRows)
{
    const struct {
        const char *what;
        const char *text;
        std::vector<int32_t> words;
    } cases[] = {
        {"one indicator table and one row",
         "10, 442, 1, 3, 0A, 3\n1F, 1, 001/2/005/002, X, 7, 1F",
         {16, 1, 3, 10, 3, 31, 2, 31, 7}},
        // Zero counts write nothing; an empty table ends like a full one; an empty count is 0.
        {"zero counts",
         "10, 442, 0\n10, 443, 1, 1, 0, 1\n1E, \n1F, 1, 001/2/005/001, X, 1, 1",
         {16, 1, 1, 0, 1, 31, 1, 1, 1}},
        {"one quote off each field's end",
         "1E, 1, 5\", 6\"\n1F, 1, 001/2/005/001\", X, 1\", 1",
         {30, 1, 5, 6, 31, 1, 1, 1}},
        {"a section over several lines, 0x20 after 0x64 ends the file",
         "1F\n1\n001/2/005/001\nX\n1\n1\n64, 1, 001/2/005/003\n20, bad rest",
         {31, 1, 1, 1, 100, 1, 3}},
    };
    // In the third case one trailing quote comes off each field, so 5" reads as 5; in the fourth
    // each field sits on its own line and the 64 row writes 100, 1, 3.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string message;
        ASSERT_TRUE(loadSiteData(c.text, message)) << message;
        EXPECT_EQ(COBS::getInstance()->getAddress(), 1);
        EXPECT_EQ(siteData(*transponderAt(2, 5)), c.words);
    }
}

TEST_F(SiteFilesTest, EachSiteDataFaultNamesItsFieldAndLine)
{
    const struct {
        const char *text;
        const char *message;
        int line;
    } cases[] = {
        {"30", "invalid or unknown header type \"30\"", 1},
        {"1E, 0\n\n1E, 0", "invalid or unknown header type \"1E\"", 3},
        {"10, x4", "invalid EMI type \"EMIx4\"", 1},
        {"10, 442, y", "invalid row number \"y\"", 1},
        {"1E, 100001", "invalid row number \"100001\"", 1},
        {"10, 442, 1,\n z", "invalid SAC number \"z\"", 2},
        {"10, 442, 1, 1, 1FF", "invalid drive code \"1FF\"", 1},
        {"10, 442, 1, 1, 0, q", "invalid adapt SAC number \"q\"", 1},
        {"1E, 1, 5, w", "invalid data byte \"w\"", 1},
        {"1F, 1, 001/1/005/001", "invalid electronic address \"001/1/005/001\"", 1},
        {"1F, 1, 001/2/005/001, X, c", "invalid header C byte 2 \"c\"", 1},
        {"1F, 1, 001/2/005/001, X, 1, GG", "invalid header C byte 3 \"GG\"", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string message;
        EXPECT_FALSE(loadSite(&COBS::loadSiteDataFile, write("bad.dat", c.text), message));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(COBS::getInstance()->getLineNumber(), c.line);
        // A failed load leaves nothing to commit.
        EXPECT_FALSE(COBS::getInstance()->commitSiteLoad());
    }
    std::string message;
    // A missing file gives the bare message, without the reason the special files below add after
    // it.
    EXPECT_FALSE(loadSite(&COBS::loadSiteDataFile, (m_folder.path() / "none.dat").string(), message));
    EXPECT_EQ(message, "unable to open outsite data file.");
}

// A FIFO, a device or a file far larger than any site's is refused by each site file loader at
// once, and the message names it.
TEST_F(SiteFilesTest, EachLoaderRefusesAFifoADeviceOrAHugeFileAtOnce)
{
    specialfiles::Fifo fifo(m_folder.path() / "pipe.dat");
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(specialfiles::makeHugeFile(m_folder.path() / "huge.dat"));
    const std::pair<SiteLoad, std::string> loads[] = {
        {&COBS::loadSiteDataFile, "unable to open outsite data file. "},
        {&COBS::loadSignalDeviceFile, "unable to open signal device data file. "},
        {&COBS::loadMessageDeviceFile, "unable to open non-signal device data file. "},
    };
    // Each reason follows the loader's message after one space and names the file by its last path
    // part, so /dev/zero shows as zero.
    const std::pair<std::string, std::string> files[] = {
        {fifo.string(), "pipe.dat: is not a regular file"},
        {"/dev/zero", "zero: is not a regular file"},
        {(m_folder.path() / "huge.dat").string(),
         "huge.dat: is too large to be read (104857600 bytes, at most 10485760)"},
    };
    // Nine loads: every loader meets every special file.
    for (const auto &[load, text] : loads)
        for (const auto &[path, reason] : files) {
            // The device files go on from a site.
            if (load != &COBS::loadSiteDataFile)
                siteOfOneTransponder();
            std::string message;
            EXPECT_FALSE(loadSite(load, path, message)) << path;
            EXPECT_EQ(message, text + reason);
            // Drops whatever site load remains, including the one siteOfOneTransponder began,
            // before the next round.
            COBS::getInstance()->discardSiteLoad();
        }
    EXPECT_TRUE(fifo.done()) << "a load waited on the FIFO";

    // The tester configuration reader likewise.
    specialfiles::Fifo configuration(m_folder.path() / "pipe.cfg");
    ASSERT_TRUE(configuration.made());
    std::string message;
    // The configuration reader splits on ';' rather than '!', yet refuses the pipe the same way.
    EXPECT_FALSE(loadConfiguration(configuration.string(), message));
    EXPECT_EQ(message, "unable to open config file. pipe.cfg: is not a regular file");
    EXPECT_TRUE(configuration.done()) << "the load waited on the FIFO";
}

TEST_F(SiteFilesTest, EachDeviceFileFaultNamesItsFieldAndLine)
{
    const std::string entry = "M25/4321A, 001/2/005/001, Y, 0, S442, N, A, N, 1, 0, 0, 0, 11";
    const struct {
        bool signal;
        std::string text;
        const char *message;
    } cases[] = {
        {true, "M25/4321, 001/2/005/001", "invalid geographic address M25/4321"},
        {true, "M25/4321A, 1/2/5/1", "invalid address \"1/2/5/1\" "},
        {true, "M25/4321A, 001/2/005/001, y", "invalid commissioned flag \"y\" "},
        {true, "M25/4321A, 001/2/005/001, Y, 2, 3, x", "invalid registered subsystem code \"x\" "},
        {true, "M25/4321A, 001/2/005/001, Y, 0, S442, N, C", "invalid tidal symbol \"C\" "},
        {true, "M25/4321A, 001/2/005/001, Y, 0, S442, N, A, N, 1, 0, 1, r",
         "invalid rountine control office number \"r\" "},
        {true, "M25/4321A, 001/2/005/001, Y, 0, S442, N, A, N, 1, 0, 0, 0, s",
         "invalid highest speed SAC \"s\" "},
        {false, "M25/4321A, 001/2/005/001, Y, 0, S102, maybe", "invalid strategic flag \"maybe\" "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A new uncommitted site each round, as the failed load discards the previous one.
        siteOfOneTransponder();
        std::string message;
        EXPECT_FALSE(loadSite(c.signal ? &COBS::loadSignalDeviceFile : &COBS::loadMessageDeviceFile,
                              write("bad.dev", entry + "\n" + c.text), message));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(COBS::getInstance()->getLineNumber(), 2);
        // The failure discarded the site being loaded.
        EXPECT_FALSE(COBS::getInstance()->commitSiteLoad());
    }
}

TEST_F(SiteFilesTest, SignalEntriesSkipOneTrailingFieldAndKeepExistingDevices)
{
    siteOfOneTransponder();
    // Two box control office numbers, then the highest speed SAC; a trailing field is passed over.
    std::string message;
    ASSERT_TRUE(
        loadSite(&COBS::loadSignalDeviceFile,
                 write("a.sig", "M25/4321A, 001/2/005/001, Y, 0, S442, N, A, N, 7, 0, 0, 2, 3, 4, 11, x\n"
                                "M25/4322A, 001/2/005/002, Y, 0, S443, N, A, N, 1, 0, 0, 0, 11\n"
                                "M25/4321A, 001/2/005/001, Y, 0, S442, N, A, N, 9, 0, 0, 0, 11\n"),
                 message))
        << message;
    ASSERT_TRUE(COBS::getInstance()->commitSiteLoad());
    const std::shared_ptr<Transponder> transponder = transponderAt(2, 5);
    ASSERT_TRUE(hasLive<DynamicEMI>(transponder, 2));
    // The second entry for address 1 left the first one's devices as they were.
    EXPECT_EQ(dynamic_cast<DynamicEMI *>(transponder->getDynamicSign(1))->getDefaultSac(), 7);
    // The repeated entry added no sign: addresses 1 and 2 make the count 2.
    EXPECT_EQ(transponder->getSignCount(), 2);
}

// Lines whose sign code is unknown (199 and xyz) are gathered and put to the operator in one
// question after the file is read; 103 is known and becomes an EMS2X12 sign.
TEST_F(SiteFilesTest, UnrecognisedEntriesArePutToTheOperator)
{
    const std::string file = "M25/4321A, 001/2/005/001, Y, 0, S103, N\n"
                             "M25/4322A, 001/2/005/002, Y, 0, S199, N\n"
                             "M25/4323A, 001/2/005/003, Y, 0, Sxyz, N, ignored rest\n";
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        siteOfOneTransponder();
        m_prompt->questions.clear();
        m_prompt->answer = answer;
        std::string message;
        // The load's result follows the answer, and neither answer sets a message.
        EXPECT_EQ(loadSite(&COBS::loadMessageDeviceFile, write("a.mss", file), message), answer);
        EXPECT_EQ(message, "");
        ASSERT_EQ(m_prompt->questions.size(), 1u);
        EXPECT_EQ(m_prompt->questions[0],
                  "Unrecognised sign type: 199 at Geographic Address: M25/4322A on line number 2\n\r"
                  "Unrecognised sign type: xyz at Geographic Address: M25/4323A on line number 3\n\r\n\r"
                  "DEVICE.MSS contains 2 unrecognised entries. Do you want to continue?");
        // No aborts the load, so nothing is left to commit; Yes lets the commit go through.
        EXPECT_EQ(COBS::getInstance()->isAborted(), !answer);
        EXPECT_EQ(COBS::getInstance()->commitSiteLoad(), answer);
    }
    // The last round answered Yes and committed, so address 1 holds the known 103 entry.
    EXPECT_EQ(transponderAt(2, 5)->getStaticSign(1)->getMnemonic(), "EMS2X12");
}

TEST_F(SiteFilesTest, TheOperatorChoosesTheKindOfSomeVmsCodes)
{
    siteOfOneTransponder();
    using Answer = SignTypeChooser::Answer;
    // The answers are taken in turn: VMS_CIE applied to all, a cancel, then TR2095 for one entry
    // only.
    m_chooser->answers = {Answer{true, "VMS_CIE", true}, Answer{false, "", false},
                          Answer{true, "TR2095", false}};
    std::string message;
    // Yes to the closing question, so the cancelled 216, counted as unrecognised, does not stop
    // the load.
    m_prompt->answer = true;
    ASSERT_TRUE(loadSite(&COBS::loadMessageDeviceFile,
                         write("vms.mss", "M25/4321A, 001/2/005/001, Y, 0, S220, N\n"
                                          "M25/4322A, 001/2/005/002, Y, 0, S220, N\n"
                                          "M25/4323A, 001/2/005/003, Y, 0, S216, N\n"
                                          "M25/4324A, 001/2/005/004, Y, 0, S221, N\n"),
                         message))
        << message;
    // Code 220 asked once (applied to all), 216 cancelled, 221 answered.
    ASSERT_EQ(m_chooser->questions.size(), 3u);
    EXPECT_EQ(m_chooser->questions[0].label,
              "Please confirm sign type: 220\n\rGeographic Address: M25/4321A on line number 1\n\r");
    EXPECT_EQ(m_chooser->questions[0].applyToAllCaption, "&Apply to All following 220");
    // Only the 220 question allows multi-message signs.
    EXPECT_TRUE(m_chooser->questions[0].multiMessageAllowed);
    EXPECT_EQ(m_chooser->questions[1].code, 216);
    EXPECT_FALSE(m_chooser->questions[1].multiMessageAllowed);
    EXPECT_FALSE(m_chooser->questions[2].multiMessageAllowed);
    // The cancel is warned about at once and then counted among the unrecognised entries.
    EXPECT_EQ(m_prompt->warnings, std::vector<std::string>{"DEVICE 216 will be imported as 'UNKNOWN' type."});
    ASSERT_EQ(m_prompt->questions.size(), 1u);
    EXPECT_NE(m_prompt->questions[0].find("DEVICE.MSS contains 1 unrecognised entries."), std::string::npos);
    ASSERT_TRUE(COBS::getInstance()->commitSiteLoad());
    const std::shared_ptr<Transponder> transponder = transponderAt(2, 5);
    EXPECT_TRUE(hasLive<DynamicVMSCIE>(transponder, 1));
    EXPECT_TRUE(hasLive<DynamicVMSCIE>(transponder, 2));
    // The cancelled 216 got no dynamic sign, while TR2095 for 221 built a DynamicVMSSET.
    EXPECT_EQ(transponder->getDynamicSign(3), nullptr);
    EXPECT_TRUE(hasLive<DynamicVMSSET>(transponder, 4));

    // The choices applied to all are forgotten with the file.
    siteOfOneTransponder();
    m_chooser->questions.clear();
    ASSERT_TRUE(loadSite(&COBS::loadMessageDeviceFile,
                         write("again.mss", "M25/4321A, 001/2/005/001, Y, 0, S220, N\n"), message));
    // 220 is asked again on the new file's first line.
    EXPECT_EQ(m_chooser->questions.size(), 1u);
}

TEST_F(SiteFilesTest, AnAbortedLoadIsNeverASuccessAndLeavesTheSiteAsItWas)
{
    std::string message;
    ASSERT_TRUE(loadSampleSite(message)) << message;
    const std::shared_ptr<LCC> lcc2 = COBS::getInstance()->getLCC(2);
    const int indicators = ConfigurationManager::getInstance()->getMatrixIndicatorCount();

    // Aborted through the progress notification while the operator would say Yes.
    m_prompt->answer = true;
    // The pump runs from inside the load, so the abort arrives mid-file.
    Signaller::setMessagePump([] { COBS::getInstance()->setAborted(true); });
    EXPECT_FALSE(loadSite(&COBS::loadSiteDataFile,
                          write("new.dat", "10, 999, 1, 1, 0, 1\n1F, 1, 001/4/007/001, X, 1, 1"), message));
    Signaller::setMessagePump(nullptr);
    // The aborted load was discarded, so nothing is left to commit.
    EXPECT_FALSE(COBS::getInstance()->commitSiteLoad());
    // A new site load for the device file to build on.
    ASSERT_TRUE(loadSite(&COBS::loadSiteDataFile, sample("Sample.dat"), message));
    Signaller::setMessagePump([] { COBS::getInstance()->setAborted(true); });
    EXPECT_FALSE(loadSite(&COBS::loadMessageDeviceFile,
                          write("unknown.mss", "M25/4321A, 001/2/005/001, Y, 0, S199, N\n"
                                               "M25/4322A, 001/2/005/002, Y, 0, S102, N\n"),
                          message));
    Signaller::setMessagePump(nullptr);
    // The abort ended the device load before the unknown 199 could be put to the operator.
    EXPECT_TRUE(m_prompt->questions.empty());

    // The committed site is untouched, and the catalogue lost what the failed loads added.
    EXPECT_EQ(COBS::getInstance()->getLCC(2), lcc2);
    EXPECT_EQ(COBS::getInstance()->getLCC(4), nullptr);
    EXPECT_FALSE(ConfigurationManager::getInstance()->findMatrixIndicator("EMI999"));
    EXPECT_EQ(ConfigurationManager::getInstance()->getMatrixIndicatorCount(), indicators);
    EXPECT_TRUE(hasLive<DynamicEMS>(lcc2->getTransponder(5), 3));
}

// On each call the pump tries a nested site load, a configuration load, a close and a commit while
// the outer load runs; close and commit fail, refusals are recorded, and the outer load still
// succeeds.
TEST_F(SiteFilesTest, ASecondLoadOrACloseWhileALoadRunsIsRefused)
{
    std::string message;
    ASSERT_TRUE(loadSampleSite(message)) << message;
    const std::shared_ptr<LCC> lcc2 = COBS::getInstance()->getLCC(2);
    std::vector<std::string> refusals;
    // Both start true and are joined with &&, so one failed call keeps them false.
    bool closed = true;
    bool committed = true;
    Signaller::setMessagePump([&] {
        COBS *cobs = COBS::getInstance();
        std::string inner;
        if (!loadSite(&COBS::loadSiteDataFile, sample("Sample.dat"), inner))
            refusals.push_back(inner);
        CsvParser parser(sample("Conf/Sample.cfg"), ';', ',');
        if (!cobs->loadConfiguration(parser, inner, false))
            refusals.push_back(inner);
        closed = closed && cobs->close();
        committed = committed && cobs->commitSiteLoad();
        // This discard does not drop the running load: the signal file load and the commit below
        // still succeed on it.
        cobs->discardSiteLoad();
    });
    EXPECT_TRUE(loadSite(&COBS::loadSiteDataFile, sample("Sample.dat"), message)) << message;
    Signaller::setMessagePump(nullptr);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(committed);
    ASSERT_FALSE(refusals.empty());
    EXPECT_EQ(refusals.front(), COBS::loadRunningMessage);
    // The load went on undisturbed; the running site is still there until the new one is committed.
    EXPECT_EQ(COBS::getInstance()->getLCC(2), lcc2);
    EXPECT_TRUE(loadSite(&COBS::loadSignalDeviceFile, sample("Sample.sig"), message)) << message;
    EXPECT_TRUE(COBS::getInstance()->commitSiteLoad());
    // The commit puts a new LCC 2 object in place instead of changing the old one.
    EXPECT_NE(COBS::getInstance()->getLCC(2), lcc2);
    // Whoever still holds the old LCC has a working one.
    EXPECT_TRUE(hasLive<DynamicEMI>(lcc2->getTransponder(5), 1));
    // With no load running, close succeeds.
    EXPECT_TRUE(COBS::getInstance()->close());
}

} // namespace
