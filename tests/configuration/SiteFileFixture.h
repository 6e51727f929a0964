#pragma once
// The set-up of the file loader tests: the site fixture with the shipped catalogue loaded, the
// operator's questions answered by recording fakes, and files written into the program folder.
#include "SiteFixture.h"

#include "configuration/ConfigurationFile.h"
#include "configuration/LCC.h"
#include "core/base/CsvParser.h"
#include "support/RecordingOperatorPrompt.h"
#include "support/RecordingProgressView.h"
#include "support/RecordingSignTypeChooser.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

class SiteFileTest : public SiteTest {
protected:
    SiteFileTest()
    {
        ConfigurationManager::getInstance()->load(std::string(QUARNEL_BIN_DIR) + "/quarnel.csv");
        m_prompt = RecordingOperatorPrompt::install();
        m_chooser = RecordingSignTypeChooser::install();
        m_progress = RecordingProgressView::install();
    }
    ~SiteFileTest() override
    {
        RecordingOperatorPrompt::uninstall();
        RecordingSignTypeChooser::uninstall();
        RecordingProgressView::uninstall();
        Signaller::setMessagePump(nullptr);
    }

    // Writes the text (line ends as given) into the program folder and returns its path.
    std::string write(const std::string &name, const std::string &text) const
    {
        const std::string path = (m_folder.path() / name).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    static std::string sample(const std::string &name)
    {
        return std::string(QUARNEL_BIN_DIR) + "/Data/" + name;
    }
    static std::string read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The tester configuration: transponder 0 of LCC 0.
    bool loadConfiguration(const std::string &path, std::string &message)
    {
        CsvParser parser(path, ';', ',');
        return COBS::getInstance()->loadConfiguration(parser, message, ConfigurationFile::isIpLayout(path));
    }
    static std::shared_ptr<Transponder> transponder0()
    {
        const std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
        return lcc ? lcc->getTransponder(0) : nullptr;
    }

    // The site data files, through the site parser's rules.
    using SiteLoad = bool (COBS::*)(CsvParser &, std::string &);
    static bool loadSite(SiteLoad load, const std::string &path, std::string &message)
    {
        CsvParser parser(path, '!', ',');
        return (COBS::getInstance()->*load)(parser, message);
    }
    // The three sample site files, committed.
    static bool loadSampleSite(std::string &message)
    {
        return loadSite(&COBS::loadSiteDataFile, sample("Sample.dat"), message) &&
               loadSite(&COBS::loadSignalDeviceFile, sample("Sample.sig"), message) &&
               loadSite(&COBS::loadMessageDeviceFile, sample("Sample.mss"), message) &&
               COBS::getInstance()->commitSiteLoad();
    }

    std::shared_ptr<RecordingOperatorPrompt> m_prompt;
    std::shared_ptr<RecordingSignTypeChooser> m_chooser;
    std::shared_ptr<RecordingProgressView> m_progress;
};
