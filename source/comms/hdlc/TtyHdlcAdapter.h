#pragma once
#include "comms/hdlc/SyncAdapter.h"

// A synchronous serial card whose Linux driver takes the N_HDLC line discipline: the line is set
// by termios and every read or write moves one frame; the card adds and checks the FCS. Opening
// fails where the line discipline is missing, and the modes then report the adapter as missing.
class TtyHdlcAdapter : public SyncAdapter {
public:
    static constexpr const char *devicePrefix = "/dev/";

    ~TtyHdlcAdapter() override;

    bool open(const std::string &deviceName) override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }

    bool setLine(const SyncLineSettings &line) override;
    bool setRts(bool on) override;
    bool setDtr(bool on) override;

    bool read(uint8_t *buffer, std::size_t capacity, std::size_t &count, int &error) override;
    bool write(const uint8_t *bytes, std::size_t length, std::size_t &written, int &error) override;
    bool waitReadable(int ms) override;

private:
    bool setModemLine(int line, bool on);

    int m_fd = -1;
};
