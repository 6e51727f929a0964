// The layers of the code base, checked from the include lines: every folder may include its own
// headers and those of folders below it, never one above it or beside it, and only the windows'
// folders may include a Qt header. docs/architecture.md draws the same table.
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folder (below the source root) -> layer. Lower layers never include higher ones; folders of one
// layer stay independent of each other.
const std::map<std::string, int> layerOf = {
    {"platform", 0},
    // The Halvern library stands alone.
    {"encapsulation", 0},
    {"core/base", 1},
    {"core/threads", 2},
    {"core/catalogue", 3},
    {"core/settings", 4},
    {"core/events", 5},
    {"core/log", 5},
    {"statistics", 6},
    {"comms/codec", 7},
    {"comms/link", 8},
    {"comms/hdlc", 9},
    {"comms/manager", 10},
    {"devices", 11},
    {"configuration", 12},
    {"session", 13},
    {"script", 14},
    {"modes", 15},
    // The windows: Qt from here up.
    {"widgets", 20},
    {"components", 21},
    // The windows by family: the pieces they share, then the families (independent of each
    // other), then the main window that opens them all.
    {"forms/common", 22},
    {"forms/signs", 23},
    {"forms/status", 23},
    {"forms/settings", 23},
    {"forms/script", 23},
    {"forms/tools", 23},
    {"forms/main", 24},
    {"portcontrol", 22},
    {"app", 25},
};
const std::set<std::string> qtFolders = {"widgets", "components", "forms", "portcontrol", "app"};

struct SourceFile {
    std::string folder; // as in layerOf
    std::string path;   // for messages
};

// The folder an include line names, by the longest entry of the table it starts with; empty for a
// header beside the including file.
std::string folderOfInclude(const std::string &include)
{
    std::string best;
    for (const auto &[folder, layer] : layerOf) {
        (void)layer;
        if (include.rfind(folder + "/", 0) == 0 && folder.size() > best.size())
            best = folder;
    }
    return best;
}

// The header an #include line names and whether it is quoted ('"') or angled ('<').
bool includedHeader(const std::string &line, std::string &header, char &opening)
{
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return false;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return false;
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<'))
        return false;
    opening = line[at];
    const std::size_t end = line.find(opening == '<' ? '>' : '"', at + 1);
    if (end == std::string::npos)
        return false;
    header = line.substr(at + 1, end - at - 1);
    return true;
}

std::string topFolder(const std::string &folder)
{
    return folder.substr(0, folder.find('/'));
}

// Reads every .h and .cpp below the roots (source/ holds the engine; the Halvern library and the
// windows' folders sit beside it) and returns one line per breach of the layers.
std::vector<std::string> checkLayers(const fs::path &projectRoot)
{
    std::vector<std::string> faults;
    std::set<std::pair<std::string, std::string>> topIncludes;

    std::vector<std::pair<fs::path, std::string>> roots = {{projectRoot / "source", ""}};
    for (const char *gui : {"encapsulation", "widgets", "components", "forms", "portcontrol", "app"})
        roots.emplace_back(projectRoot / gui, gui);

    for (const auto &[root, prefix] : roots) {
        if (!fs::is_directory(root))
            continue;
        for (const auto &item : fs::recursive_directory_iterator(root)) {
            const std::string extension = item.path().extension().string();
            if (!item.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            std::string relative = fs::relative(item.path().parent_path(), root).generic_string();
            if (relative == ".")
                relative.clear();
            std::string folder =
                prefix.empty() ? relative : (relative.empty() ? prefix : prefix + "/" + relative);
            // A file in a sub-folder of a listed folder belongs to that folder.
            while (!folder.empty() && !layerOf.count(folder) && folder.find('/') != std::string::npos)
                folder = folder.substr(0, folder.rfind('/'));
            const std::string where = fs::relative(item.path(), projectRoot).generic_string();
            if (!layerOf.count(folder)) {
                faults.push_back(where + ": folder '" + folder + "' has no layer");
                continue;
            }
            std::ifstream in(item.path());
            std::string line;
            while (std::getline(in, line)) {
                std::string header;
                char opening = 0;
                if (!includedHeader(line, header, opening))
                    continue;
                if (opening == '<') {
                    if (header.size() > 1 && header[0] == 'Q' &&
                        std::isupper(static_cast<unsigned char>(header[1])) &&
                        !qtFolders.count(topFolder(folder)))
                        faults.push_back(where + ": Qt header <" + header + "> below the windows");
                    continue;
                }
                const std::string target = folderOfInclude(header);
                if (target.empty() || target == folder)
                    continue;
                if (topFolder(target) != topFolder(folder))
                    topIncludes.emplace(topFolder(folder), topFolder(target));
                if (layerOf.at(target) >= layerOf.at(folder))
                    faults.push_back(where + ": includes " + header + " (" + target + " is not below " +
                                     folder + ")");
            }
        }
    }
    for (const auto &[from, to] : topIncludes)
        if (from < to && topIncludes.count({to, from}))
            faults.push_back("folders " + from + " and " + to + " include each other");
    return faults;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const auto &line : lines)
        text += line + "\n";
    return text;
}

void write(const fs::path &path, const std::string &text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace

TEST(Layers, TheCodeBaseKeepsItsLayers)
{
    const std::vector<std::string> faults = checkLayers(QUARNEL_SOURCE_DIR);
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(Layers, EachKindOfBreachIsReported)
{
    TempProgramFolder project;
    const fs::path root = project.path();
    write(root / "source/core/log/Logger.h",
          "#include \"core/base/DataPacket.h\"\n#include \"core/threads/Lock.h\"\n");
    write(root / "source/core/base/DataPacket.h", "#pragma once\n");
    write(root / "source/comms/link/Driver.cpp", "#include \"devices/Sign.h\"\n");
    write(root / "source/devices/Sign.h", "#include \"comms/link/Driver.h\"\n");
    write(root / "source/core/threads/Lock.h", "#include \"core/base/Helper.h\"\n");
    write(root / "source/core/base/Helper.h", "#include \"core/threads/Other.h\"\n");
    write(root / "source/statistics/Counts.cpp", "#include <QString>\n");
    write(root / "source/newfolder/Thing.h", "#pragma once\n");
    write(
        root / "forms/main/TFormMain.cpp",
        "#include <QMainWindow>\n#include \"core/log/Logger.h\"\n#include \"forms/status/TFormStatus.h\"\n");
    write(root / "forms/status/TFormStatus.cpp", "#include \"forms/signs/TFormSetMS3.h\"\n");
    write(root / "forms/Loose.cpp", "#include <QWidget>\n");

    const std::string report = joined(checkLayers(root));
    EXPECT_NE(report.find("source/comms/link/Driver.cpp: includes devices/Sign.h"), std::string::npos)
        << report;
    EXPECT_NE(report.find("folders comms and devices include each other"), std::string::npos) << report;
    EXPECT_NE(report.find("source/core/base/Helper.h: includes core/threads/Other.h"), std::string::npos)
        << report;
    EXPECT_NE(report.find("source/statistics/Counts.cpp: Qt header <QString> below the windows"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("folder 'newfolder' has no layer"), std::string::npos) << report;
    EXPECT_EQ(report.find("Logger.h"), std::string::npos) << report;
    EXPECT_EQ(report.find("TFormMain.cpp"), std::string::npos) << report;
    // One window family may not reach into another; a window outside every family has no layer.
    EXPECT_NE(report.find("forms/status/TFormStatus.cpp: includes forms/signs/TFormSetMS3.h"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("folder 'forms' has no layer"), std::string::npos) << report;
    // Lock.h may include core/base (below it); Helper.h including core/threads is the breach.
    EXPECT_EQ(report.find("Lock.h"), std::string::npos) << report;
}
