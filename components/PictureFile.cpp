#include "components/PictureFile.h"

#include "platform/DataFile.h"

bool readPictureFile(const std::string &path, QImage &picture)
{
    std::string data;
    std::string error;
    if (platform::DataFile::read(path, data, error) != platform::DataFile::Status::Opened)
        return false;
    QImage read;
    if (!read.loadFromData(reinterpret_cast<const uchar *>(data.data()), static_cast<int>(data.size())) ||
        read.isNull())
        return false;
    picture = std::move(read);
    return true;
}
