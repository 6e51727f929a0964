// Replays an arbitrary file as a record file: every line is read, timed and, when it parses as a
// record, handed to the traffic receiver, which counts it, gives it to the site model and logs it.
// Whatever the file holds, the replayer must read it to its end or stop at a corrupt record,
// without reading outside a line or a frame and without waiting for ever (the clock is a fake one
// that moves past the longest scaled gap each pass).
//
// Input: byte 0 chooses the replay speed; the rest is the file.
#include "support/FakeClock.h"

#include "comms/codec/Nmcs2FrameDescriber.h"
#include "comms/link/Replayer.h"
#include "core/log/Logger.h"
#include "core/settings/Configuration.h"
#include "session/TrafficReceiver.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Replay {
    Replay()
    {
        setenv("QUARNEL_HOME", QUARNEL_BIN_DIR, 0);
        Configuration::getInstance();
        logger = std::make_unique<Logger>(nullptr, nullptr, std::make_shared<const Nmcs2FrameDescriber>());
        receiver = std::make_unique<TrafficReceiver>(logger.get());
        path = (std::filesystem::temp_directory_path() /
                ("5BYTE_2026_01_01_00_00_00(" + std::to_string(::getpid()) + ").LOG"))
                   .string();
    }
    ~Replay() { std::filesystem::remove(path); }

    FakeClock clock;
    std::unique_ptr<Logger> logger;
    std::unique_ptr<TrafficReceiver> receiver;
    std::string path;
};

Replay &replay()
{
    static Replay instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 256 * 1024)
        return 0;
    Replay &r = replay();
    {
        std::ofstream out(r.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    Replayer replayer(r.receiver.get(), nullptr);
    // The first byte chooses the speed among a few, so scaled gaps are read too; the rest is the file.
    static const double speeds[] = {1.0, 0.25, 3.0, 1000.0};
    replayer.setReplaySpeed(speeds[data[0] % 4]);
    replayer.startReplay(r.path);
    // Each pass delivers at least the next record once its time has come; no file has more lines
    // than bytes.
    for (size_t pass = 0; pass <= size + 2; ++pass) {
        replayer.pollOnce();
        if (pass > 0 && !replayer.isOpen())
            break;
        r.clock.advanceMs(100 * 3600 * 1000ULL);
    }
    check(!replayer.isOpen());
    r.logger->clearHistory();
    return 0;
}
