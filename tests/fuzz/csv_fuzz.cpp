// Reads arbitrary bytes as a CSV file with each reader's comment character and separator.
#include "core/base/CsvParser.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Created on first use and removed at exit; the name outlives every static destructor.
const std::string &temporaryFile()
{
    static const std::string *const path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarnel_csv_fuzz_XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        close(fd);
        return new std::string(pattern);
    }();
    return *path;
}

void removeTemporaryFile()
{
    std::remove(temporaryFile().c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool registered = std::atexit(removeTemporaryFile) == 0;
    (void)registered;
    const std::string path = temporaryFile();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    const char settings[][2] = {{';', ','}, {'!', ','}, {' ', ' '}};
    for (const auto &chars : settings) {
        CsvParser parser(path, chars[0], chars[1]);
        if (!parser.rewind())
            std::abort();
        std::string field;
        bool endOfLine = false;
        size_t calls = 0;
        bool more = true;
        while (more) {
            more = parser.getNextField(field, endOfLine);
            // Every call but the last consumes at least one byte, so the calls are bounded.
            if (++calls > size + 1)
                std::abort();
            if (field.find_first_of("\r\n") != std::string::npos || field.find(chars[1]) != std::string::npos)
                std::abort();
            const int percent = parser.getPercentRead();
            if (percent < 0 || percent > 100 || parser.getLineNumber() < 1)
                std::abort();
        }
        if (parser.getPercentRead() != (size == 0 ? 0 : 100))
            std::abort();
    }
    return 0;
}
