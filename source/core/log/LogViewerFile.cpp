#include "core/log/LogViewerFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace LogViewerFile {

std::string fileNamePart(const std::string &path)
{
    return std::filesystem::path(path).filename().string();
}

std::string caption(const std::string &fileName)
{
    return "Log Viewer - " + fileName;
}

bool read(const std::string &path, std::string &text)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    text.clear();
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            text += bytes[i];
        }
    }
    return true;
}

} // namespace LogViewerFile
