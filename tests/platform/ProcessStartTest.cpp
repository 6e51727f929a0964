#include "support/Patience.h"
#include "support/TempProgramFolder.h"

#include "platform/ProcessStart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Waits until the started program has written something into the file.
bool waitForWritten(const fs::path &path)
{
    return waitUntil([&] {
        std::error_code error;
        return fs::file_size(path, error) > 0 && !error;
    });
}

TEST(ProcessStartTest, StartsTheProgramInItsWorkingFolderWithoutWaiting)
{
    TempProgramFolder folder;
    const fs::path program = folder.path() / "FIFO" / "pellvane";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\necho $# > started\n";
    fs::permissions(program, fs::perms::owner_all);

    ASSERT_TRUE(platform::startProgram(program.string(), folder.path().string()));
    ASSERT_TRUE(waitForWritten(folder.path() / "started"));
    std::ifstream written(folder.path() / "started");
    int arguments = -1;
    written >> arguments;
    EXPECT_EQ(arguments, 0); // no arguments
}

TEST(ProcessStartTest, ProgramsThatCannotBeStartedAreReportedAsFailures)
{
    TempProgramFolder folder;
    const fs::path plain = folder.path() / "plain";
    std::ofstream(plain) << "#!/bin/sh\n";
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(folder.path() / "dir");

    EXPECT_FALSE(platform::startProgram((folder.path() / "missing").string(), folder.path().string()));
    EXPECT_FALSE(platform::startProgram(plain.string(), folder.path().string()));
    EXPECT_FALSE(platform::startProgram((folder.path() / "dir").string(), folder.path().string()));
    EXPECT_FALSE(platform::startProgram("/bin/true", (folder.path() / "nowhere").string()));
}

} // namespace
