#pragma once
#include "components/TBitmapLookup.h"

// One picture per pictogram name; the key is the file name without ".bmp" ("Fog_large").
class TPictogramLookup : public TBitmapLookup {
public:
    TPictogramLookup() : TBitmapLookup({"Pictogram '%s' already exists", "Pictogram bitmap is undefined"}) {}

    bool addPictogram(const std::string &key, std::unique_ptr<QImage> &bitmap, std::string &message)
    {
        return add(key, bitmap, message);
    }
    bool addPictogram(const std::string &key, const std::string &fileName, std::string &message)
    {
        return add(key, fileName, message);
    }
    const QImage *lookupPictogram(const std::string &key) const { return lookup(key); }
};
