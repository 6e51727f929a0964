/*
 * Loads an outsite data file with a field-by-field state machine. Each section gives a hex code, a
 * row count, then its rows; the count becomes units that use consumes until the state falls back
 * to reading a section. Indicator type and data sections fill the header buffer m_header, which
 * each transponder made later receives as its site data, and indicator rows also add drive codes
 * to the catalogue. Address rows write four site data words per row into their transponder, and
 * block sections register block message values. Both reach LCCs and transponders through
 * takeElectronicAddress, which makes them when missing.
 */
#include "configuration/SiteDataFile.h"

#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/SiteData.h"
#include "configuration/SiteFields.h"
#include "configuration/SiteRegistry.h"
#include "configuration/Transponder.h"
#include "core/base/CsvParser.h"
#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Validation.h"

#include <map>
#include <utility>

namespace {

// Section codes 0x10 to 0x1D are indicator type tables, with three units per row.
constexpr int firstEmiTypeSection = 0x10;
constexpr int lastEmiTypeSection = 0x1D;
constexpr int dataSection = 0x1E;
constexpr int addressRowSection = 0x1F;
// The header data writes section 0x1E under this code.
constexpr int dataSectionHeaderCode = 30;
// A section code not above the current one ends the file when it is this one.
constexpr int endingSection = 0x20;
// 0x20 begins a block section when it rises above the current code, and ends the file when it does
// not.
constexpr int blockSections[] = {0x20, 0x28, 0x40, 0x44, 0x48, 0x61, 0x64};
constexpr int electronicAddressUnits = 4;
// SAC, drive code, adapt SAC.
constexpr int indicatorRowUnits = 3;
constexpr int dataRowUnits = 2;
// Electronic address, a skipped field, C bytes 2 and 3.
constexpr int addressRowUnits = electronicAddressUnits + 2;
// The first word of every four-word address row; the device number and the two C bytes follow it.
constexpr int addressRowMarker = 31;
constexpr int wordsPerAddressRow = 4;
// Example: drive code byte 0xC5 gives code 5 with both amber and red set.
constexpr int driveCodeMask = 0x1F;
constexpr int amberBit = 0x40;
constexpr int redBit = 0x80;
constexpr const char *emiPrefix = "EMI";
// This indicator type is also known as the older one.
constexpr const char *emi494 = "EMI494";
constexpr const char *emi445 = "EMI445";

bool isBlockSection(int code)
{
    for (int block : blockSections)
        if (block == code)
            return true;
    return false;
}

// Holds the parse state across fields for one load; the header and the per-transponder row
// counters are never cleared.
class Reader {
public:
    Reader(COBS &site, SiteRegistry &registry, CsvParser &parser)
        : m_site(site), m_registry(registry), m_fields(site, parser)
    {
    }

    // Reads to the end; false with the message at a failing field.
    bool read(std::string &message);

private:
    enum class State { Section, IndicatorType, RowCount, IndicatorRows, DataRows, AddressRows, BlockRows };
    enum class RowField { Sac, DriveCode, AdaptSac, Address, Skipped, CByte2, CByte3 };

    bool fail(const char *format, const std::string &field, std::string &message)
    {
        message = SiteFields::withField(format, field);
        return false;
    }
    // Takes one field; `ended` is set when the field ends the file.
    bool take(const std::string &field, bool endOfLine, bool &ended, std::string &message);
    bool takeSection(const std::string &field, bool endOfLine, bool &ended, std::string &message);
    bool takeRowCount(const std::string &field, std::string &message);
    bool takeIndicatorRow(const std::string &field, std::string &message);
    bool takeAddressRow(const std::string &field, std::string &message);
    // The transponder of an electronic address, made (with its LCC) when missing.
    bool takeElectronicAddress(const std::string &field, std::string &message);
    void addDriveCode(int sac, int driveCode);
    // Counts used units; the section's rows end with its last unit.
    void use(int units);

    COBS &m_site;
    SiteRegistry &m_registry;
    SiteFields m_fields;
    State m_state = State::Section;
    RowField m_rowField = RowField::Sac;
    int m_section = 0;
    // The units the current section still owes; each field subtracts its weight.
    int m_units = 0;
    SiteData m_header;
    std::string m_indicator;
    int m_sac = 0;
    int m_driveCode = 0;
    std::shared_ptr<Transponder> m_transponder;
    uint8_t m_device = 0;
    int m_row = 0;
    // The first word of the current address row.
    int m_first = 0;
    // The next address row of each transponder, by LCC number and transponder address.
    std::map<std::pair<int, int>, int> m_nextRow;
    std::pair<int, int> m_rowKey;
};

bool Reader::read(std::string &message)
{
    // take's false return is passed back to readAll, with the message already filled in by fail.
    return m_fields.readAll([&](const std::string &field, bool endOfLine, bool &ended) {
        return take(field, endOfLine, ended, message);
    });
}

bool Reader::take(const std::string &field, bool endOfLine, bool &ended, std::string &message)
{
    switch (m_state) {
    case State::Section:
        return takeSection(field, endOfLine, ended, message);
    case State::IndicatorType: {
        int number = 0;
        // The number is parsed only to validate the field; the text itself is kept, so 445 becomes
        // EMI445.
        if (!SiteFields::parseDecimal(field, number))
            return fail("invalid EMI type \"%s\"", emiPrefix + field, message);
        m_indicator = emiPrefix + field;
        SiteDataFile::addIndicatorType(m_indicator);
        m_state = State::RowCount;
        return true;
    }
    case State::RowCount:
        return takeRowCount(field, message);
    case State::IndicatorRows:
        return takeIndicatorRow(field, message);
    case State::DataRows: {
        // A data row is two fields of one unit each, which matches dataRowUnits.
        int value = 0;
        if (!SiteFields::parseDecimal(field, value))
            return fail("invalid data byte \"%s\"", field, message);
        m_header.push(value);
        use(1);
        return true;
    }
    case State::AddressRows:
        return takeAddressRow(field, message);
    case State::BlockRows:
        // A block row is one electronic address worth four units, so each field ends one row.
        if (!takeElectronicAddress(field, message))
            return false;
        m_transponder->addBlockMessageValue(m_device, m_section);
        use(electronicAddressUnits);
        return true;
    }
    return true;
}

bool Reader::takeSection(const std::string &field, bool endOfLine, bool &ended, std::string &message)
{
    // The empty last field that a trailing comma leaves on a line is skipped.
    if (field.empty() && endOfLine)
        return true;
    const int code = hexToInt(field);
    // Codes must rise, and a code at or below the current one ends the file only when it is 0x20.
    // Example: after 0x28 a 0x20 ends the load; after 0x1F it opens a block section.
    if (code <= m_section) {
        ended = code == endingSection;
        return ended || fail("invalid or unknown header type \"%s\"", field, message);
    }
    if (SiteDataFile::isEmiTypeSection(code)) {
        m_state = State::IndicatorType;
    } else if (code == dataSection || code == addressRowSection || isBlockSection(code)) {
        m_state = State::RowCount;
    } else {
        return fail("invalid or unknown header type \"%s\"", field, message);
    }
    m_section = code;
    return true;
}

bool Reader::takeRowCount(const std::string &field, std::string &message)
{
    int rows = 0;
    if (!SiteFields::parseDecimal(field, rows))
        return fail("invalid row number \"%s\"", field, message);
    if (rows == 0) {
        // An empty section writes nothing; an empty indicator type table ends like a full one, so
        // that another may follow.
        if (SiteDataFile::isEmiTypeSection(m_section))
            m_section = 0;
        m_state = State::Section;
        return true;
    }
    // Example: section 0x1E with 5 rows owes 10 units, and 0x1F with 3 rows owes 18.
    m_units = rows * SiteDataFile::getRecordSize(m_section);
    if (SiteDataFile::isEmiTypeSection(m_section)) {
        // The section code and row count go into the header ahead of the rows, so the header
        // carries its own table layout.
        m_header.push(m_section);
        m_header.push(rows);
        m_state = State::IndicatorRows;
        m_rowField = RowField::Sac;
    } else if (m_section == dataSection) {
        m_header.push(dataSectionHeaderCode);
        m_header.push(rows);
        m_state = State::DataRows;
    } else if (m_section == addressRowSection) {
        m_state = State::AddressRows;
        m_rowField = RowField::Address;
    } else {
        m_state = State::BlockRows;
    }
    return true;
}

bool Reader::takeIndicatorRow(const std::string &field, std::string &message)
{
    int value = 0;
    switch (m_rowField) {
    case RowField::Sac:
        if (!SiteFields::parseDecimal(field, value))
            return fail("invalid SAC number \"%s\"", field, message);
        m_sac = value;
        m_rowField = RowField::DriveCode;
        break;
    case RowField::DriveCode:
        if (!SiteFields::parseHexByte(field, value))
            return fail("invalid drive code \"%s\"", field, message);
        m_driveCode = value;
        m_rowField = RowField::AdaptSac;
        break;
    default:
        if (!SiteFields::parseDecimal(field, value))
            return fail("invalid adapt SAC number \"%s\"", field, message);
        // The drive code entry is made on the third field, once the row's SAC and drive code are
        // both known; the adapt SAC itself is only stored.
        addDriveCode(m_sac, m_driveCode);
        m_rowField = RowField::Sac;
        break;
    }
    // Every field of the row, including the raw drive code byte, is pushed into the header.
    m_header.push(value);
    use(1);
    // The last row ends the table: another indicator type table may follow.
    if (m_state == State::Section)
        m_section = 0;
    return true;
}

bool Reader::takeAddressRow(const std::string &field, std::string &message)
{
    int value = 0;
    switch (m_rowField) {
    case RowField::Address:
        if (!takeElectronicAddress(field, message))
            return false;
        // A transponder's row n takes words 4n to 4n+3. Example: its third row (m_row 2) writes 31
        // at word 8, the device at 9, C byte 3 at 10 and C byte 2 at 11.
        m_first = wordsPerAddressRow * m_row;
        m_transponder->setSiteDataWord(m_first, addressRowMarker);
        m_transponder->setSiteDataWord(m_first + 1, m_device);
        m_rowField = RowField::Skipped;
        use(electronicAddressUnits);
        return true;
    case RowField::Skipped:
        // The skipped field costs no unit: the address's 4 units plus the two C bytes make the six
        // of addressRowUnits.
        m_rowField = RowField::CByte2;
        return true;
    case RowField::CByte2:
        if (!SiteFields::parseDecimal(field, value))
            return fail("invalid header C byte 2 \"%s\"", field, message);
        m_transponder->setSiteDataWord(m_first + 3, value);
        m_rowField = RowField::CByte3;
        use(1);
        return true;
    default:
        if (!SiteFields::parseHexByte(field, value))
            return fail("invalid header C byte 3 \"%s\"", field, message);
        m_transponder->setSiteDataWord(m_first + 2, value);
        m_rowField = RowField::Address;
        // Only a complete row advances the transponder's row number.
        ++m_nextRow[m_rowKey];
        use(1);
        return true;
    }
}

bool Reader::takeElectronicAddress(const std::string &field, std::string &message)
{
    uint8_t cobs = 0;
    uint8_t lccNumber = 0;
    uint8_t transponderAddress = 0;
    if (!parseElectronicAddress(field, cobs, lccNumber, transponderAddress, m_device))
        return fail("invalid electronic address \"%s\"", field, message);
    // The COBS address is set on every address read, so the last one in the file remains.
    m_registry.setAddress(cobs);
    std::shared_ptr<LCC> lcc = m_registry.getLCC(lccNumber);
    if (!lcc) {
        std::shared_ptr<LCC> replaced;
        m_registry.addLCC(&m_site, lccNumber, replaced);
        lcc = m_registry.getLCC(lccNumber);
    }
    m_transponder = lcc->getTransponder(transponderAddress);
    if (!m_transponder) {
        // A new transponder receives a copy of the header collected so far. Because codes rise,
        // every indicator and data section is read before any address or block row can make a
        // transponder.
        lcc->addTransponder(transponderAddress, m_header);
        m_transponder = lcc->getTransponder(transponderAddress);
    }
    // Each transponder numbers its own address rows.
    m_rowKey = {lccNumber, transponderAddress};
    // A new key reads 0 from the map, so a transponder's first row starts at word 0.
    m_row = m_nextRow[m_rowKey];
    m_fields.reportProgress();
    return true;
}

void Reader::addDriveCode(int sac, int driveCode)
{
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    const auto indicator = catalogue->findMatrixIndicator(m_indicator);
    const auto standard = catalogue->findStandardAspectCodeByCode(sac);
    // If any lookup fails, the drive code is dropped without a message.
    if (!indicator || !standard)
        return;
    const auto aspect = catalogue->findAspect(standard->getMnemonic());
    if (!aspect)
        return;
    catalogue->addAspectDriveCode(
        std::make_shared<AspectDriveCode>(indicator->getId(), aspect->getId(), driveCode & driveCodeMask,
                                          (driveCode & amberBit) != 0, (driveCode & redBit) != 0));
}

void Reader::use(int units)
{
    m_units -= units;
    // Once the count reaches zero or below, the reader returns to reading a section code.
    if (m_units <= 0)
        m_state = State::Section;
}

} // namespace

bool SiteDataFile::load(COBS &site, SiteRegistry &registry, CsvParser &parser, std::string &message)
{
    if (!parser.rewind()) {
        message = parser.openFailure("unable to open outsite data file.");
        return false;
    }
    // The abort flag is cleared first; the load's result is false when the flag is set by the end
    // of the read.
    site.setAborted(false);
    site.setProgressTexts(loadingCaption + parser.getFileName(), SiteFields::loadingStatus);
    Reader reader(site, registry, parser);
    // A failed read returns here without closing the progress window.
    if (!reader.read(message))
        return false;
    SiteFields::closeProgress();
    return !site.isAborted();
}

int SiteDataFile::getRecordSize(int code)
{
    if (isEmiTypeSection(code))
        return indicatorRowUnits;
    if (code == dataSection)
        return dataRowUnits;
    if (code == addressRowSection)
        return addressRowUnits;
    // Unknown codes have record size 0.
    return isBlockSection(code) ? electronicAddressUnits : 0;
}

bool SiteDataFile::isEmiTypeSection(int code)
{
    return code >= firstEmiTypeSection && code <= lastEmiTypeSection;
}

void SiteDataFile::addIndicatorType(const std::string &mnemonic)
{
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    // A missing indicator gets the current indicator count as its id.
    auto addMissing = [catalogue](const std::string &name) {
        if (!catalogue->findMatrixIndicator(name))
            catalogue->addMatrixIndicator(std::make_shared<MatrixIndicator>(
                catalogue->getMatrixIndicatorCount(), name, 0, true, true, true, true));
    };
    addMissing(mnemonic);
    // Loading EMI494 also makes sure EMI445 exists in the catalogue.
    if (mnemonic == emi494)
        addMissing(emi445);
}
