#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Line settings of the synchronous adapter, as the serial state of the vendor driver holds them.
struct SyncLineSettings {
    enum RtsControl : int { rtsDisable = 0, rtsEnable = 1, rtsToggle = 3 };

    uint32_t baudRate = 4800;
    bool parity = false;
    bool ctsFlow = false;
    bool dsrFlow = false;
    int rtsControl = rtsDisable;
};

// Read and write time-outs as the vendor driver takes them (milliseconds). An interval of
// readIntervalNoWait with both read totals 0 makes a read return at once with what waits.
struct SyncTimeouts {
    static constexpr uint32_t readIntervalNoWait = 0xFFFFFFFE;

    uint32_t readInterval = 0;
    uint32_t readTotalMultiplier = 0;
    uint32_t readTotalConstant = 0;
    uint32_t writeTotalMultiplier = 0;
    uint32_t writeTotalConstant = 0;
};

// What SccDevice needs of the synchronous serial adapter's driver: open by name, the configuration
// block, the transmit key, line settings and time-outs, modem lines, and frames: one read gives one
// received frame without its FCS (a frame whose FCS failed fails the read with crcError), one write
// sends one frame and the driver adds its FCS. Reads never block; waitReadable waits for the next
// frame with a time-out and returns early when wake() is called from another thread.
//
// The base keeps the block, the line settings, the time-outs and the modem lines as a driver holds
// them (each call fails while the device is closed); a back-end overrides what its device programs.
// One thread uses an adapter at a time (the polling driver or the monitor); wake() is the one call
// another thread may make.
class SyncAdapter {
public:
    static constexpr std::size_t configBlockSize = 188;
    using ConfigBlock = std::array<uint8_t, configBlockSize>;

    // Error codes of a failed read or write.
    static constexpr int crcError = 23;      // the frame's FCS was wrong
    static constexpr int notOpen = 6;        // no device
    static constexpr int frameTooLong = 234; // a frame larger than the caller's buffer
    static constexpr int lineFailure = 31;   // the link behind the device went away

    // Values of the transmit key.
    static constexpr uint32_t keyTransmitter = 1;
    static constexpr uint32_t releaseTransmitter = 7;

    SyncAdapter();
    virtual ~SyncAdapter();
    SyncAdapter(const SyncAdapter &) = delete;
    SyncAdapter &operator=(const SyncAdapter &) = delete;

    // The back-end for a device name: a path below /dev names a tty with the N_HDLC line
    // discipline, any other name the emulated adapter of the program folder.
    static std::unique_ptr<SyncAdapter> create(const std::string &deviceName);

    virtual bool open(const std::string &deviceName) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual bool readConfig(ConfigBlock &block);
    virtual bool writeConfig(const ConfigBlock &block);
    virtual bool setTransmitKey(uint32_t value);
    virtual bool getLine(SyncLineSettings &line);
    virtual bool setLine(const SyncLineSettings &line);
    virtual bool getTimeouts(SyncTimeouts &timeouts);
    virtual bool setTimeouts(const SyncTimeouts &timeouts);
    virtual bool setRts(bool on);
    virtual bool setDtr(bool on);

    // One frame, without its FCS, into buffer: false with error on failure; true with count 0 when
    // none waits.
    virtual bool read(uint8_t *buffer, std::size_t capacity, std::size_t &count, int &error) = 0;
    virtual bool write(const uint8_t *bytes, std::size_t length, std::size_t &written, int &error) = 0;

    // Waits up to ms for a frame to read; false when none came (time-out, wake, no device).
    virtual bool waitReadable(int ms) = 0;
    void wake();

    // What the driver holds (tests of the device layer above it).
    const ConfigBlock &configBlock() const { return m_block; }
    const SyncLineSettings &line() const { return m_line; }
    const SyncTimeouts &timeouts() const { return m_timeouts; }
    const std::vector<uint32_t> &transmitKeys() const { return m_keys; }
    bool rts() const { return m_rts; }
    bool dtr() const { return m_dtr; }

protected:
    // Waits for the descriptor to become readable or for wake().
    bool waitOn(int fd, int ms);

private:
    int m_wake = -1;
    ConfigBlock m_block{};
    SyncLineSettings m_line;
    SyncTimeouts m_timeouts;
    std::vector<uint32_t> m_keys;
    bool m_rts = false;
    bool m_dtr = false;
};
