#pragma once
#include <QImage>

#include <map>
#include <memory>
#include <string>

// Pictures kept under exact, case-sensitive keys; the lookup owns them for its whole life and the
// sign pictures only borrow them. The aspect and pictogram lookups differ only in their texts.
class TBitmapLookup {
public:
    struct Texts {
        const char *duplicate; // "%s" is the key
        const char *undefined;
    };

    explicit TBitmapLookup(const Texts &texts) : m_texts(texts) {}
    TBitmapLookup(const TBitmapLookup &) = delete;
    TBitmapLookup &operator=(const TBitmapLookup &) = delete;

    // Takes the picture when it is stored; on failure it stays with the caller and message says why.
    bool add(const std::string &key, std::unique_ptr<QImage> &bitmap, std::string &message);
    // Loads the file; a missing or unreadable file is refused with a message, nothing stored.
    bool add(const std::string &key, const std::string &fileName, std::string &message);
    // The picture, or nullptr; it stays the lookup's.
    const QImage *lookup(const std::string &key) const;
    // What a sign picture shows for a key: the picture, or nullptr with "<kind> lookup is not
    // defined." or "<kind> '<key>' not found." in message.
    static const QImage *pick(const TBitmapLookup *lookup, const std::string &key, const char *kind,
                              std::string &message);
    size_t size() const { return m_bitmaps.size(); }

private:
    Texts m_texts;
    std::map<std::string, std::unique_ptr<QImage>> m_bitmaps;
};
