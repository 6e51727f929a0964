/*
 * Reads and writes the tester configuration file of one transponder. load pulls fields from the
 * CsvParser one at a time and passes them to Reader, whose state, not the line, decides what each
 * field means. The mnemonic picks the device type and so which fields follow. The serial number
 * closes the entry, creates the device through DeviceFactory and skips the rest of the line. save
 * builds the whole text in memory through writeDevices, which refuses any device that the reader
 * would not turn back into the same device, and only then writes a temporary file and renames it
 * over the target.
 */
#include "configuration/ConfigurationFile.h"

#include "configuration/DeviceFactory.h"
#include "configuration/SiteFields.h"
#include "configuration/Transponder.h"
#include "core/base/CsvParser.h"
#include "core/base/Version.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Validation.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/StaticSign.h"
#include "devices/TwoPartStaticSign.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace {

using DeviceType = DeviceFactory::DeviceType;

// The RS485 address range of the serial layout; parseDecimalInRangeExcept rejects values outside
// it.
constexpr int firstAddress = 1;
constexpr int lastAddress = 254;
constexpr const char *emiIntegrated = "EMI94xx";
constexpr const char *lineEnd = "\r\n";
constexpr const char *fieldSeparator = ", ";

// The first slot is null because save writes the version line itself from getVersionText, and its
// loop skips null entries.
const char *const header[] = {
    nullptr, // the version line
    "; Mnemonic : string",
    "; VMS CIE Mode(VMS CIE only) : string",
    "; Electronic Address(Serial configuration only) : int",
    "; IP & Port Address(IP configuration only) : string",
    "; EMI Mnemonic(MS3/MS4 only) : string",
    "; EMI Address(Serial configuration for MS3/MS4 only) : int",
    "; EMI IP & Port Address(IP configuration for MS3/MS4 only) : string",
    "; Geographic Address : string",
    "; Serial Number : string",
};

// A VMS whose catalogue record speaks the CIE protocol carries the CIE mode field.
bool isCieType(int family, const std::string &mnemonic)
{
    // Called only by the writer, to check that a device's kind agrees with its catalogue record.
    if (family != sfVMS)
        return false;
    const auto record = ConfigurationManager::getInstance()->findVariMessageSign(mnemonic);
    return record && record->getProtocol() == VariMessageSign::protocolCie;
}

// The device type of a mnemonic's family; false for a family without a device of its own.
bool typeOfFamily(int family, const std::string &mnemonic, DeviceType &type)
{
    switch (family) {
    case sfEMI:
        type = DeviceType::EMI;
        return true;
    case sfEMS:
        type = DeviceType::EMS;
        return true;
    case sfVMS: {
        // A mnemonic without a catalogue record is tested as protocol 0; every VMS mnemonic yields
        // some type, so this family is never refused here.
        const auto record = ConfigurationManager::getInstance()->findVariMessageSign(mnemonic);
        const int protocol = record ? record->getProtocol() : 0;
        type = protocol == VariMessageSign::protocolCie            ? DeviceType::VMSCIE
               : protocol == VariMessageSign::protocolMultiMessage ? DeviceType::VMSMM
                                                                   : DeviceType::VMSSET;
        return true;
    }
    case sfMS3:
        // MS3 and MS4 start as the normal kind; an integrated EMI mnemonic read later switches
        // them to the integrated kind.
        type = DeviceType::MS3Normal;
        return true;
    case sfMS4:
        type = DeviceType::MS4Normal;
        return true;
    case sfEMI94xx:
        type = DeviceType::EMI94xx;
        return true;
    default:
        return false;
    }
}

DeviceType integratedKind(DeviceType normal)
{
    // Precondition: normal is MS3Normal or MS4Normal; any other value yields MS4Int.
    return normal == DeviceType::MS3Normal ? DeviceType::MS3Int : DeviceType::MS4Int;
}

// The messages of a location field that does not parse or names a place already taken.
struct LocationTexts {
    const char *invalidName;
    const char *takenName;
    const char *invalidAddress;
    const char *takenAddress;
};
const LocationTexts ownLocation{"Invalid IP Address \"%s\"", "Re-definition IP Address \"%s\"",
                                "invalid address \"%s\" ", "Re-definition address \"%s\""};
const LocationTexts emiLocation{"Invalid MS3/MS4 EMI IP Address \"%s\"", "Re-definition IP Address \"%s\"",
                                "invalid MS3/MS4 EMI address \"%s\"", "Re-definition Address \"%s\""};
// An own address may be any in the range.
constexpr int noAddress = -1;

// The reader: a state machine over fields, which drive it rather than lines.
class Reader {
public:
    Reader(Transponder &transponder, bool ipLayout) : m_transponder(transponder), m_ip(ipLayout) {}

    // Takes one field; false with the message when it fails.
    bool take(const std::string &field, bool endOfLine, CsvParser &parser, std::string &message);
    // The end of the fields: the last, empty one completes an entry that lacked only its serial
    // number; any other entry that the end cuts short is dropped without a word.
    bool takeLast(const std::string &field, bool endOfLine, CsvParser &parser, std::string &message)
    {
        if (field.empty() && m_state != State::SerialNumber)
            return true;
        return take(field, endOfLine, parser, message);
    }
    int created() const { return m_created; }

private:
    enum class State { Mnemonic, CieMode, Address, EmiMnemonic, EmiAddress, GeographicAddress, SerialNumber };

    bool fail(const char *format, const std::string &field, std::string &message)
    {
        message = SiteFields::withField(format, field);
        return false;
    }
    bool takeMnemonic(const std::string &field, bool endOfLine, std::string &message);
    // Where a device or its EMI part stands: an IP and port text, or an RS485 address (never
    // `excluded`) at which no device stands yet.
    bool takeLocation(const std::string &field, const LocationTexts &texts, int excluded, std::string &name,
                      uint8_t &address, std::string &message);
    bool takeAddress(const std::string &field, std::string &message);
    bool takeEmiAddress(const std::string &field, std::string &message);
    void createDevice();

    Transponder &m_transponder;
    const bool m_ip;
    State m_state = State::Mnemonic;
    // The entry being built across calls to take; it is reset at each mnemonic.
    DeviceFactory::Entry m_entry;
    // -1 until a CIE mode field is read, which only a VMSCIE entry does.
    int m_cieMode = -1;
    int m_created = 0;
};

bool Reader::take(const std::string &field, bool endOfLine, CsvParser &parser, std::string &message)
{
    // Example: a two-part type passes Mnemonic, Address, EmiMnemonic, EmiAddress,
    // GeographicAddress and SerialNumber; a VMS whose record has the CIE protocol passes Mnemonic,
    // CieMode, Address, GeographicAddress and SerialNumber; any other type passes Mnemonic,
    // Address, GeographicAddress and SerialNumber.
    switch (m_state) {
    case State::Mnemonic:
        return takeMnemonic(field, endOfLine, message);
    case State::CieMode:
        if (!parseCieMode(field, m_cieMode))
            return fail("invalid or unknown CIE mode \"%s\"", field, message);
        m_state = State::Address;
        return true;
    case State::Address:
        return takeAddress(field, message);
    case State::EmiMnemonic:
        if (!isValidEmiMnemonic(field, m_entry.family))
            return fail("MS3/MS4 doesn't support this EMI sign type \"%s\"", field, message);
        // The integrated EMI mnemonic switches the normal kind to its integrated kind; any other
        // valid EMI mnemonic keeps the normal kind.
        if (field == emiIntegrated)
            m_entry.type = integratedKind(m_entry.type);
        m_entry.emiMnemonic = field;
        m_state = State::EmiAddress;
        return true;
    case State::EmiAddress:
        return takeEmiAddress(field, message);
    case State::GeographicAddress:
        m_entry.geographicAddress = field;
        m_state = State::SerialNumber;
        return true;
    case State::SerialNumber:
        m_entry.serialNumber = field;
        // The serial number is the last field of an entry, so the device is created here and the
        // parser is told to skip the rest of the line.
        createDevice();
        parser.skipLine();
        m_state = State::Mnemonic;
        return true;
    }
    return true;
}

bool Reader::takeMnemonic(const std::string &field, bool endOfLine, std::string &message)
{
    // An empty field that ends its line is a blank line and is passed over without starting an
    // entry.
    if (field.empty() && endOfLine)
        return true;
    // Cleared before parsing, so a new entry cannot keep the names, addresses or CIE mode of the
    // entry before it.
    m_entry = DeviceFactory::Entry();
    m_cieMode = -1;
    int family = sfNone;
    DeviceType type = DeviceType::EMI;
    if (!parseSignFamily(field, family) || !typeOfFamily(family, field, type))
        return fail("invalid or unknown sign type \"%s\"", field, message);
    m_entry.type = type;
    m_entry.family = family;
    m_entry.mnemonic = field;
    m_state = type == DeviceType::VMSCIE ? State::CieMode : State::Address;
    return true;
}

bool Reader::takeLocation(const std::string &field, const LocationTexts &texts, int excluded,
                          std::string &name, uint8_t &address, std::string &message)
{
    if (m_ip) {
        uint32_t ip = 0;
        uint16_t port = 0;
        // The text must parse as an IP address and port, but it is kept as written; a device
        // already registered under exactly that text makes it taken.
        if (!parseIpAddressAndPort(field, ip, port))
            return fail(texts.invalidName, field, message);
        // The transponder was cleared at the start of load, so a taken name or address belongs to
        // an earlier entry of the same file.
        if (m_transponder.getStaticSignByName(field) != nullptr)
            return fail(texts.takenName, field, message);
        name = field;
        return true;
    }
    int value = 0;
    // Example: "12" gives 12; "0", "255" or the excluded value fail as invalid; "12", when an
    // earlier entry stands at 12, fails as taken.
    if (!parseDecimalInRangeExcept(field, value, excluded, firstAddress, lastAddress))
        return fail(texts.invalidAddress, field, message);
    if (m_transponder.getStaticSign(static_cast<uint8_t>(value)) != nullptr)
        return fail(texts.takenAddress, field, message);
    address = static_cast<uint8_t>(value);
    return true;
}

bool Reader::takeAddress(const std::string &field, std::string &message)
{
    if (!takeLocation(field, ownLocation, noAddress, m_entry.name, m_entry.address, message))
        return false;
    // Two-part types read an EMI mnemonic and an EMI location next; all others go on to the
    // geographic address.
    m_state = DeviceFactory::isTwoPart(m_entry.type) ? State::EmiMnemonic : State::GeographicAddress;
    return true;
}

bool Reader::takeEmiAddress(const std::string &field, std::string &message)
{
    if (!takeLocation(field, emiLocation, m_entry.address, m_entry.emiName, m_entry.emiAddress, message))
        return false;
    // The device is created only at the serial number, so its own name is not yet on the
    // transponder and takeLocation cannot see that the EMI text repeats it; this check does. In
    // the serial layout the excluded address does the same.
    if (m_ip && field == m_entry.name)
        return fail("Re-definition MS3/MS4 EMI IP Address \"%s\"", field, message);
    m_state = State::GeographicAddress;
    return true;
}

void Reader::createDevice()
{
    DynamicSign *device = DeviceFactory::create(m_transponder, m_entry);
    // A null device is not counted, so a file whose entries all fail to create ends as an empty
    // configuration file.
    if (device == nullptr)
        return;
    ++m_created;
    // The CIE mode is set only on a created device that is a DynamicVMSCIE.
    if (auto *cie = dynamic_cast<DynamicVMSCIE *>(device))
        cie->setCieMode(m_cieMode);
}

// ---- Writer ----------------------------------------------------------------------------------

// A text field reads back as written unless the reader would split it (',' or a line end), cut
// it (';') or trim it (blanks at either end).
bool readsBack(const std::string &text)
{
    // Example: "A,B" and "x;y" fail at the first test, and " A1" fails for its leading blank.
    if (text.find_first_of(",;\r\n") != std::string::npos)
        return false;
    return text.empty() ||
           (static_cast<unsigned char>(text.front()) > ' ' && static_cast<unsigned char>(text.back()) > ' ');
}

// One device as a line of the file, or the reason it cannot be written so that it reads back.
bool deviceLine(const StaticSign &configured, const DynamicSign *live, const std::string &key, bool ip,
                std::string &line, std::string &message)
{
    const std::string mnemonic = configured.getMnemonic();
    // The key appears only in the message, naming the device by its name or its address.
    auto refuse = [&](const std::string &why) {
        message = "device " + key + " (\"" + mnemonic + "\") cannot be saved: " + why;
        return false;
    };
    DeviceType type = DeviceType::EMI;
    int family = sfNone;
    if (!DeviceFactory::typeOf(configured, type))
        return refuse("its kind has no entry in a configuration file");
    if (!parseSignFamily(mnemonic, family) || !readsBack(mnemonic))
        return refuse("its sign type is not in the catalogue");
    const auto *cie = dynamic_cast<const DynamicVMSCIE *>(live);
    // The catalogue must call the mnemonic CIE exactly when the device is a VMSCIE with a CIE
    // dynamic part; a mismatch either way would read back as a different kind.
    if (isCieType(family, mnemonic) != (type == DeviceType::VMSCIE && cie != nullptr))
        return refuse("its CIE mode does not match its sign type");
    for (const auto &[what, text] :
         {std::pair<const char *, std::string>{"geographic address", configured.getGeographicAddress()},
          {"serial number", configured.getSerialNumber()}})
        if (!readsBack(text))
            return refuse(std::string(what) + " \"" + text +
                          "\" holds ',' or ';' or a line break, or begins or ends with a blank");

    // The fields follow the reader's order. Example: a two-part sign in the serial layout at 5
    // with its EMI part at 6 gives mnemonic, 5, EMI mnemonic, 6, geographic address, serial
    // number; a CIE VMS has its CIE mode text right after the mnemonic.
    line = mnemonic;
    auto add = [&line](const std::string &field) { line += fieldSeparator + field; };
    if (cie != nullptr)
        add(cie->getCieModeText());
    add(ip ? configured.getName() : std::to_string(configured.getAddress()));
    if (const auto *pair = dynamic_cast<const TwoPartStaticSign *>(&configured)) {
        add(pair->getEmiMnemonic());
        add(ip ? pair->getEmiName() : std::to_string(pair->getEmiAddress()));
    }
    add(configured.getGeographicAddress());
    add(configured.getSerialNumber());
    return true;
}

bool writeDevices(const Transponder &transponder, bool ip, std::string &text, std::string &message)
{
    std::string line;
    if (ip) {
        // A two-part sign stands under both of its names and is written once, at the first.
        std::set<const StaticSign *> written;
        for (const auto &[name, configured] : transponder.getStaticSignsByName()) {
            if (configured == nullptr || !written.insert(configured).second)
                continue;
            if (!deviceLine(*configured, transponder.getDynamicSignByName(configured->getName()), name, true,
                            line, message))
                return false;
            // Each line is preceded by a line end, so an empty line follows the header, which the
            // reader passes over, and the text ends without one.
            text += lineEnd + line;
        }
        return true;
    }
    for (int address = 0; address < Transponder::addressCount; ++address) {
        const StaticSign *configured = transponder.getStaticSign(static_cast<uint8_t>(address));
        if (configured == nullptr)
            continue;
        // A two-part sign stands at both of its addresses and is written at the lower one.
        if (const auto *pair = dynamic_cast<const TwoPartStaticSign *>(configured))
            if (address != std::min(pair->getEmsAddress(), pair->getEmiAddress()))
                continue;
        if (!deviceLine(*configured, transponder.getDynamicSign(static_cast<uint8_t>(address)),
                        "at address " + std::to_string(address), false, line, message))
            return false;
        text += lineEnd + line;
    }
    return true;
}

} // namespace

bool ConfigurationFile::load(Transponder &transponder, CsvParser &parser, std::string &message, bool ipLayout,
                             int &lineNumber)
{
    // lineNumber is updated after every field, so on failure it holds the parser's line at the
    // failing field.
    lineNumber = 0;
    if (!parser.rewind()) {
        message = parser.openFailure("unable to open config file.");
        return false;
    }
    // The transponder is cleared first, so a file that fails midway leaves the devices made before
    // the failure; COBS::loadConfiguration passes a fresh transponder, so its current one is not
    // touched.
    transponder.clear();
    Reader reader(transponder, ipLayout);
    for (;;) {
        std::string field;
        bool endOfLine = false;
        const bool more = parser.getNextField(field, endOfLine);
        lineNumber = parser.getLineNumber();
        if (!more) {
            if (!reader.takeLast(field, endOfLine, parser, message))
                return false;
            // At least one created device is required, so a file of comments and blank lines fails
            // here.
            if (reader.created() == 0) {
                message = "empty configuration file";
                return false;
            }
            return true;
        }
        if (!reader.take(field, endOfLine, parser, message))
            return false;
    }
}

bool ConfigurationFile::isIpLayout(const std::string &fileName)
{
    // Example: "SITE.IP" gives ".IP", lowered to ".ip", so the IP layout is chosen; "site.cfg" or
    // a name without an extension gives the serial layout.
    std::string extension = std::filesystem::path(fileName).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ipExtension;
}

bool ConfigurationFile::save(const Transponder &transponder, const std::string &fileName,
                             std::string &message)
{
    std::string text = "; Tester " + getVersionText() + " Configuration File" + lineEnd;
    for (const char *line : header)
        if (line != nullptr)
            text += std::string(line) + lineEnd;
    // The whole text is built before any file is opened, so a refused device leaves both the
    // target and the temporary untouched.
    if (!writeDevices(transponder, isIpLayout(fileName), text, message))
        return false;

    // Written beside the old file and renamed over it, so a failed write never loses the old one.
    const std::string temporary = fileName + ".new";
    {
        // trunc drops a temporary left by an earlier attempt; binary keeps the "\r\n" line ends as
        // written.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        // Checked after close, so a failure while flushing is caught as well as one while writing.
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            message = "unable to write config file \"" + fileName + "\".";
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, fileName, error);
    if (error) {
        // The same error_code is reused; a failure to remove the temporary is not reported.
        std::filesystem::remove(temporary, error);
        message = "unable to write config file \"" + fileName + "\".";
        return false;
    }
    return true;
}
