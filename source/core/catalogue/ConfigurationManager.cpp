#include "core/catalogue/ConfigurationManager.h"

#include "core/base/CsvParser.h"
#include "core/base/CsvSyntaxException.h"
#include "core/threads/Lock.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

CriticalSection s_instanceLock;

const char COMMENT_CHAR = ';';
const char SEPARATOR = ',';

char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalIgnoringCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    }
    return true;
}

// Formats one message; the names in it come from the file and may be of any length.
std::string format(const char *pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, pattern, args);
    va_end(args);
    return text;
}

template <class T> std::shared_ptr<T> at(const std::vector<std::shared_ptr<T>> &list, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<size_t>(index)];
}

template <class T> int countOf(const std::vector<std::shared_ptr<T>> &list)
{
    return static_cast<int>(list.size());
}

template <class T>
std::shared_ptr<T> findExact(const std::vector<std::shared_ptr<T>> &list, const std::string &name)
{
    for (const auto &record : list) {
        if (record->getMnemonic() == name)
            return record;
    }
    return nullptr;
}

template <class T>
std::shared_ptr<T> findIgnoringCase(const std::vector<std::shared_ptr<T>> &list, const std::string &name)
{
    for (const auto &record : list) {
        if (equalIgnoringCase(record->getMnemonic(), name))
            return record;
    }
    return nullptr;
}

std::shared_ptr<Pictogram> findPictogramText(const std::vector<std::shared_ptr<Pictogram>> &list,
                                             const std::string &text)
{
    for (const auto &record : list) {
        if (equalIgnoringCase(record->getText(), text))
            return record;
    }
    return nullptr;
}

template <class T> std::shared_ptr<T> findByCode(const std::vector<std::shared_ptr<T>> &list, int code)
{
    for (const auto &record : list) {
        if (record->getCode() == code)
            return record;
    }
    return nullptr;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decimal, or hexadecimal after "$", "x", "X", "0x" or "0X", with an optional sign in front;
// false for anything else and for values outside the signed 32-bit range.
bool toInteger(const std::string &text, int &value)
{
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int base = 10;
    if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
        base = 16;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    if (pos >= text.size())
        return false;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = hexDigit(text[pos]);
        if (digit < 0 || digit >= base)
            return false;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

} // namespace

// The fields of one catalogue line after its keyword. A keyword alone on its line leaves no
// fields, so the reader never runs into the next line.
class ConfigurationManager::LineReader {
public:
    LineReader(CsvParser &parser, bool endOfLine, bool more)
        : m_parser(parser), m_endOfLine(endOfLine), m_more(more)
    {
    }

    std::vector<std::string> readRest()
    {
        std::vector<std::string> fields;
        while (!m_endOfLine) {
            std::string field;
            m_more = m_parser.getNextField(field, m_endOfLine);
            fields.push_back(std::move(field));
        }
        return fields;
    }

    // Whether the last read left more of the file to read.
    bool more() const { return m_more; }

private:
    CsvParser &m_parser;
    bool m_endOfLine;
    bool m_more;
};

ConfigurationManager::ConfigurationManager() : m_lists(std::make_shared<const Lists>()) {}

ConfigurationManager::~ConfigurationManager()
{
    clear();
}

std::shared_ptr<const ConfigurationManager::Lists> ConfigurationManager::snapshot() const
{
    Lock lock(m_lock);
    return m_lists;
}

template <class Change> void ConfigurationManager::modify(Change change)
{
    Lock writer(m_writeLock);
    auto next = std::make_shared<Lists>(*snapshot());
    change(*next);
    Lock lock(m_lock);
    m_lists = std::move(next);
}

std::string ConfigurationManager::getErrorText() const
{
    Lock lock(m_lock);
    return m_errorText;
}

void ConfigurationManager::setTesterCatalogueSelected(bool tester)
{
    m_useTesterCatalogue.store(tester);
}

bool ConfigurationManager::isTesterCatalogueSelected() const
{
    return m_useTesterCatalogue.load();
}

// ---- Loading ----

bool ConfigurationManager::load(const std::string &fileName)
{
    Lock writer(m_writeLock);
    // The new catalogue is built aside and replaces the old one whole, so readers see either the
    // old catalogue or the complete new one, never a half-read file.
    auto lists = std::make_shared<Lists>();
    std::string errorText;
    bool result = true;
    m_nextId = 0;
    m_lineNumber = 0;

    CsvParser parser(COMMENT_CHAR, SEPARATOR);
    if (!parser.open(fileName)) {
        errorText = "Unable to open Config file.";
        result = false;
    } else {
        bool more = true;
        while (more) {
            std::string keyword;
            bool endOfLine = false;
            more = parser.getNextField(keyword, endOfLine);
            m_lineNumber = parser.getLineNumber();
            LineReader line(parser, endOfLine, more);
            try {
                parseLine(keyword, line, *lists);
            } catch (const CsvSyntaxException &error) {
                errorText += error.getMessage();
                errorText += '\n';
                result = false;
            }
            more = line.more();
            parser.skipLine();
        }
        parser.close();
    }

    Lock lock(m_lock);
    m_lists = std::move(lists);
    m_errorText = std::move(errorText);
    return result;
}

void ConfigurationManager::parseLine(const std::string &keyword, LineReader &line, Lists &lists)
{
    if (keyword == "MatrixIndicator")
        parseMatrixIndicator(line, lists);
    else if (keyword == "MessageSign")
        parseMessageSign(line, lists);
    else if (keyword == "VariMsgSign")
        parseVariMessageSign(line, lists);
    else if (keyword == "MS3")
        parseMS3Sign(line, lists);
    else if (keyword == "MS4")
        parseMS4Sign(line, lists);
    else if (keyword == "IntelligentIndicator")
        parseIntelligentIndicator(line, lists);
    else if (keyword == "StandardAspectCode")
        parseStandardAspectCode(line, lists);
    else if (keyword == "Aspect")
        parseAspect(line, lists);
    else if (keyword == "AspectLanCombination")
        parseAspectLanCombination(line, lists);
    else if (keyword == "AspectDriveCode")
        parseAspectDriveCode(line, lists);
    else if (keyword == "Pictogram")
        parsePictogram(line, lists);
    else if (!keyword.empty())
        fail("Unrecognised token '%s' at line %d", keyword);
}

void ConfigurationManager::fail(const char *pattern, const std::string &name) const
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    throw CsvSyntaxException(format(pattern, name.c_str(), m_lineNumber));
#pragma GCC diagnostic pop
}

bool ConfigurationManager::parseBoolean(const std::string &text) const
{
    std::string upper(text);
    for (char &c : upper)
        c = asciiUpper(c);
    if (upper == "TRUE" || upper == "YES" || upper == "Y" || upper == "1")
        return true;
    if (upper == "FALSE" || upper == "NO" || upper == "N" || upper == "0")
        return false;
    fail("Bad token '%s' at line %d - expected Boolean", text);
}

int ConfigurationManager::parseInteger(const std::string &text) const
{
    int value = 0;
    if (!toInteger(text, value))
        fail("Bad token '%s' at line %d, - expected Integer", text);
    return value;
}

void ConfigurationManager::checkFields(const std::vector<std::string> &fields, const char *types,
                                       size_t required, const char *missing) const
{
    for (size_t i = 0; i < fields.size() && types[i] != '\0'; ++i) {
        if (types[i] == 'i')
            parseInteger(fields[i]);
        else if (types[i] == 'b')
            parseBoolean(fields[i]);
    }
    if (fields.size() < required)
        throw CsvSyntaxException(format(missing, m_lineNumber));
}

void ConfigurationManager::parseMatrixIndicator(LineReader &line, Lists &lists)
{
    const auto f = line.readRest();
    checkFields(f, "tibbbb", 6, "Missing fields in 'MatrixIndicator' definition at line %d");
    const std::string &name = f[0];
    if (findIgnoringCase(lists.messageSigns, name))
        fail("Matrix Indicator duplicates entry for Message Sign '%s' at line %d", name);
    if (findExact(lists.matrixIndicators, name))
        fail("Duplicate entry for Matrix Indicator '%s' at line %d", name);
    lists.matrixIndicators.push_back(
        std::make_shared<MatrixIndicator>(m_nextId++, name, parseInteger(f[1]), parseBoolean(f[2]),
                                          parseBoolean(f[3]), parseBoolean(f[4]), parseBoolean(f[5])));
}

void ConfigurationManager::parseMessageSign(LineReader &line, Lists &lists)
{
    const auto f = line.readRest();
    checkFields(f, "tiiibbibb", 9, "Missing fields in 'MessageSign' definition at line %d");
    const std::string &name = f[0];
    if (findExact(lists.matrixIndicators, name))
        fail("Message Sign duplicates entry for Matrix Indicator '%s' at line %d", name);
    if (findIgnoringCase(lists.messageSigns, name))
        fail("Duplicate entry for Message Sign '%s' at line %d", name);
    lists.messageSigns.push_back(std::make_shared<MessageSign>(
        m_nextId++, name, parseInteger(f[1]), parseInteger(f[2]), parseInteger(f[3]), parseBoolean(f[4]),
        parseBoolean(f[5]), parseInteger(f[6]), parseBoolean(f[7]), parseBoolean(f[8])));
}

void ConfigurationManager::parseVariMessageSign(LineReader &line, Lists &lists)
{
    const auto f = line.readRest();
    checkFields(f, "tiibbbb", 7, "Missing fields in 'VariMessageSign' definition at line %d");
    const std::string &name = f[0];
    if (findExact(lists.matrixIndicators, name))
        fail("Variable Message Sign duplicates entry for Matrix Indicator '%s' at line %d", name);
    if (findIgnoringCase(lists.messageSigns, name))
        fail("Variable Message Sign duplicates entry for Message Sign '%s' at line %d", name);
    if (findIgnoringCase(lists.variMessageSigns, name))
        fail("Duplicate entry for Variable Message Sign '%s' at line %d", name);
    // The line has the protocol before the stores code; the record takes them the other way round.
    lists.variMessageSigns.push_back(std::make_shared<VariMessageSign>(
        m_nextId++, name, parseInteger(f[2]), parseInteger(f[1]), parseBoolean(f[3]), parseBoolean(f[4]),
        parseBoolean(f[5]), parseBoolean(f[6])));
}

void ConfigurationManager::parseMS3Sign(LineReader &line, Lists &lists)
{
    const auto f = line.readRest();
    checkFields(f, "tiiiiib", 7, "Missing fields in 'MS3' definition at line %d");
    const std::string &name = f[0];
    if (findExact(lists.matrixIndicators, name))
        fail("Duplicates entry for Matrix Indicator '%s' at line %d", name);
    if (findIgnoringCase(lists.messageSigns, name))
        fail("Duplicate entry for Message Sign '%s' at line %d", name);
    if (findIgnoringCase(lists.variMessageSigns, name))
        fail("Duplicate entry for Variable Message Sign '%s' at line %d", name);
    if (findIgnoringCase(lists.ms3Signs, name))
        fail("Duplicate entry for MS3 '%s' at line %d", name);
    lists.ms3Signs.push_back(std::make_shared<MS3Sign>(
        m_nextId++, name, parseInteger(f[1]), parseInteger(f[2]), parseInteger(f[3]), parseInteger(f[4]),
        parseInteger(f[5]), parseBoolean(f[6])));
}

void ConfigurationManager::parseMS4Sign(LineReader &line, Lists &lists)
{
    const auto f = line.readRest();
    checkFields(f, "tiiibbibbi", 10, "Missing fields in 'MS4Sign' definition at line %d");
    const std::string &name = f[0];
    if (findExact(lists.matrixIndicators, name))
        fail("Message Sign duplicates entry for Matrix Indicator '%s' at line %d", name);
    if (findIgnoringCase(lists.ms4Signs, name))
        fail("Duplicate entry for Message Sign '%s' at line %d", name);
    lists.ms4Signs.push_back(std::make_shared<MS4Sign>(
        m_nextId++, name, parseInteger(f[1]), parseInteger(f[2]), parseInteger(f[3]), parseBoolean(f[4]),
        parseBoolean(f[5]), parseInteger(f[6]), parseBoolean(f[7]), parseBoolean(f[8]), parseInteger(f[9])));
}

void ConfigurationManager::parseIntelligentIndicator(LineReader &line, Lists &lists)
{
    const auto f = line.readRest();
    checkFields(f, "tibbi", 5, "Missing fields in 'IntelligentIndicator' definition at line %d");
    const std::string &name = f[0];
    if (findExact(lists.matrixIndicators, name))
        fail("Duplicates entry for Matrix Indicator '%s' at line %d", name);
    if (findIgnoringCase(lists.messageSigns, name))
        fail("Duplicate entry for Message Sign '%s' at line %d", name);
    if (findIgnoringCase(lists.variMessageSigns, name))
        fail("Duplicate entry for Variable Message Sign '%s' at line %d", name);
    if (findIgnoringCase(lists.ms3Signs, name))
        fail("Duplicate entry for MS3 '%s' at line %d", name);
    if (findExact(lists.intelligentIndicators, name))
        fail("Duplicate entry for IntelligentIndicator '%s' at line %d", name);
    lists.intelligentIndicators.push_back(std::make_shared<IntelligentIndicator>(
        m_nextId++, name, parseInteger(f[1]), parseBoolean(f[2]), parseBoolean(f[3]), parseInteger(f[4])));
}

void ConfigurationManager::parseStandardAspectCode(LineReader &line, Lists &lists)
{
    const auto f = line.readRest();
    checkFields(f, "itt", 3, "Missing fields in 'StandardAspectCode' definition at line %d");
    const std::string &name = f[2];
    if (findExact(lists.standardAspectCodes, name))
        fail("Duplicate entry for Standard Aspect Code '%s' at line %d", name);
    lists.standardAspectCodes.push_back(std::make_shared<StandardAspectCode>(parseInteger(f[0]), f[1], name));
}

void ConfigurationManager::parseAspect(LineReader &line, Lists &lists)
{
    const auto f = line.readRest();
    checkFields(f, "tit", 3, "Missing fields in 'Aspect' definition at line %d");
    const std::string &name = f[0];
    if (findExact(lists.aspects, name))
        fail("Duplicate entry for Aspect '%s' at line %d", name);
    // An aspect's id is its position in the aspect list: lookups by aspect id index the list.
    lists.aspects.push_back(std::make_shared<Aspect>(countOf(lists.aspects), name, parseInteger(f[1]), f[2]));
}

void ConfigurationManager::parseAspectLanCombination(LineReader &line, Lists &lists)
{
    const auto f = line.readRest();
    checkFields(f, "titbb", 5, "Missing fields in 'Aspect' definition at line %d");
    const std::string &name = f[0];
    if (findExact(lists.aspectLanCombinations, name))
        fail("Duplicate entry for Aspect '%s' at line %d", name);
    lists.aspectLanCombinations.push_back(
        std::make_shared<AspectLanCombination>(countOf(lists.aspectLanCombinations), name, parseInteger(f[1]),
                                               f[2], parseBoolean(f[3]), parseBoolean(f[4])));
}

void ConfigurationManager::parseAspectDriveCode(LineReader &line, Lists &lists)
{
    const auto f = line.readRest();
    // The indicator and the aspect must stand on earlier lines.
    std::shared_ptr<MatrixIndicator> indicator;
    std::shared_ptr<Aspect> aspect;
    if (!f.empty()) {
        indicator = findExact(lists.matrixIndicators, f[0]);
        if (!indicator)
            fail("Missing entry for Matrix Indicator '%s' at line %d", f[0]);
    }
    if (f.size() > 1) {
        aspect = findExact(lists.aspects, f[1]);
        if (!aspect)
            fail("Missing entry for Aspect '%s' at line %d", f[1]);
    }
    checkFields(f, "ttibb", 5, "Missing fields in 'Drive Code' definition at line %d");
    const int driveCode = parseInteger(f[2]);
    if (driveCode < 0 || driveCode > AspectDriveCode::MAX_DRIVE_CODE)
        throw CsvSyntaxException(
            format("Drive Code value out of range in definition at line %d", m_lineNumber));
    const bool amber = parseBoolean(f[3]);
    const bool red = parseBoolean(f[4]);
    lists.aspectDriveCodes.push_back(
        std::make_shared<AspectDriveCode>(indicator->getId(), aspect->getId(), driveCode, amber, red));
    // These two fail the load but keep the drive code.
    if (amber && red)
        throw CsvSyntaxException(
            format("Amber and Red lanterns both set in Drive Code definition at line %d", m_lineNumber));
    if (red && !indicator->hasRedLanterns())
        throw CsvSyntaxException(
            format("Invalid Red lantern setting in Drive Code definition at line %d", m_lineNumber));
}

void ConfigurationManager::parsePictogram(LineReader &line, Lists &lists)
{
    const auto f = line.readRest();
    checkFields(f, "itttb", 4, "Missing fields in 'Pictogram' definition at line %d");
    const std::string &text = f[1];
    if (findPictogramText(lists.pictograms, text))
        fail("Duplicate entry for Pictogram '%s' at line %d", text);
    const bool displaySettingString = f.size() > 4 && parseBoolean(f[4]);
    lists.pictograms.push_back(
        std::make_shared<Pictogram>(parseInteger(f[0]), text, f[2], f[3], displaySettingString));
}

// ---- Clearing ----

void ConfigurationManager::clear()
{
    modify([](Lists &lists) { lists = Lists(); });
}

void ConfigurationManager::clearSiteCatalogue()
{
    modify([](Lists &lists) {
        lists.siteMatrixIndicators.clear();
        lists.siteMessageSigns.clear();
        lists.siteVariMessageSigns.clear();
        lists.siteAspectDriveCodes.clear();
    });
}

void ConfigurationManager::clearMatrixIndicators()
{
    modify([](Lists &lists) { lists.matrixIndicators.clear(); });
}

void ConfigurationManager::clearMessageSigns()
{
    modify([](Lists &lists) { lists.messageSigns.clear(); });
}

void ConfigurationManager::clearVariMessageSigns()
{
    modify([](Lists &lists) { lists.variMessageSigns.clear(); });
}

void ConfigurationManager::clearMS3Signs()
{
    modify([](Lists &lists) { lists.ms3Signs.clear(); });
}

void ConfigurationManager::clearMS4Signs()
{
    modify([](Lists &lists) { lists.ms4Signs.clear(); });
}

void ConfigurationManager::clearIntelligentIndicators()
{
    modify([](Lists &lists) { lists.intelligentIndicators.clear(); });
}

void ConfigurationManager::clearStandardAspectCodes()
{
    modify([](Lists &lists) { lists.standardAspectCodes.clear(); });
}

void ConfigurationManager::clearAspects()
{
    modify([](Lists &lists) { lists.aspects.clear(); });
}

void ConfigurationManager::clearAspectLanCombinations()
{
    modify([](Lists &lists) { lists.aspectLanCombinations.clear(); });
}

void ConfigurationManager::clearAspectDriveCodes()
{
    modify([](Lists &lists) { lists.aspectDriveCodes.clear(); });
}

void ConfigurationManager::clearPictograms()
{
    modify([](Lists &lists) { lists.pictograms.clear(); });
}

// ---- Adding (to the selected catalogue) ----

void ConfigurationManager::addMatrixIndicator(std::shared_ptr<MatrixIndicator> record)
{
    if (!record)
        return;
    modify([&](Lists &lists) {
        (isTesterCatalogueSelected() ? lists.matrixIndicators : lists.siteMatrixIndicators).push_back(record);
    });
}

void ConfigurationManager::addMessageSign(std::shared_ptr<MessageSign> record)
{
    if (!record)
        return;
    modify([&](Lists &lists) {
        (isTesterCatalogueSelected() ? lists.messageSigns : lists.siteMessageSigns).push_back(record);
    });
}

void ConfigurationManager::addVariMessageSign(std::shared_ptr<VariMessageSign> record)
{
    if (!record)
        return;
    modify([&](Lists &lists) {
        (isTesterCatalogueSelected() ? lists.variMessageSigns : lists.siteVariMessageSigns).push_back(record);
    });
}

void ConfigurationManager::addAspectDriveCode(std::shared_ptr<AspectDriveCode> record)
{
    if (!record)
        return;
    modify([&](Lists &lists) {
        (isTesterCatalogueSelected() ? lists.aspectDriveCodes : lists.siteAspectDriveCodes).push_back(record);
    });
}

// ---- Lookups ----
// Each takes the current lists once and the selector once, so it answers from one consistent
// state even while another thread changes the catalogue.

#define SELECTED(lists, tester, site) (isTesterCatalogueSelected() ? (lists)->tester : (lists)->site)

int ConfigurationManager::getMatrixIndicatorCount() const
{
    const auto lists = snapshot();
    return countOf(SELECTED(lists, matrixIndicators, siteMatrixIndicators));
}

std::shared_ptr<MatrixIndicator> ConfigurationManager::getMatrixIndicator(int index) const
{
    const auto lists = snapshot();
    return at(SELECTED(lists, matrixIndicators, siteMatrixIndicators), index);
}

std::shared_ptr<MatrixIndicator> ConfigurationManager::findMatrixIndicator(const std::string &mnemonic) const
{
    const auto lists = snapshot();
    return findExact(SELECTED(lists, matrixIndicators, siteMatrixIndicators), mnemonic);
}

int ConfigurationManager::getMessageSignCount() const
{
    const auto lists = snapshot();
    return countOf(SELECTED(lists, messageSigns, siteMessageSigns));
}

std::shared_ptr<MessageSign> ConfigurationManager::getMessageSign(int index) const
{
    const auto lists = snapshot();
    return at(SELECTED(lists, messageSigns, siteMessageSigns), index);
}

std::shared_ptr<MessageSign> ConfigurationManager::findMessageSign(const std::string &mnemonic) const
{
    const auto lists = snapshot();
    return findIgnoringCase(SELECTED(lists, messageSigns, siteMessageSigns), mnemonic);
}

int ConfigurationManager::getVariMessageSignCount() const
{
    const auto lists = snapshot();
    return countOf(SELECTED(lists, variMessageSigns, siteVariMessageSigns));
}

std::shared_ptr<VariMessageSign> ConfigurationManager::getVariMessageSign(int index) const
{
    const auto lists = snapshot();
    return at(SELECTED(lists, variMessageSigns, siteVariMessageSigns), index);
}

std::shared_ptr<VariMessageSign> ConfigurationManager::findVariMessageSign(const std::string &mnemonic) const
{
    const auto lists = snapshot();
    return findIgnoringCase(SELECTED(lists, variMessageSigns, siteVariMessageSigns), mnemonic);
}

int ConfigurationManager::getMS3SignCount() const
{
    return countOf(snapshot()->ms3Signs);
}

std::shared_ptr<MS3Sign> ConfigurationManager::getMS3Sign(int index) const
{
    return at(snapshot()->ms3Signs, index);
}

std::shared_ptr<MS3Sign> ConfigurationManager::findMS3Sign(const std::string &mnemonic) const
{
    return findIgnoringCase(snapshot()->ms3Signs, mnemonic);
}

int ConfigurationManager::getMS4SignCount() const
{
    return countOf(snapshot()->ms4Signs);
}

std::shared_ptr<MS4Sign> ConfigurationManager::getMS4Sign(int index) const
{
    return at(snapshot()->ms4Signs, index);
}

std::shared_ptr<MS4Sign> ConfigurationManager::findMS4Sign(const std::string &mnemonic) const
{
    return findIgnoringCase(snapshot()->ms4Signs, mnemonic);
}

int ConfigurationManager::getIntelligentIndicatorCount() const
{
    return countOf(snapshot()->intelligentIndicators);
}

std::shared_ptr<IntelligentIndicator> ConfigurationManager::getIntelligentIndicator(int index) const
{
    return at(snapshot()->intelligentIndicators, index);
}

std::shared_ptr<IntelligentIndicator>
ConfigurationManager::findIntelligentIndicator(const std::string &mnemonic) const
{
    return findExact(snapshot()->intelligentIndicators, mnemonic);
}

int ConfigurationManager::getStandardAspectCodeCount() const
{
    return countOf(snapshot()->standardAspectCodes);
}

std::shared_ptr<StandardAspectCode> ConfigurationManager::getStandardAspectCode(int index) const
{
    return at(snapshot()->standardAspectCodes, index);
}

std::shared_ptr<StandardAspectCode>
ConfigurationManager::findStandardAspectCode(const std::string &mnemonic) const
{
    return findExact(snapshot()->standardAspectCodes, mnemonic);
}

std::shared_ptr<StandardAspectCode> ConfigurationManager::findStandardAspectCodeByCode(int code) const
{
    return findByCode(snapshot()->standardAspectCodes, code);
}

int ConfigurationManager::getAspectCount() const
{
    return countOf(snapshot()->aspects);
}

std::shared_ptr<Aspect> ConfigurationManager::getAspect(int index) const
{
    return at(snapshot()->aspects, index);
}

std::shared_ptr<Aspect> ConfigurationManager::findAspect(const std::string &mnemonic) const
{
    return findExact(snapshot()->aspects, mnemonic);
}

int ConfigurationManager::getAspectLanCombinationCount() const
{
    return countOf(snapshot()->aspectLanCombinations);
}

std::shared_ptr<AspectLanCombination> ConfigurationManager::getAspectLanCombination(int index) const
{
    return at(snapshot()->aspectLanCombinations, index);
}

std::shared_ptr<AspectLanCombination>
ConfigurationManager::findAspectLanCombination(const std::string &mnemonic) const
{
    return findExact(snapshot()->aspectLanCombinations, mnemonic);
}

std::shared_ptr<AspectLanCombination>
ConfigurationManager::findAspectLanCombinationByCode(int aspectCode) const
{
    return findByCode(snapshot()->aspectLanCombinations, aspectCode);
}

int ConfigurationManager::getAspectDriveCodeCount() const
{
    const auto lists = snapshot();
    return countOf(SELECTED(lists, aspectDriveCodes, siteAspectDriveCodes));
}

std::shared_ptr<AspectDriveCode> ConfigurationManager::getAspectDriveCode(int index) const
{
    const auto lists = snapshot();
    return at(SELECTED(lists, aspectDriveCodes, siteAspectDriveCodes), index);
}

namespace {

std::shared_ptr<AspectDriveCode> findDriveCode(const std::vector<std::shared_ptr<AspectDriveCode>> &list,
                                               int indicatorId, int aspectId)
{
    for (const auto &record : list) {
        if (record->getIndicatorId() == indicatorId && record->getAspectId() == aspectId)
            return record;
    }
    return nullptr;
}

std::shared_ptr<AspectDriveCode>
findDriveCodeByCode(const std::vector<std::shared_ptr<AspectDriveCode>> &list, int indicatorId, int driveCode)
{
    for (const auto &record : list) {
        if (record->getIndicatorId() == indicatorId && record->getDriveCode() == driveCode)
            return record;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<AspectDriveCode> ConfigurationManager::findAspectDriveCode(int indicatorId,
                                                                           int aspectId) const
{
    const auto lists = snapshot();
    return findDriveCode(SELECTED(lists, aspectDriveCodes, siteAspectDriveCodes), indicatorId, aspectId);
}

std::shared_ptr<AspectDriveCode> ConfigurationManager::findAspectDriveCodeByCode(int indicatorId,
                                                                                 int driveCode) const
{
    const auto lists = snapshot();
    return findDriveCodeByCode(SELECTED(lists, aspectDriveCodes, siteAspectDriveCodes), indicatorId,
                               driveCode);
}

int ConfigurationManager::getPictogramCount() const
{
    return countOf(snapshot()->pictograms);
}

std::shared_ptr<Pictogram> ConfigurationManager::getPictogram(int index) const
{
    return at(snapshot()->pictograms, index);
}

std::shared_ptr<Pictogram> ConfigurationManager::findPictogram(const std::string &text) const
{
    return findPictogramText(snapshot()->pictograms, text);
}

std::shared_ptr<Pictogram> ConfigurationManager::findPictogramByCode(int code) const
{
    return findByCode(snapshot()->pictograms, code);
}

std::shared_ptr<Aspect> ConfigurationManager::getIndicatorAspect(int indicatorId, int aspectId) const
{
    const auto lists = snapshot();
    if (!findDriveCode(SELECTED(lists, aspectDriveCodes, siteAspectDriveCodes), indicatorId, aspectId))
        return nullptr;
    return at(lists->aspects, aspectId);
}

std::shared_ptr<Aspect> ConfigurationManager::getAspectByDriveCode(int indicatorId, int driveCode) const
{
    const auto lists = snapshot();
    const auto record =
        findDriveCodeByCode(SELECTED(lists, aspectDriveCodes, siteAspectDriveCodes), indicatorId, driveCode);
    if (!record)
        return nullptr;
    return at(lists->aspects, record->getAspectId());
}

int ConfigurationManager::getSignTypeId(const std::string &mnemonic) const
{
    const auto lists = snapshot();
    const bool tester = isTesterCatalogueSelected();
    if (auto record = findExact(tester ? lists->matrixIndicators : lists->siteMatrixIndicators, mnemonic))
        return record->getId();
    if (auto record = findIgnoringCase(tester ? lists->messageSigns : lists->siteMessageSigns, mnemonic))
        return record->getId();
    if (auto record =
            findIgnoringCase(tester ? lists->variMessageSigns : lists->siteVariMessageSigns, mnemonic))
        return record->getId();
    if (auto record = findIgnoringCase(lists->ms3Signs, mnemonic))
        return record->getId();
    if (auto record = findIgnoringCase(lists->ms4Signs, mnemonic))
        return record->getId();
    if (auto record = findExact(lists->intelligentIndicators, mnemonic))
        return record->getId();
    return -1;
}

SignFamily ConfigurationManager::getSignFamily(const std::string &mnemonic) const
{
    const auto lists = snapshot();
    const bool tester = isTesterCatalogueSelected();
    if (findExact(tester ? lists->matrixIndicators : lists->siteMatrixIndicators, mnemonic))
        return sfEMI;
    if (auto sign = findIgnoringCase(tester ? lists->messageSigns : lists->siteMessageSigns, mnemonic)) {
        if (sign->getMnemonic() == "MS4")
            return sfMS4;
        if (sign->getMnemonic() == "AMS")
            return sfAMS;
        return sfEMS;
    }
    if (findIgnoringCase(tester ? lists->variMessageSigns : lists->siteVariMessageSigns, mnemonic))
        return sfVMS;
    if (findIgnoringCase(lists->ms3Signs, mnemonic))
        return sfMS3;
    if (findIgnoringCase(lists->ms4Signs, mnemonic))
        return sfMS4;
    if (findExact(lists->intelligentIndicators, mnemonic))
        return sfEMI94xx;
    return sfNone;
}

#undef SELECTED
