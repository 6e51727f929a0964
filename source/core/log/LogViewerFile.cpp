/*
 * Reads a log file for the viewer with every line ending turned into LF, and builds the viewer's
 * caption from the file's bare name.
 */
#include "core/log/LogViewerFile.h"

#include "platform/DataFile.h"

#include <filesystem>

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
    std::string bytes;
    std::string error;
    // On a failed read, text is left as the caller passed it.
    if (platform::DataFile::read(path, bytes, error) != platform::DataFile::Status::Opened)
        return false;
    text.clear();
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A CR followed by LF yields one LF, and a lone CR yields one too: a\r\nb\rc becomes
        // a\nb\nc.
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
