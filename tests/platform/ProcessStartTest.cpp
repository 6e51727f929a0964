#include "support/Patience.h"
#include "support/TempProgramFolder.h"

#include "platform/ProcessStart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include <pthread.h>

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

// A signal's action, set for the test's life and put back after.
class SignalAction {
public:
    SignalAction(int number, void (*handler)(int)) : m_number(number)
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        EXPECT_EQ(::sigaction(number, &action, &m_previous), 0);
    }
    ~SignalAction() { ::sigaction(m_number, &m_previous, nullptr); }
    SignalAction(const SignalAction &) = delete;
    SignalAction &operator=(const SignalAction &) = delete;

private:
    int m_number;
    struct sigaction m_previous {};
};

// A signal blocked in the calling thread for the test's life, and unblocked after.
class BlockedSignal {
public:
    explicit BlockedSignal(int number)
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, number);
        EXPECT_EQ(::pthread_sigmask(SIG_BLOCK, &set, &m_previous), 0);
    }
    ~BlockedSignal() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    BlockedSignal(const BlockedSignal &) = delete;
    BlockedSignal &operator=(const BlockedSignal &) = delete;

private:
    sigset_t m_previous;
};

// A signal's bit in the masks of /proc/<pid>/status.
uint64_t bit(int number)
{
    return uint64_t{1} << (number - 1);
}

// The program ignores SIGPIPE for its sockets, and a thread may have signals blocked: neither is
// the started program's, which would otherwise live on silently writing into a closed pipe, or
// could not be ended with SIGTERM. What the user set up when starting us (nohup's ignored SIGHUP)
// is passed on as it was.
TEST(ProcessStartTest, TheProgramStartsWithSigpipeAtItsDefaultAndNothingBlocked)
{
    TempProgramFolder folder;
    const fs::path program = folder.path() / "signals.sh";
    // bash passes on the mask it was started with (dash clears it, which would hide a blocked signal).
    std::ofstream(program) << "#!/bin/bash\n"
                              "grep -E '^Sig(Ign|Blk):' /proc/self/status > signals.part\n"
                              "mv signals.part signals\n";
    fs::permissions(program, fs::perms::owner_all);

    {
        SignalAction pipe(SIGPIPE, SIG_IGN);
        SignalAction hangUp(SIGHUP, SIG_IGN);
        BlockedSignal blocked(SIGTERM);
        ASSERT_TRUE(platform::startProgram(program.string(), folder.path().string()));
    }
    ASSERT_TRUE(waitForWritten(folder.path() / "signals"));
    std::ifstream written(folder.path() / "signals");
    std::map<std::string, uint64_t> masks;
    std::string name;
    std::string value;
    while (written >> name >> value)
        masks[name] = std::stoull(value, nullptr, 16);
    ASSERT_EQ(masks.count("SigIgn:"), 1u);
    ASSERT_EQ(masks.count("SigBlk:"), 1u);
    EXPECT_EQ(masks["SigIgn:"] & bit(SIGPIPE), 0u) << "SIGPIPE is ignored";
    EXPECT_NE(masks["SigIgn:"] & bit(SIGHUP), 0u) << "the inherited ignored SIGHUP was reset";
    EXPECT_EQ(masks["SigBlk:"], 0u) << std::hex << "blocked: " << masks["SigBlk:"];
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
