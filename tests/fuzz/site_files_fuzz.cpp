// Reads arbitrary bytes as each file of the site model: a tester configuration in both layouts
// (one that loads must save and load again as the same devices), and the three site data files
// over the sample site. Nothing may crash, hang or leak; the site stays whole.
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/CsvParser.h"
#include "core/catalogue/ConfigurationManager.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A folder of our own, made on first use and removed at exit.
const std::filesystem::path &folder()
{
    // The path is kept on the heap and never deleted. This lets removeFolder, which is registered
    // with atexit before the folder is first made, still read it at exit; a static path object
    // made later would be destroyed first.
    static const std::filesystem::path *const made = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quarnel_site_files_fuzz_XXXXXX").string();
        // mkdtemp creates the folder and rewrites the XXXXXX in the buffer to its name.
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return new std::filesystem::path(pattern);
    }();
    return *made;
}

void removeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder(), ignored);
}

std::string sample(const char *name)
{
    return std::string(QUARNEL_BIN_DIR) + "/Data/" + name;
}

// Counts configured devices reached by each address below Transponder::addressCount and by name,
// so two loads of one file can be compared.
int deviceCount(const Transponder &transponder)
{
    int count = 0;
    for (int address = 0; address < Transponder::addressCount; ++address)
        count += transponder.getStaticSign(static_cast<uint8_t>(address)) != nullptr;
    for (const auto &[name, configured] : transponder.getStaticSignsByName())
        count += configured != nullptr;
    return count;
}

void configuration(const std::string &path, bool ip)
{
    COBS *cobs = COBS::getInstance();
    std::string message;
    CsvParser parser(path, ';', ',');
    // Text that does not load is simply refused; only a load that succeeds is followed by the save
    // and reload round trip.
    if (!cobs->loadConfiguration(parser, message, ip))
        return;
    // Held across the second load, so the first load's devices can still be counted against the
    // reloaded ones.
    const auto loaded = cobs->getLCC(0)->getTransponder(0);
    const std::string saved = (folder() / (ip ? "saved.ip" : "saved.cfg")).string();
    if (!loaded->saveConfiguration(saved, message))
        std::abort();
    CsvParser again(saved, ';', ',');
    if (!cobs->loadConfiguration(again, message, ip) ||
        deviceCount(*cobs->getLCC(0)->getTransponder(0)) != deviceCount(*loaded))
        std::abort();
}

bool siteFile(bool (COBS::*load)(CsvParser &, std::string &), const std::string &path)
{
    // Site data files are parsed with '!' and ',' where tester configurations use ';' and ','.
    CsvParser parser(path, '!', ',');
    std::string message;
    return (COBS::getInstance()->*load)(parser, message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One-time setup: the folder's removal is registered at exit and the full catalogue is loaded.
    static const bool prepared = [] {
        std::atexit(removeFolder);
        ConfigurationManager::getInstance()->load(std::string(QUARNEL_BIN_DIR) + "/quarnel.csv");
        return true;
    }();
    (void)prepared;
    const std::string path = (folder() / "input").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    // Tester configurations are read with the tester catalogue selected; the site files below are
    // read with it cleared.
    ConfigurationManager::getInstance()->setTesterCatalogueSelected(true);
    configuration(path, false);
    configuration(path, true);

    ConfigurationManager::getInstance()->setTesterCatalogueSelected(false);
    COBS *cobs = COBS::getInstance();
    if (siteFile(&COBS::loadSiteDataFile, path))
        cobs->commitSiteLoad();
    // Each device file is read over the sample site, which is loaded again first each time and
    // must load.
    for (auto load : {&COBS::loadSignalDeviceFile, &COBS::loadMessageDeviceFile}) {
        if (!siteFile(&COBS::loadSiteDataFile, sample("Sample.dat")))
            std::abort();
        if (siteFile(load, path))
            cobs->commitSiteLoad();
    }
    // Whatever load was left uncommitted is discarded, and close must succeed before the next
    // input.
    cobs->discardSiteLoad();
    if (!cobs->close())
        std::abort();
    return 0;
}
