#pragma once
#include <string>

namespace platform {

// The files the program reads whole or line by line (settings, catalogue, tester configurations,
// site data, scripts, packages, record and log files) are at most a few megabytes; a file far
// beyond any real one is refused before it is read, and so is anything that is not a regular file
// (a FIFO, a device), without waiting on it.
class DataFile {
public:
    static constexpr long long maxBytes = 10LL * 1024 * 1024;

    enum class Status { Opened, Missing, Refused };

    // Opens the file for reading: only a regular file of at most limit bytes, and the open never
    // blocks. Opened: fd is a close-on-exec descriptor (the caller closes it) and size the file's
    // size. Missing: there is no such file (or folder on its path). Refused: anything else; error
    // then says why, naming the file.
    static Status open(const std::string &path, int &fd, long long &size, std::string &error,
                       long long limit = maxBytes);

    // Reads the whole file into data, with the checks of open(); data is untouched unless Opened.
    static Status read(const std::string &path, std::string &data, std::string &error,
                       long long limit = maxBytes);

    // The last part of the path, as the messages name the file.
    static std::string nameOf(const std::string &path);
};

} // namespace platform
