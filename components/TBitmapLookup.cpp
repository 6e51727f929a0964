#include "components/TBitmapLookup.h"

#include <QString>

#include <filesystem>

namespace {

std::string format(const char *pattern, const std::string &value)
{
    return QString::asprintf(pattern, value.c_str()).toStdString();
}

} // namespace

bool TBitmapLookup::add(const std::string &key, std::unique_ptr<QImage> &bitmap, std::string &message)
{
    if (m_bitmaps.count(key)) {
        message = format(m_texts.duplicate, key);
        return false;
    }
    if (!bitmap) {
        message = m_texts.undefined;
        return false;
    }
    m_bitmaps.emplace(key, std::move(bitmap));
    return true;
}

bool TBitmapLookup::add(const std::string &key, const std::string &fileName, std::string &message)
{
    if (m_bitmaps.count(key)) {
        message = format(m_texts.duplicate, key);
        return false;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) {
        message = format("file '%s' does not exists", fileName);
        return false;
    }
    // A file that is there but is no picture is reported like a missing one, so that start-up
    // goes on without it.
    auto bitmap = std::make_unique<QImage>();
    if (!bitmap->load(QString::fromLocal8Bit(fileName.c_str())) || bitmap->isNull()) {
        message = format("file '%s' cannot be read as a bitmap", fileName);
        return false;
    }
    return add(key, bitmap, message);
}

const QImage *TBitmapLookup::pick(const TBitmapLookup *lookup, const std::string &key, const char *kind,
                                  std::string &message)
{
    if (!lookup) {
        message = std::string(kind) + " lookup is not defined.";
        return nullptr;
    }
    const QImage *found = lookup->lookup(key);
    if (!found)
        message = QString::asprintf("%s '%s' not found.", kind, key.c_str()).toStdString();
    return found;
}

const QImage *TBitmapLookup::lookup(const std::string &key) const
{
    const auto found = m_bitmaps.find(key);
    return found == m_bitmaps.end() ? nullptr : found->second.get();
}
