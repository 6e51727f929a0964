#include "components/TBitmapLookup.h"

#include "components/PictureFile.h"
#include "core/base/Utilities.h"

#include <filesystem>

bool TBitmapLookup::add(const std::string &key, std::unique_ptr<QImage> &bitmap, std::string &message)
{
    if (m_bitmaps.count(key)) {
        message = formatText(m_texts.duplicate, key.c_str());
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
        message = formatText(m_texts.duplicate, key.c_str());
        return false;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) {
        message = formatText("file '%s' does not exists", fileName.c_str());
        return false;
    }
    // A file that is there but is no picture is reported like a missing one, so that start-up
    // goes on without it.
    auto bitmap = std::make_unique<QImage>();
    if (!readPictureFile(fileName, *bitmap)) {
        message = formatText("file '%s' cannot be read as a bitmap", fileName.c_str());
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
        message = formatText("%s '%s' not found.", kind, key.c_str());
    return found;
}

const QImage *TBitmapLookup::lookup(const std::string &key) const
{
    const auto found = m_bitmaps.find(key);
    return found == m_bitmaps.end() ? nullptr : found->second.get();
}
