#pragma once
#include <cstdint>
#include <functional>
#include <string>

class COBS;
class CsvParser;

// The field rules that the three site data files share, and the reading of their fields: each
// field loses one '"' at its end before it is used, and the site database learns the line reached.
class SiteFields {
public:
    static constexpr int maxDecimal = 100000;
    // The progress window's status text while a site file loads.
    static constexpr const char *loadingStatus = "loading...";

    SiteFields(COBS &site, CsvParser &parser) : m_site(site), m_parser(parser) {}

    // The next field; false once the file is used up (the field is then the file's last).
    bool next(std::string &field, bool &endOfLine);
    // Hands `take` every field, the file's last one included, until the file is used up, the
    // abort flag is set or `take` says the field ended the file (true), or until it fails (false).
    using Take = std::function<bool(const std::string &field, bool endOfLine, bool &ended)>;
    bool readAll(const Take &take);
    CsvParser &parser() { return m_parser; }

    // Decimal digits only, 0 to 100000; an empty field reads as 0.
    static bool parseDecimal(const std::string &field, int &value);
    // Hexadecimal digits (either case), 0 to 255.
    static bool parseHexByte(const std::string &field, int &value);
    // The format's one %s replaced by the field (which may be of any length).
    static std::string withField(const char *format, const std::string &field);
    // Exactly one of the two texts.
    static bool isOneOf(const std::string &field, const char *first, const char *second);

    // The progress of the load from the parser's read position, told to the main window (which
    // handles its pending messages meanwhile: the operator's abort arrives this way).
    void reportProgress();
    // The loader's end without a failing field: the progress window is closed.
    static void closeProgress();

private:
    COBS &m_site;
    CsvParser &m_parser;
};
