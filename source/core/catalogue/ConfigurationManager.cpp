#include "core/catalogue/ConfigurationManager.h"

#include "core/base/CsvParser.h"
#include "core/base/CsvSyntaxException.h"
#include "core/threads/Lock.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

const char commentCharacter = ';';
const char fieldSeparator = ',';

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

// The first record of the list that `match` accepts, or null.
template <class T, class Match>
std::shared_ptr<T> findIn(const std::vector<std::shared_ptr<T>> &list, const Match &match)
{
    for (const auto &record : list) {
        if (match(*record))
            return record;
    }
    return nullptr;
}

// The name by which a record is looked up and kept apart from the others of its kind.
template <class T> const std::string &nameOf(const T &record)
{
    return record.getMnemonic();
}

const std::string &nameOf(const Pictogram &record)
{
    return record.getText();
}

// What the lookups by number match: a code, or an indicator type's drive code by aspect or by value.
auto withCode(int code)
{
    return [code](const auto &record) { return record.getCode() == code; };
}

auto withAspect(int indicatorId, int aspectId)
{
    return [=](const AspectDriveCode &record) {
        return record.getIndicatorId() == indicatorId && record.getAspectId() == aspectId;
    };
}

auto withDriveCode(int indicatorId, int driveCode)
{
    return [=](const AspectDriveCode &record) {
        return record.getIndicatorId() == indicatorId && record.getDriveCode() == driveCode;
    };
}

// The family of a message-sign type: two names stand for the MS4 and AMS signs.
SignFamily messageSignFamily(const std::string &mnemonic)
{
    if (mnemonic == "MS4")
        return sfMS4;
    if (mnemonic == "AMS")
        return sfAMS;
    return sfEMS;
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

std::string ConfigurationManager::getOpenError() const
{
    Lock lock(m_lock);
    return m_openError;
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
    int messages = 0;
    long long messagesLeftOut = 0;
    bool result = true;
    m_nextId = 0;
    m_lineNumber = 0;

    CsvParser parser(commentCharacter, fieldSeparator);
    if (!parser.open(fileName)) {
        errorText = parser.openFailure("Unable to open Config file.");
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
                // A file of nothing but bad lines must not collect an unbounded text.
                if (messages < maxCollectedMessages) {
                    errorText += error.getMessage();
                    errorText += '\n';
                    ++messages;
                } else {
                    ++messagesLeftOut;
                }
                result = false;
            }
            more = line.more();
            parser.skipLine();
        }
        parser.close();
        if (messagesLeftOut > 0)
            errorText += "... and " + std::to_string(messagesLeftOut) + " more errors\n";
    }

    Lock lock(m_lock);
    m_lists = std::move(lists);
    m_errorText = std::move(errorText);
    m_openError = parser.getOpenError();
    return result;
}

void ConfigurationManager::parseLine(const std::string &keyword, LineReader &line, Lists &lists)
{
    static constexpr struct {
        const char *keyword;
        void (ConfigurationManager::*parse)(const Fields &, Lists &);
    } PARSERS[] = {
        {"MatrixIndicator", &ConfigurationManager::parseMatrixIndicator},
        {"MessageSign", &ConfigurationManager::parseMessageSign},
        {"VariMsgSign", &ConfigurationManager::parseVariMessageSign},
        {"MS3", &ConfigurationManager::parseMS3Sign},
        {"MS4", &ConfigurationManager::parseMS4Sign},
        {"IntelligentIndicator", &ConfigurationManager::parseIntelligentIndicator},
        {"StandardAspectCode", &ConfigurationManager::parseStandardAspectCode},
        {"Aspect", &ConfigurationManager::parseAspect},
        {"AspectLanCombination", &ConfigurationManager::parseAspectLanCombination},
        {"AspectDriveCode", &ConfigurationManager::parseAspectDriveCode},
        {"Pictogram", &ConfigurationManager::parsePictogram},
    };
    for (const auto &parser : PARSERS) {
        if (keyword == parser.keyword) {
            (this->*parser.parse)(line.readRest(), lists);
            return;
        }
    }
    if (!keyword.empty())
        fail("Unrecognised token '%s' at line %d", keyword);
}

void ConfigurationManager::fail(const char *pattern, const std::string &name) const
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // A message quotes only the beginning of a long token.
    const std::string quoted = name.size() > maxQuotedToken ? name.substr(0, maxQuotedToken) + "..." : name;
    throw CsvSyntaxException(format(pattern, quoted.c_str(), m_lineNumber));
#pragma GCC diagnostic pop
}

void ConfigurationManager::failAtLine(const char *pattern) const
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    throw CsvSyntaxException(format(pattern, m_lineNumber));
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

void ConfigurationManager::checkFields(const Fields &fields, const char *types, size_t required,
                                       const char *definition) const
{
    for (size_t i = 0; i < fields.size() && types[i] != '\0'; ++i) {
        if (types[i] == 'i')
            parseInteger(fields[i]);
        else if (types[i] == 'b')
            parseBoolean(fields[i]);
    }
    if (fields.size() < required)
        fail("Missing fields in '%s' definition at line %d", definition);
}

void ConfigurationManager::checkNameAgainstEarlierSignTypes(const std::string &name, const Lists &lists) const
{
    if (matrixIndicatorKind.named(lists, name))
        fail("Duplicates entry for Matrix Indicator '%s' at line %d", name);
    if (messageSignKind.named(lists, name))
        fail("Duplicate entry for Message Sign '%s' at line %d", name);
    if (variMessageSignKind.named(lists, name))
        fail("Duplicate entry for Variable Message Sign '%s' at line %d", name);
    if (ms3SignKind.named(lists, name))
        fail("Duplicate entry for MS3 '%s' at line %d", name);
}

void ConfigurationManager::parseMatrixIndicator(const Fields &f, Lists &lists)
{
    checkFields(f, "tibbbb", 6, "MatrixIndicator");
    const std::string &name = f[0];
    if (messageSignKind.named(lists, name))
        fail("Matrix Indicator duplicates entry for Message Sign '%s' at line %d", name);
    if (matrixIndicatorKind.named(lists, name))
        fail("Duplicate entry for Matrix Indicator '%s' at line %d", name);
    lists.matrixIndicators.push_back(
        std::make_shared<MatrixIndicator>(m_nextId++, name, parseInteger(f[1]), parseBoolean(f[2]),
                                          parseBoolean(f[3]), parseBoolean(f[4]), parseBoolean(f[5])));
}

void ConfigurationManager::parseMessageSign(const Fields &f, Lists &lists)
{
    checkFields(f, "tiiibbibb", 9, "MessageSign");
    const std::string &name = f[0];
    if (matrixIndicatorKind.named(lists, name))
        fail("Message Sign duplicates entry for Matrix Indicator '%s' at line %d", name);
    if (messageSignKind.named(lists, name))
        fail("Duplicate entry for Message Sign '%s' at line %d", name);
    lists.messageSigns.push_back(std::make_shared<MessageSign>(
        m_nextId++, name, parseInteger(f[1]), parseInteger(f[2]), parseInteger(f[3]), parseBoolean(f[4]),
        parseBoolean(f[5]), parseInteger(f[6]), parseBoolean(f[7]), parseBoolean(f[8])));
}

void ConfigurationManager::parseVariMessageSign(const Fields &f, Lists &lists)
{
    checkFields(f, "tiibbbb", 7, "VariMessageSign");
    const std::string &name = f[0];
    if (matrixIndicatorKind.named(lists, name))
        fail("Variable Message Sign duplicates entry for Matrix Indicator '%s' at line %d", name);
    if (messageSignKind.named(lists, name))
        fail("Variable Message Sign duplicates entry for Message Sign '%s' at line %d", name);
    if (variMessageSignKind.named(lists, name))
        fail("Duplicate entry for Variable Message Sign '%s' at line %d", name);
    // The line has the protocol before the stores code; the record takes them the other way round.
    lists.variMessageSigns.push_back(std::make_shared<VariMessageSign>(
        m_nextId++, name, parseInteger(f[2]), parseInteger(f[1]), parseBoolean(f[3]), parseBoolean(f[4]),
        parseBoolean(f[5]), parseBoolean(f[6])));
}

void ConfigurationManager::parseMS3Sign(const Fields &f, Lists &lists)
{
    checkFields(f, "tiiiiib", 7, "MS3");
    const std::string &name = f[0];
    checkNameAgainstEarlierSignTypes(name, lists);
    lists.ms3Signs.push_back(std::make_shared<MS3Sign>(
        m_nextId++, name, parseInteger(f[1]), parseInteger(f[2]), parseInteger(f[3]), parseInteger(f[4]),
        parseInteger(f[5]), parseBoolean(f[6])));
}

void ConfigurationManager::parseMS4Sign(const Fields &f, Lists &lists)
{
    checkFields(f, "tiiibbibbi", 10, "MS4Sign");
    const std::string &name = f[0];
    if (matrixIndicatorKind.named(lists, name))
        fail("Message Sign duplicates entry for Matrix Indicator '%s' at line %d", name);
    if (ms4SignKind.named(lists, name))
        fail("Duplicate entry for Message Sign '%s' at line %d", name);
    lists.ms4Signs.push_back(std::make_shared<MS4Sign>(
        m_nextId++, name, parseInteger(f[1]), parseInteger(f[2]), parseInteger(f[3]), parseBoolean(f[4]),
        parseBoolean(f[5]), parseInteger(f[6]), parseBoolean(f[7]), parseBoolean(f[8]), parseInteger(f[9])));
}

void ConfigurationManager::parseIntelligentIndicator(const Fields &f, Lists &lists)
{
    checkFields(f, "tibbi", 5, "IntelligentIndicator");
    const std::string &name = f[0];
    checkNameAgainstEarlierSignTypes(name, lists);
    if (intelligentIndicatorKind.named(lists, name))
        fail("Duplicate entry for IntelligentIndicator '%s' at line %d", name);
    lists.intelligentIndicators.push_back(std::make_shared<IntelligentIndicator>(
        m_nextId++, name, parseInteger(f[1]), parseBoolean(f[2]), parseBoolean(f[3]), parseInteger(f[4])));
}

void ConfigurationManager::parseStandardAspectCode(const Fields &f, Lists &lists)
{
    checkFields(f, "itt", 3, "StandardAspectCode");
    const std::string &name = f[2];
    if (standardAspectCodeKind.named(lists, name))
        fail("Duplicate entry for Standard Aspect Code '%s' at line %d", name);
    lists.standardAspectCodes.push_back(std::make_shared<StandardAspectCode>(parseInteger(f[0]), f[1], name));
}

void ConfigurationManager::parseAspect(const Fields &f, Lists &lists)
{
    checkFields(f, "tit", 3, "Aspect");
    const std::string &name = f[0];
    if (aspectKind.named(lists, name))
        fail("Duplicate entry for Aspect '%s' at line %d", name);
    // An aspect's id is its position in the aspect list: lookups by aspect id index the list.
    lists.aspects.push_back(
        std::make_shared<Aspect>(static_cast<int>(lists.aspects.size()), name, parseInteger(f[1]), f[2]));
}

void ConfigurationManager::parseAspectLanCombination(const Fields &f, Lists &lists)
{
    checkFields(f, "titbb", 5, "Aspect");
    const std::string &name = f[0];
    if (aspectLanCombinationKind.named(lists, name))
        fail("Duplicate entry for Aspect '%s' at line %d", name);
    lists.aspectLanCombinations.push_back(std::make_shared<AspectLanCombination>(
        static_cast<int>(lists.aspectLanCombinations.size()), name, parseInteger(f[1]), f[2],
        parseBoolean(f[3]), parseBoolean(f[4])));
}

void ConfigurationManager::parseAspectDriveCode(const Fields &f, Lists &lists)
{
    // The indicator and the aspect must stand on earlier lines.
    std::shared_ptr<MatrixIndicator> indicator;
    std::shared_ptr<Aspect> aspect;
    if (!f.empty()) {
        indicator = matrixIndicatorKind.named(lists, f[0]);
        if (!indicator)
            fail("Missing entry for Matrix Indicator '%s' at line %d", f[0]);
    }
    if (f.size() > 1) {
        aspect = aspectKind.named(lists, f[1]);
        if (!aspect)
            fail("Missing entry for Aspect '%s' at line %d", f[1]);
    }
    checkFields(f, "ttibb", 5, "Drive Code");
    const int driveCode = parseInteger(f[2]);
    if (driveCode < 0 || driveCode > AspectDriveCode::maxDriveCode)
        failAtLine("Drive Code value out of range in definition at line %d");
    const bool amber = parseBoolean(f[3]);
    const bool red = parseBoolean(f[4]);
    lists.aspectDriveCodes.push_back(
        std::make_shared<AspectDriveCode>(indicator->getId(), aspect->getId(), driveCode, amber, red));
    // These two fail the load but keep the drive code.
    if (amber && red)
        failAtLine("Amber and Red lanterns both set in Drive Code definition at line %d");
    if (red && !indicator->hasRedLanterns())
        failAtLine("Invalid Red lantern setting in Drive Code definition at line %d");
}

void ConfigurationManager::parsePictogram(const Fields &f, Lists &lists)
{
    checkFields(f, "itttb", 4, "Pictogram");
    const std::string &text = f[1];
    if (pictogramKind.named(lists, text))
        fail("Duplicate entry for Pictogram '%s' at line %d", text);
    const bool displaySettingString = f.size() > 4 && parseBoolean(f[4]);
    lists.pictograms.push_back(
        std::make_shared<Pictogram>(parseInteger(f[0]), text, f[2], f[3], displaySettingString));
}

// ---- The operations of every kind ----

template <class T>
std::shared_ptr<T> ConfigurationManager::Kind<T>::named(const Lists &lists, const std::string &name,
                                                        bool testerSelected) const
{
    const auto &list = in(lists, testerSelected);
    if (names == NameMatch::ignoringCase)
        return findIn(list, [&](const T &record) { return equalIgnoringCase(nameOf(record), name); });
    return findIn(list, [&](const T &record) { return nameOf(record) == name; });
}

template <class T> int ConfigurationManager::count(Kind<T> kind) const
{
    const auto lists = snapshot();
    return static_cast<int>(kind.in(*lists, isTesterCatalogueSelected()).size());
}

template <class T> std::shared_ptr<T> ConfigurationManager::recordAt(Kind<T> kind, int index) const
{
    const auto lists = snapshot();
    return at(kind.in(*lists, isTesterCatalogueSelected()), index);
}

template <class T, class Match>
std::shared_ptr<T> ConfigurationManager::findFirst(Kind<T> kind, Match match) const
{
    const auto lists = snapshot();
    return findIn(kind.in(*lists, isTesterCatalogueSelected()), match);
}

template <class T>
std::shared_ptr<T> ConfigurationManager::findNamed(Kind<T> kind, const std::string &name) const
{
    const auto lists = snapshot();
    return kind.named(*lists, name, isTesterCatalogueSelected());
}

// Adds to the selected catalogue; the record keeps the id its creator gave it.
template <class T> void ConfigurationManager::add(Kind<T> kind, std::shared_ptr<T> record)
{
    if (!record)
        return;
    modify([&](Lists &lists) { kind.in(lists, isTesterCatalogueSelected()).push_back(record); });
}

template <class T> void ConfigurationManager::clearTesterList(Kind<T> kind)
{
    modify([kind](Lists &lists) { kind.in(lists).clear(); });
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

ConfigurationManager::Snapshot ConfigurationManager::takeSnapshot() const
{
    Snapshot taken;
    taken.m_lists = snapshot();
    return taken;
}

void ConfigurationManager::restoreSnapshot(const Snapshot &taken)
{
    if (!taken.m_lists)
        return;
    Lock writer(m_writeLock);
    Lock lock(m_lock);
    m_lists = taken.m_lists;
}

// ---- Per kind ----

int ConfigurationManager::getMatrixIndicatorCount() const
{
    return count(matrixIndicatorKind);
}

std::shared_ptr<MatrixIndicator> ConfigurationManager::getMatrixIndicator(int index) const
{
    return recordAt(matrixIndicatorKind, index);
}

std::shared_ptr<MatrixIndicator> ConfigurationManager::findMatrixIndicator(const std::string &mnemonic) const
{
    return findNamed(matrixIndicatorKind, mnemonic);
}

void ConfigurationManager::addMatrixIndicator(std::shared_ptr<MatrixIndicator> record)
{
    add(matrixIndicatorKind, std::move(record));
}

void ConfigurationManager::clearMatrixIndicators()
{
    clearTesterList(matrixIndicatorKind);
}

int ConfigurationManager::getMessageSignCount() const
{
    return count(messageSignKind);
}

std::shared_ptr<MessageSign> ConfigurationManager::getMessageSign(int index) const
{
    return recordAt(messageSignKind, index);
}

std::shared_ptr<MessageSign> ConfigurationManager::findMessageSign(const std::string &mnemonic) const
{
    return findNamed(messageSignKind, mnemonic);
}

void ConfigurationManager::addMessageSign(std::shared_ptr<MessageSign> record)
{
    add(messageSignKind, std::move(record));
}

void ConfigurationManager::clearMessageSigns()
{
    clearTesterList(messageSignKind);
}

int ConfigurationManager::getVariMessageSignCount() const
{
    return count(variMessageSignKind);
}

std::shared_ptr<VariMessageSign> ConfigurationManager::getVariMessageSign(int index) const
{
    return recordAt(variMessageSignKind, index);
}

std::shared_ptr<VariMessageSign> ConfigurationManager::findVariMessageSign(const std::string &mnemonic) const
{
    return findNamed(variMessageSignKind, mnemonic);
}

void ConfigurationManager::addVariMessageSign(std::shared_ptr<VariMessageSign> record)
{
    add(variMessageSignKind, std::move(record));
}

void ConfigurationManager::clearVariMessageSigns()
{
    clearTesterList(variMessageSignKind);
}

int ConfigurationManager::getMS3SignCount() const
{
    return count(ms3SignKind);
}

std::shared_ptr<MS3Sign> ConfigurationManager::getMS3Sign(int index) const
{
    return recordAt(ms3SignKind, index);
}

std::shared_ptr<MS3Sign> ConfigurationManager::findMS3Sign(const std::string &mnemonic) const
{
    return findNamed(ms3SignKind, mnemonic);
}

void ConfigurationManager::clearMS3Signs()
{
    clearTesterList(ms3SignKind);
}

int ConfigurationManager::getMS4SignCount() const
{
    return count(ms4SignKind);
}

std::shared_ptr<MS4Sign> ConfigurationManager::getMS4Sign(int index) const
{
    return recordAt(ms4SignKind, index);
}

std::shared_ptr<MS4Sign> ConfigurationManager::findMS4Sign(const std::string &mnemonic) const
{
    return findNamed(ms4SignKind, mnemonic);
}

void ConfigurationManager::clearMS4Signs()
{
    clearTesterList(ms4SignKind);
}

int ConfigurationManager::getIntelligentIndicatorCount() const
{
    return count(intelligentIndicatorKind);
}

std::shared_ptr<IntelligentIndicator> ConfigurationManager::getIntelligentIndicator(int index) const
{
    return recordAt(intelligentIndicatorKind, index);
}

std::shared_ptr<IntelligentIndicator>
ConfigurationManager::findIntelligentIndicator(const std::string &mnemonic) const
{
    return findNamed(intelligentIndicatorKind, mnemonic);
}

void ConfigurationManager::clearIntelligentIndicators()
{
    clearTesterList(intelligentIndicatorKind);
}

int ConfigurationManager::getStandardAspectCodeCount() const
{
    return count(standardAspectCodeKind);
}

std::shared_ptr<StandardAspectCode> ConfigurationManager::getStandardAspectCode(int index) const
{
    return recordAt(standardAspectCodeKind, index);
}

std::shared_ptr<StandardAspectCode>
ConfigurationManager::findStandardAspectCode(const std::string &mnemonic) const
{
    return findNamed(standardAspectCodeKind, mnemonic);
}

std::shared_ptr<StandardAspectCode> ConfigurationManager::findStandardAspectCodeByCode(int code) const
{
    return findFirst(standardAspectCodeKind, withCode(code));
}

void ConfigurationManager::clearStandardAspectCodes()
{
    clearTesterList(standardAspectCodeKind);
}

int ConfigurationManager::getAspectCount() const
{
    return count(aspectKind);
}

std::shared_ptr<Aspect> ConfigurationManager::getAspect(int index) const
{
    return recordAt(aspectKind, index);
}

std::shared_ptr<Aspect> ConfigurationManager::findAspect(const std::string &mnemonic) const
{
    return findNamed(aspectKind, mnemonic);
}

void ConfigurationManager::clearAspects()
{
    clearTesterList(aspectKind);
}

int ConfigurationManager::getAspectLanCombinationCount() const
{
    return count(aspectLanCombinationKind);
}

std::shared_ptr<AspectLanCombination> ConfigurationManager::getAspectLanCombination(int index) const
{
    return recordAt(aspectLanCombinationKind, index);
}

std::shared_ptr<AspectLanCombination>
ConfigurationManager::findAspectLanCombination(const std::string &mnemonic) const
{
    return findNamed(aspectLanCombinationKind, mnemonic);
}

std::shared_ptr<AspectLanCombination>
ConfigurationManager::findAspectLanCombinationByCode(int aspectCode) const
{
    return findFirst(aspectLanCombinationKind, withCode(aspectCode));
}

void ConfigurationManager::clearAspectLanCombinations()
{
    clearTesterList(aspectLanCombinationKind);
}

int ConfigurationManager::getAspectDriveCodeCount() const
{
    return count(aspectDriveCodeKind);
}

std::shared_ptr<AspectDriveCode> ConfigurationManager::getAspectDriveCode(int index) const
{
    return recordAt(aspectDriveCodeKind, index);
}

void ConfigurationManager::addAspectDriveCode(std::shared_ptr<AspectDriveCode> record)
{
    add(aspectDriveCodeKind, std::move(record));
}

void ConfigurationManager::clearAspectDriveCodes()
{
    clearTesterList(aspectDriveCodeKind);
}

std::shared_ptr<AspectDriveCode> ConfigurationManager::findAspectDriveCode(int indicatorId,
                                                                           int aspectId) const
{
    return findFirst(aspectDriveCodeKind, withAspect(indicatorId, aspectId));
}

std::shared_ptr<AspectDriveCode> ConfigurationManager::findAspectDriveCodeByCode(int indicatorId,
                                                                                 int driveCode) const
{
    return findFirst(aspectDriveCodeKind, withDriveCode(indicatorId, driveCode));
}

int ConfigurationManager::getPictogramCount() const
{
    return count(pictogramKind);
}

std::shared_ptr<Pictogram> ConfigurationManager::getPictogram(int index) const
{
    return recordAt(pictogramKind, index);
}

std::shared_ptr<Pictogram> ConfigurationManager::findPictogram(const std::string &text) const
{
    return findNamed(pictogramKind, text);
}

std::shared_ptr<Pictogram> ConfigurationManager::findPictogramByCode(int code) const
{
    return findFirst(pictogramKind, withCode(code));
}

void ConfigurationManager::clearPictograms()
{
    clearTesterList(pictogramKind);
}

// ---- Across kinds ----
// Each takes the current lists once and the selector once, as the operations of one kind do.

std::shared_ptr<Aspect> ConfigurationManager::getIndicatorAspect(int indicatorId, int aspectId) const
{
    const auto lists = snapshot();
    const bool tester = isTesterCatalogueSelected();
    if (!findIn(aspectDriveCodeKind.in(*lists, tester), withAspect(indicatorId, aspectId)))
        return nullptr;
    return at(aspectKind.in(*lists), aspectId);
}

std::shared_ptr<Aspect> ConfigurationManager::getAspectByDriveCode(int indicatorId, int driveCode) const
{
    const auto lists = snapshot();
    const bool tester = isTesterCatalogueSelected();
    const auto record = findIn(aspectDriveCodeKind.in(*lists, tester), withDriveCode(indicatorId, driveCode));
    if (!record)
        return nullptr;
    return at(aspectKind.in(*lists), record->getAspectId());
}

ConfigurationManager::SignTypeMatch ConfigurationManager::findSignType(const std::string &mnemonic) const
{
    const auto lists = snapshot();
    const bool tester = isTesterCatalogueSelected();
    if (const auto record = matrixIndicatorKind.named(*lists, mnemonic, tester))
        return {sfEMI, record->getId()};
    if (const auto record = messageSignKind.named(*lists, mnemonic, tester))
        return {messageSignFamily(record->getMnemonic()), record->getId()};
    if (const auto record = variMessageSignKind.named(*lists, mnemonic, tester))
        return {sfVMS, record->getId()};
    if (const auto record = ms3SignKind.named(*lists, mnemonic, tester))
        return {sfMS3, record->getId()};
    if (const auto record = ms4SignKind.named(*lists, mnemonic, tester))
        return {sfMS4, record->getId()};
    if (const auto record = intelligentIndicatorKind.named(*lists, mnemonic, tester))
        return {sfEMI94xx, record->getId()};
    return {sfNone, -1};
}

int ConfigurationManager::getSignTypeId(const std::string &mnemonic) const
{
    return findSignType(mnemonic).id;
}

SignFamily ConfigurationManager::getSignFamily(const std::string &mnemonic) const
{
    return findSignType(mnemonic).family;
}
