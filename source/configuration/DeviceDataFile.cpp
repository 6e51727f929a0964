/*
 * Reads a signal device or message device data file of a site load into the pending SiteRegistry.
 * A Reader walks a table of Field steps, one per field, and checks each field against its kind.
 * Counted lists take extra fields, and the type code becomes a catalogue mnemonic, adding sign
 * types to the catalogue and asking the operator about some VMS codes. At the end of each entry a
 * device is created when the entry's electronic address names the registry's COBS group and an LCC
 * and transponder present there. Unrecognised codes are gathered, and after the file the operator
 * decides through the shared abort flag whether the load goes on.
 */
#include "configuration/DeviceDataFile.h"

#include "configuration/COBS.h"
#include "configuration/DeviceFactory.h"
#include "configuration/LCC.h"
#include "configuration/OperatorPrompt.h"
#include "configuration/SignTypeChooser.h"
#include "configuration/SiteFields.h"
#include "configuration/SiteRegistry.h"
#include "configuration/Transponder.h"
#include "core/base/CsvParser.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Validation.h"

#include <algorithm>
#include <climits>
#include <span>

namespace {

using DeviceType = DeviceFactory::DeviceType;

// ---- Entry layouts ----------------------------------------------------------------------------

enum class FieldKind {
    GeographicAddress,
    ElectronicAddress,
    // One of two texts.
    Flag,
    // A decimal number; the default SAC is kept.
    Decimal,
    DefaultSac,
    // A count, then that many decimal numbers, each failing with the list's own message.
    CountedList,
    // Turned into a mnemonic; an unrecognised code drops the rest of its line instead of failing.
    TypeCode,
};

// format is the failure message with the field in place of %s; first and second are a Flag's two
// accepted texts; listFormat is the message for each number of a counted list.
struct Field {
    FieldKind kind;
    const char *format;
    const char *first = nullptr;
    const char *second = nullptr;
    const char *listFormat = nullptr;
};

constexpr const char *yes = "Y";
constexpr const char *no = "N";

// The fields that begin an entry of either file, up to its sign type code.
const Field geographicAddress{FieldKind::GeographicAddress, "invalid geographic address %s"};
const Field electronicAddress{FieldKind::ElectronicAddress, "invalid address \"%s\" "};
const Field commissioned{FieldKind::Flag, "invalid commissioned flag \"%s\" ", yes, no};
const Field registeredSystems{FieldKind::CountedList, "invalid number of registered systems \"%s\" ", nullptr,
                              nullptr, "invalid registered subsystem code \"%s\" "};
// typeCode needs no format because it never fails: an unrecognised code is recorded and its line
// skipped.
const Field typeCode{FieldKind::TypeCode, nullptr};

// The table order is the order of fields on a line, and a counted list's numbers come between its
// count and the next step. Example: a registered systems count of 2 is followed by two subsystem
// codes, then the type code.
const Field signalEntry[] = {
    geographicAddress,
    electronicAddress,
    commissioned,
    registeredSystems,
    typeCode,
    {FieldKind::Flag, "invalid in tidal area flag \"%s\" ", yes, no},
    {FieldKind::Flag, "invalid tidal symbol \"%s\" ", "A", "B"},
    {FieldKind::Flag, "invalid tidal secondary setting prohibit flag \"%s\" ", yes, no},
    {FieldKind::DefaultSac, "invalid default SAC \"%s\" "},
    {FieldKind::CountedList, "invalid crucial control office count \"%s\" ", nullptr, nullptr,
     "invalid crucial control office number \"%s\" "},
    {FieldKind::CountedList, "invalid rountine control office count \"%s\" ", nullptr, nullptr,
     "invalid rountine control office number \"%s\" "},
    {FieldKind::CountedList, "invalid box control office count \"%s\" ", nullptr, nullptr,
     "invalid box control office number \"%s\" "},
    {FieldKind::Decimal, "invalid highest speed SAC \"%s\" "},
};

const Field messageEntry[] = {
    geographicAddress, electronicAddress, commissioned,
    registeredSystems, typeCode,          {FieldKind::Flag, "invalid strategic flag \"%s\" ", yes, no},
};

// ---- Sign types by code -----------------------------------------------------------------------

struct MessageSignType {
    const char *code;
    const char *mnemonic;
    int lines;
    int width;
    int test2Stages;
};

// Codes are matched as exact strings. Some mnemonics stand under several codes; the catalogue
// record is made from the row of whichever of those codes is met first, and later matches only
// return the mnemonic.
const MessageSignType messageSignTypes[] = {
    {"101", "EMS2X12", 2, 12, 19}, {"102", "EMS2X16", 2, 16, 19}, {"103", "EMS2X12", 2, 12, 19},
    {"104", "EMS2X16", 2, 16, 19}, {"105", "EMS2X16", 2, 16, 20}, {"106", "EMS4X12", 4, 12, 21},
    {"107", "EMS3X12", 3, 12, 21}, {"108", "EMS4x13", 4, 13, 20}, {"110", "EMS3X18", 3, 18, 21},
    {"111", "EMS3X18", 3, 18, 21}, {"113", "EMS3X16", 3, 16, 21}, {"121", "EMS2X6", 2, 6, 19},
    {"130", "EMS4X18", 4, 18, 21}, {"140", "EMS3X9", 3, 9, 21},   {"141", "EMS4X15", 4, 15, 21},
};

struct VmsType {
    const char *mnemonic;
    int storesCode;
    int protocol;
    bool lanterns;
};

// Each record's mnemonic is also the chooser's answer text that getVmsType matches against.
const VmsType vmsCie{SignTypeChooser::cieChoice, 90, VariMessageSign::protocolCie, false};
const VmsType vmsSet{SignTypeChooser::setChoice, 81, VariMessageSign::protocolSet, true};
const VmsType vmsMultiMessage{SignTypeChooser::multiMessageChoice, 83, VariMessageSign::protocolMultiMessage,
                              true};
const VmsType *const vmsChoices[] = {&vmsSet, &vmsMultiMessage, &vmsCie};

constexpr int cieCodes[] = {201, 202, 208, 209, 210};
constexpr int setCodes[] = {203, 205};
constexpr int multiMessageCodes[] = {204, 206, 207, 211, 212, 213, 214, 215, 217, 218, 219, 223};
constexpr int chosenCodes[] = {216, 220, 221, 222, 224};
struct VmsCodes {
    const VmsType *type; // null: the operator chooses
    std::span<const int> codes;
};
// Each code sits in only one of these lists, so the scan finds at most one row; a null type sends
// the code to the operator.
const VmsCodes vmsCodes[] = {
    {&vmsCie, cieCodes},
    {&vmsSet, setCodes},
    {&vmsMultiMessage, multiMessageCodes},
    {nullptr, chosenCodes},
};
// Codes that cannot be multi-message signs.
constexpr int noMultiMessageCodes[] = {216, 221};
// Message device type codes above this are VMS codes.
constexpr int lastMessageSignCode = 199;

bool contains(std::span<const int> codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The mnemonic of a VMS type, adding its catalogue record when missing.
std::string addVmsType(const VmsType &type)
{
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    // A new record takes the current record count as its number; its protocol and lantern setting
    // come from the type.
    if (!catalogue->findVariMessageSign(type.mnemonic))
        catalogue->addVariMessageSign(std::make_shared<VariMessageSign>(
            catalogue->getVariMessageSignCount(), type.mnemonic, type.storesCode, type.protocol,
            type.lanterns, false, false, false));
    return type.mnemonic;
}

// ---- Reader -----------------------------------------------------------------------------------

class Reader {
public:
    // The entry table follows the file kind, so one Reader class reads either file.
    Reader(COBS &site, SiteRegistry &registry, CsvParser &parser, bool signalDevices)
        : m_registry(registry), m_fields(site, parser), m_signal(signalDevices),
          m_entry(signalDevices ? std::span<const Field>(signalEntry) : std::span<const Field>(messageEntry))
    {
    }

    // Reads to the end (of the file, or through the abort flag); false with the message at a
    // failing field.
    bool read(std::string &message);
    int unrecognisedCount() const { return m_unrecognisedCount; }
    const std::string &unrecognised() const { return m_unrecognised; }

private:
    bool take(const std::string &field, bool endOfLine, std::string &message);
    bool takeTypeCode(const std::string &field);
    void endEntry(bool endOfLine);
    void createDevice();
    bool fail(const char *format, const std::string &field, std::string &message)
    {
        message = SiteFields::withField(format, field);
        return false;
    }

    SiteRegistry &m_registry;
    SiteFields m_fields;
    const bool m_signal;
    const std::span<const Field> m_entry;
    // Index of the next Field of the entry, which also counts the steps taken so far.
    size_t m_step = 0;
    // Numbers still to come in the current counted list.
    int m_listLeft = 0;
    // A signal device entry whose last field did not end its line takes one more field, unread.
    bool m_skipOne = false;

    std::string m_geographicAddress;
    uint8_t m_cobs = 0;
    uint8_t m_lcc = 0;
    uint8_t m_transponder = 0;
    uint8_t m_device = 0;
    std::string m_mnemonic;
    int m_defaultSac = 0;

    // Operator answers marked apply-to-all, keyed by code number, kept for the rest of this file.
    std::map<int, std::string> m_remembered;
    std::string m_unrecognised;
    int m_unrecognisedCount = 0;
};

bool Reader::read(std::string &message)
{
    return m_fields.readAll(
        [&](const std::string &field, bool endOfLine, bool &) { return take(field, endOfLine, message); });
}

bool Reader::take(const std::string &field, bool endOfLine, std::string &message)
{
    if (m_skipOne) {
        m_skipOne = false;
        return true;
    }
    // A blank line between entries is passed over; inside an entry an empty field is checked like
    // any other.
    if (m_step == 0 && field.empty() && endOfLine)
        return true;
    // The list's own step is already behind m_step, hence m_step - 1 for its message; the next
    // step waits until the list runs out.
    if (m_listLeft > 0) {
        int value = 0;
        if (!SiteFields::parseDecimal(field, value))
            return fail(m_entry[m_step - 1].listFormat, field, message);
        --m_listLeft;
        return true;
    }
    const Field &step = m_entry[m_step++];
    int value = 0;
    switch (step.kind) {
    case FieldKind::GeographicAddress:
        if (!isValidGeographicAddress(field))
            return fail(step.format, field, message);
        m_geographicAddress = field;
        break;
    case FieldKind::ElectronicAddress:
        if (!parseElectronicAddress(field, m_cobs, m_lcc, m_transponder, m_device))
            return fail(step.format, field, message);
        break;
    case FieldKind::Flag:
        if (!SiteFields::isOneOf(field, step.first, step.second))
            return fail(step.format, field, message);
        break;
    case FieldKind::Decimal:
    case FieldKind::DefaultSac:
    case FieldKind::CountedList:
        if (!SiteFields::parseDecimal(field, value))
            return fail(step.format, field, message);
        if (step.kind == FieldKind::DefaultSac)
            m_defaultSac = value;
        if (step.kind == FieldKind::CountedList)
            m_listLeft = value;
        break;
    case FieldKind::TypeCode:
        if (!takeTypeCode(field)) {
            // Not recognised: the rest of the line goes, and the next entry begins.
            m_fields.parser().skipLine();
            m_step = 0;
            m_listLeft = 0;
            return true;
        }
        break;
    }
    // An entry ends when its last step is taken with no list numbers pending; endOfLine then tells
    // whether a signal entry has a trailing field to skip.
    if (m_step == m_entry.size() && m_listLeft == 0)
        endEntry(endOfLine);
    return true;
}

bool Reader::takeTypeCode(const std::string &field)
{
    // The first character of the field is dropped before parsing. Example: "X101" gives code "101"
    // and number 101; an empty field stays empty and counts as non-numeric.
    const std::string code = field.empty() ? field : field.substr(1);
    int number = 0;
    const bool numeric = !code.empty() && parseDecimalInRange(code, number, 0, INT_MAX);
    if (m_signal) {
        // A signal device mnemonic is "EMI" followed by the code, e.g. "EMI101", and counts only
        // when parseSignFamily accepts it.
        m_mnemonic = numeric ? "EMI" + code : std::string(DeviceDataFile::unknownType);
    } else if (numeric && number > lastMessageSignCode) {
        // The question carries the reader's remembered answers, so an apply-to-all answer holds
        // for later entries with the same code.
        DeviceDataFile::VmsQuestion question{m_geographicAddress, m_fields.parser().getLineNumber(),
                                             &m_remembered};
        m_mnemonic = DeviceDataFile::getVmsType(code, question);
    } else {
        m_mnemonic = DeviceDataFile::getMessageSignType(code);
    }
    int family = sfNone;
    // Recognised means numeric and naming a sign family; anything else is added to the report and
    // counted.
    if (numeric && parseSignFamily(m_mnemonic, family))
        return true;
    m_unrecognised += "Unrecognised sign type: " + code + " at Geographic Address: " + m_geographicAddress +
                      " on line number " + std::to_string(m_fields.parser().getLineNumber()) + "\n\r";
    ++m_unrecognisedCount;
    return false;
}

void Reader::endEntry(bool endOfLine)
{
    createDevice();
    m_fields.reportProgress();
    m_step = 0;
    // Only a signal entry whose last field did not end its line skips one more field; message
    // entries never do.
    m_skipOne = m_signal && !endOfLine;
}

void Reader::createDevice()
{
    // Entries for another COBS group, or for an LCC or transponder absent from the pending
    // registry, are passed over silently.
    if (m_cobs != m_registry.getAddress())
        return;
    const std::shared_ptr<LCC> lcc = m_registry.getLCC(m_lcc);
    const std::shared_ptr<Transponder> transponder = lcc ? lcc->getTransponder(m_transponder) : nullptr;
    if (!transponder)
        return;
    DeviceFactory::Entry entry;
    parseSignFamily(m_mnemonic, entry.family);
    // Each file makes only its own kinds: EMI from the signal file, and EMS or one of the three
    // VMS kinds from the message file; any other pairing makes nothing.
    if (m_signal && entry.family == sfEMI) {
        entry.type = DeviceType::EMI;
        entry.defaultSac = m_defaultSac;
    } else if (!m_signal && entry.family == sfEMS) {
        entry.type = DeviceType::EMS;
    } else if (!m_signal && entry.family == sfVMS && m_mnemonic == SignTypeChooser::setChoice) {
        entry.type = DeviceType::VMSSET;
    } else if (!m_signal && entry.family == sfVMS && m_mnemonic == SignTypeChooser::multiMessageChoice) {
        entry.type = DeviceType::VMSMM;
    } else if (!m_signal && entry.family == sfVMS && m_mnemonic == SignTypeChooser::cieChoice) {
        entry.type = DeviceType::VMSCIE;
    } else {
        return;
    }
    entry.mnemonic = m_mnemonic;
    entry.geographicAddress = m_geographicAddress;
    entry.serialNumber = DeviceDataFile::unknownType;
    entry.address = m_device;
    DeviceFactory::createMissing(*transponder, entry);
}

} // namespace

bool DeviceDataFile::load(COBS &site, SiteRegistry &registry, CsvParser &parser, std::string &message,
                          bool signalDevices)
{
    if (!parser.rewind()) {
        message = parser.openFailure(signalDevices ? "unable to open signal device data file."
                                                   : "unable to open non-signal device data file.");
        return false;
    }
    // Cleared first, so an abort left over from an earlier file does not fail this one.
    site.setAborted(false);
    site.setProgressTexts((signalDevices ? signalCaption : messageCaption) + parser.getFileName(),
                          SiteFields::loadingStatus);
    Reader reader(site, registry, parser, signalDevices);
    // A failing field ends the load at once with its message.
    if (!reader.read(message))
        return false;
    SiteFields::closeProgress();
    // An aborted load is never a success, whatever else the operator says.
    if (site.isAborted())
        return false;
    if (reader.unrecognisedCount() > 0) {
        const std::string question =
            reader.unrecognised() + "\n\r" + (signalDevices ? "DEVICE.SIG" : "DEVICE.MSS") + " contains " +
            std::to_string(reader.unrecognisedCount()) + " unrecognised entries. Do you want to continue?";
        const std::shared_ptr<OperatorPrompt> prompt = OperatorPrompt::getInstance();
        // Without a prompt instance the answer counts as no and the load is aborted; a yes leaves
        // the abort flag clear.
        site.setAborted(!(prompt && prompt->askYesNo(question)));
    }
    return !site.isAborted();
}

std::string DeviceDataFile::getMessageSignType(const std::string &code)
{
    // A linear scan with exact string match; the first matching row wins.
    for (const MessageSignType &type : messageSignTypes) {
        if (code != type.code)
            continue;
        ConfigurationManager *catalogue = ConfigurationManager::getInstance();
        if (!catalogue->findMessageSign(type.mnemonic))
            catalogue->addMessageSign(
                std::make_shared<MessageSign>(catalogue->getMessageSignCount(), type.mnemonic, 0, type.lines,
                                              type.width, true, false, type.test2Stages, false, false));
        return type.mnemonic;
    }
    return unknownType;
}

std::string DeviceDataFile::getVmsType(const std::string &code, const VmsQuestion &question)
{
    int number = 0;
    // The code text is parsed again here, and a non-numeric code is unknown.
    if (!parseDecimalInRange(code, number, 0, INT_MAX))
        return unknownType;
    const VmsCodes *row = nullptr;
    for (const VmsCodes &codes : vmsCodes)
        if (contains(codes.codes, number))
            row = &codes;
    if (row == nullptr)
        return unknownType;
    // Codes with a fixed kind never reach the operator.
    if (row->type != nullptr)
        return addVmsType(*row->type);

    std::string choice;
    // A remembered answer skips the chooser; without the map, every operator-chosen code is asked
    // about each time.
    if (question.remembered != nullptr) {
        const auto found = question.remembered->find(number);
        if (found != question.remembered->end())
            choice = found->second;
    }
    if (choice.empty()) {
        SignTypeChooser::Question asked;
        asked.code = number;
        asked.label = "Please confirm sign type: " + code + "\n\r" +
                      "Geographic Address: " + question.geographicAddress + " on line number " +
                      std::to_string(question.lineNumber) + "\n\r";
        asked.applyToAllCaption = "&Apply to All following " + code;
        asked.multiMessageAllowed = !contains(noMultiMessageCodes, number);
        const std::shared_ptr<SignTypeChooser> chooser = SignTypeChooser::getInstance();
        // With no chooser instance, a default-constructed Answer is used.
        const SignTypeChooser::Answer answer =
            chooser ? chooser->confirmSignType(asked) : SignTypeChooser::Answer();
        if (answer.confirmed)
            choice = answer.choice;
        // Only a confirmed answer marked apply-to-all is stored, keyed by the code number.
        if (answer.confirmed && answer.applyToAll && question.remembered != nullptr)
            (*question.remembered)[number] = choice;
    }
    for (const VmsType *type : vmsChoices)
        if (choice == type->mnemonic && (type != &vmsMultiMessage || !contains(noMultiMessageCodes, number)))
            return addVmsType(*type);
    // Every other case ends in a warning, when a prompt exists, and the unknown type.
    if (const std::shared_ptr<OperatorPrompt> prompt = OperatorPrompt::getInstance())
        prompt->showWarning("DEVICE " + std::to_string(number) + " will be imported as 'UNKNOWN' type.");
    return unknownType;
}
