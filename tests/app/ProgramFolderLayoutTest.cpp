// The build lays the shipped files into the program folder with assets/LayOut.cmake on every build:
// a rebuild brings new shipped versions of files the user left alone, lays out what is missing, and
// keeps every file the user changed there (quarnel.ini with its [Ports], samples, data).
#include "support/FileText.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ProgramFolderLayout : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(shipped / "Data/Conf");
        fs::create_directories(generated / "Docs");
        fs::create_directories(program);
    }

    static void write(const fs::path &path, const std::string &text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    // One build's lay-out step.
    bool layOut()
    {
        const std::string command =
            std::string("\"") + QUARNEL_CMAKE_COMMAND + "\" \"-DSOURCES=" + shipped.string() + "|" +
            generated.string() + "\" \"-DDEST=" + program.string() + "\" \"-DMANIFEST=" + manifest.string() +
            "\" -P \"" + QUARNEL_SOURCE_DIR + "/assets/LayOut.cmake\"";
        return run(command);
    }

    // A command's success, its output dropped.
    static bool run(const std::string &command)
    {
        return std::system((command + " > /dev/null").c_str()) == 0;
    }

    TempProgramFolder temp;
    fs::path shipped = temp.path() / "files";
    fs::path generated = temp.path() / "generated";
    fs::path program = temp.path() / "bin";
    fs::path manifest = temp.path() / "laid-out.txt";
};

TEST_F(ProgramFolderLayout, ARebuildKeepsWhatTheUserChangedAndUpdatesTheRest)
{
    write(shipped / "quarnel.ini", "[Serial]\r\nPort=1\r\n");
    write(shipped / "quarnel.csv", "catalogue 1\r\n");
    write(shipped / "Data/Conf/Sample.cfg", "EMI442, 1\r\n");
    write(generated / "Docs/Quarnel User Manual.pdf", "%PDF-1 first");
    ASSERT_TRUE(layOut());
    EXPECT_EQ(readFile(program / "quarnel.ini"), "[Serial]\r\nPort=1\r\n");
    EXPECT_EQ(readFile(program / "Docs/Quarnel User Manual.pdf"), "%PDF-1 first");

    // The engineer's settings and a sample of theirs; a shipped file removed by hand.
    write(program / "quarnel.ini", "[Serial]\r\nPort=3\r\n[Ports]\r\nCOM3=/dev/serial/by-id/usb-x\r\n");
    write(program / "Data/Conf/Sample.cfg", "EMI442, 9\r\n");
    fs::remove(program / "quarnel.csv");
    // The next version of everything.
    write(shipped / "quarnel.ini", "[Serial]\r\nPort=2\r\n");
    write(shipped / "Data/Conf/Sample.cfg", "EMI442, 2\r\n");
    write(shipped / "quarnel.csv", "catalogue 2\r\n");
    write(generated / "Docs/Quarnel User Manual.pdf", "%PDF-1 second");
    ASSERT_TRUE(layOut());
    EXPECT_EQ(readFile(program / "quarnel.ini"),
              "[Serial]\r\nPort=3\r\n[Ports]\r\nCOM3=/dev/serial/by-id/usb-x\r\n");
    EXPECT_EQ(readFile(program / "Data/Conf/Sample.cfg"), "EMI442, 9\r\n");
    EXPECT_EQ(readFile(program / "quarnel.csv"), "catalogue 2\r\n") << "a missing file is laid out again";
    EXPECT_EQ(readFile(program / "Docs/Quarnel User Manual.pdf"), "%PDF-1 second") << "untouched: updated";

    // A third build still keeps them, and a file the user put back as shipped follows again.
    write(program / "Data/Conf/Sample.cfg", "EMI442, 2\r\n");
    write(shipped / "Data/Conf/Sample.cfg", "EMI442, 3\r\n");
    ASSERT_TRUE(layOut());
    EXPECT_EQ(readFile(program / "quarnel.ini"),
              "[Serial]\r\nPort=3\r\n[Ports]\r\nCOM3=/dev/serial/by-id/usb-x\r\n");
    EXPECT_EQ(readFile(program / "Data/Conf/Sample.cfg"), "EMI442, 3\r\n");
}

// A program folder laid out before the manifest existed: files equal to the shipped ones are
// taken as laid out, any other is the user's.
TEST_F(ProgramFolderLayout, AFolderWithoutAManifestKeepsFilesThatDiffer)
{
    write(shipped / "quarnel.ini", "[Serial]\r\nPort=1\r\n");
    write(shipped / "quarnel.csv", "catalogue 1\r\n");
    write(program / "quarnel.ini", "[Serial]\r\nPort=5\r\n");
    write(program / "quarnel.csv", "catalogue 1\r\n");
    ASSERT_TRUE(layOut());
    EXPECT_EQ(readFile(program / "quarnel.ini"), "[Serial]\r\nPort=5\r\n");
    write(shipped / "quarnel.csv", "catalogue 2\r\n");
    write(shipped / "quarnel.ini", "[Serial]\r\nPort=2\r\n");
    ASSERT_TRUE(layOut());
    EXPECT_EQ(readFile(program / "quarnel.csv"), "catalogue 2\r\n");
    EXPECT_EQ(readFile(program / "quarnel.ini"), "[Serial]\r\nPort=5\r\n");
}

// The lay-out is a step of every build, not only of a build whose shipped files changed: a shipped
// file deleted from the program folder is back after the next build, one the user changed is kept,
// and a placeholder that keeps an empty folder in the repository never reaches the program folder.
// A small project builds with the build's own rule (assets/LayOutTarget.cmake) and generator.
TEST_F(ProgramFolderLayout, EveryBuildLaysOutADeletedShippedFileAgain)
{
    write(shipped / "Readme.txt", "read me\r\n");
    write(shipped / "quarnel.ini", "[Serial]\r\nPort=1\r\n");
    fs::create_directories(shipped / "Data/Script");
    write(shipped / "Data/Sample.sig", "signals\r\n");
    write(shipped / ".keep", "");
    write(shipped / "Data/Script/.keep", "");
    const fs::path project = temp.path() / "project";
    fs::create_directories(project);
    write(project / "CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(layout LANGUAGES NONE)\n"
                                      "include(\"" QUARNEL_SOURCE_DIR "/assets/LayOutTarget.cmake\")\n"
                                      "quarnel_lay_out_target(lay_out SOURCES \"" +
                                          shipped.string() + "\" DEST \"" + program.string() +
                                          "\" MANIFEST \"" + manifest.string() + "\")\n");
    const std::string build =
        "\"" QUARNEL_CMAKE_COMMAND "\" --build \"" + (project / "build").string() + "\"";
    ASSERT_TRUE(run("\"" QUARNEL_CMAKE_COMMAND "\" -S \"" + project.string() + "\" -B \"" +
                    (project / "build").string() + "\" -G \"" QUARNEL_CMAKE_GENERATOR "\""));
    ASSERT_TRUE(run(build));
    EXPECT_EQ(readFile(program / "Readme.txt"), "read me\r\n");
    EXPECT_EQ(readFile(program / "Data/Sample.sig"), "signals\r\n");
    EXPECT_FALSE(fs::exists(program / ".keep"));
    EXPECT_FALSE(fs::exists(program / "Data/Script/.keep"));

    // The engineer deletes the readme and a sample to get them back, and changes the settings.
    fs::remove(program / "Readme.txt");
    fs::remove(program / "Data/Sample.sig");
    write(program / "quarnel.ini", "[Serial]\r\nPort=4\r\n");
    ASSERT_TRUE(run(build));
    EXPECT_EQ(readFile(program / "Readme.txt"), "read me\r\n");
    EXPECT_EQ(readFile(program / "Data/Sample.sig"), "signals\r\n");
    EXPECT_EQ(readFile(program / "quarnel.ini"), "[Serial]\r\nPort=4\r\n");

    // The settings deleted as well: the next build lays out the defaults.
    fs::remove(program / "quarnel.ini");
    ASSERT_TRUE(run(build));
    EXPECT_EQ(readFile(program / "quarnel.ini"), "[Serial]\r\nPort=1\r\n");
}

} // namespace
