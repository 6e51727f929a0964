#pragma once
#include "components/TBitmapLookup.h"

// One picture per aspect mnemonic of the sign-type catalogue.
class TAspectLookup : public TBitmapLookup {
public:
    TAspectLookup() : TBitmapLookup({"aspect '%s' already exists", "aspect bitmap is undefined"}) {}

    bool addAspect(const std::string &key, std::unique_ptr<QImage> &bitmap, std::string &message)
    {
        return add(key, bitmap, message);
    }
    bool addAspect(const std::string &key, const std::string &fileName, std::string &message)
    {
        return add(key, fileName, message);
    }
    const QImage *lookupAspect(const std::string &key) const { return lookup(key); }
};
