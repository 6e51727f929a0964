/*
 * Reads the fields of a site data file through the shared CsvParser and keeps the site database
 * told of the line reached and the load's progress. The static helpers check and format single
 * fields.
 */
#include "configuration/SiteFields.h"

#include "configuration/COBS.h"
#include "configuration/ProgressView.h"
#include "core/base/CsvParser.h"
#include "core/base/Utilities.h"
#include "core/settings/Signaller.h"
#include "core/settings/Validation.h"

bool SiteFields::next(std::string &field, bool &endOfLine)
{
    const bool more = m_parser.getNextField(field, endOfLine);
    // Only a '"' at the end of the field is taken off, and only one.
    if (!field.empty() && field.back() == '"')
        field.pop_back();
    // Set after every field, so the site database always holds the line of the field just read.
    m_site.setLineNumber(m_parser.getLineNumber());
    return more;
}

bool SiteFields::readAll(const Take &take)
{
    for (;;) {
        // The abort flag is checked before each field is read, so an abort ends the read as a
        // success, with the fields read so far already taken.
        if (m_site.isAborted())
            return true;
        std::string field;
        bool endOfLine = false;
        const bool more = next(field, endOfLine);
        bool ended = false;
        if (!take(field, endOfLine, ended))
            return false;
        // The file's last field, which comes with more set to false, is still handed to take
        // before the loop stops.
        if (ended || !more)
            return true;
    }
}

bool SiteFields::parseDecimal(const std::string &field, int &value)
{
    return parseDecimalInRange(field, value, 0, maxDecimal);
}

bool SiteFields::parseHexByte(const std::string &field, int &value)
{
    if (!isHexInRange(field, 0, 0xFF))
        return false;
    value = hexToInt(field);
    return true;
}

std::string SiteFields::withField(const char *format, const std::string &field)
{
    const std::string text = format;
    // Only the first %s is replaced, and a format without one comes back unchanged; "bad %s" with
    // "X1" gives "bad X1".
    const size_t at = text.find("%s");
    if (at == std::string::npos)
        return text;
    return text.substr(0, at) + field + text.substr(at + 2);
}

bool SiteFields::isOneOf(const std::string &field, const char *first, const char *second)
{
    return field == first || field == second;
}

void SiteFields::reportProgress()
{
    const int percentage = m_parser.getPercentRead();
    m_site.setProgressPercentage(percentage);
    Signaller::getInstance()->signalCobsLoadProgress(percentage);
}

void SiteFields::closeProgress()
{
    if (const std::shared_ptr<ProgressView> view = ProgressView::getInstance())
        view->closeProgress();
}
