/*
 * Registers the parsers of SETDEVICE, SETVMSCIEMODE and the device operands in the statement
 * table, and runs and describes them. Every parser reads its device through takeDevice, so each
 * node holds a DeviceOperand with only the part for the script kind filled. At run time the
 * processor's isIpScript chooses between the Ip call, given the expanded station text, and the
 * serial call, given the evaluated address. The single-device operands share the query template,
 * which builds one DeviceQueryNode instantiation per keyword.
 */
#include "script/DeviceStatements.h"

#include "script/Parser.h"
#include "script/StatementTable.h"

namespace {

// What SETDEVICE stores when the script leaves out the geographic address and serial number.
const char *const notSpecifiedLiteral = "\"Not specified\"";

// The script kind is fixed when parsing, so only one member is set: a station string literal in an
// IP script, otherwise an address expression; the other stays empty or null.
DeviceOperand takeDevice(Parser &parser)
{
    DeviceOperand device;
    if (parser.isIpScript())
        device.station = parser.take(TokenCode::String);
    else
        device.address = parser.parseExpression();
    return device;
}

// KEYWORD(device)
template <class T> ExpressionPtr query(Parser &parser)
{
    // Skips the keyword; one template serves every operand whose only argument is the device,
    // choosing the node type at registration.
    parser.advance();
    parser.expect(TokenCode::OpenBracket);
    DeviceOperand device = takeDevice(parser);
    parser.expect(TokenCode::CloseBracket);
    return std::make_unique<T>(std::move(device));
}

} // namespace

void SetDeviceStatement::execute(Processor &processor)
{
    if (processor.isIpScript())
        processor.setDeviceIp(processor.expandText(m_device.station), m_type, m_geographicAddress,
                              m_serialNumber);
    else
        processor.setDevice(m_device.address ? m_device.address->evaluate(processor) : 0, m_type,
                            m_geographicAddress, m_serialNumber);
}

std::string SetDeviceStatement::describe(Processor &processor)
{
    std::string device;
    if (processor.isIpScript()) {
        // Expanding the station text can fail; the failure text then replaces the description.
        const std::string failure = failureText([&] { device = processor.expandText(m_device.station); });
        if (!failure.empty())
            return failure;
    } else {
        int32_t address = 0;
        const std::string failure = describeValue(m_device.address.get(), processor, address);
        if (!failure.empty())
            return failure;
        device = std::to_string(address);
    }
    return "SetDeviceStatement " + device + ", " + m_type + ", " + m_geographicAddress + ", " +
           m_serialNumber;
}

void SetVmsCIEModeStatement::execute(Processor &processor)
{
    if (processor.isIpScript()) {
        // In the IP form the station is expanded before the mode is evaluated; in the serial form
        // the address comes first.
        processor.setVmsCieModeIp(processor.expandText(m_device.station), m_mode->evaluate(processor));
        return;
    }
    const int32_t address = m_device.address ? m_device.address->evaluate(processor) : 0;
    processor.setVmsCieMode(address, m_mode->evaluate(processor));
}

int32_t IsSignTypeNode::evaluate(Processor &processor)
{
    if (processor.isIpScript())
        return processor.isSignTypeIp(processor.expandText(m_device.station), m_type);
    return processor.isSignType(m_device.address ? m_device.address->evaluate(processor) : 0, m_type);
}

void addDeviceStatements(StatementTable &table)
{
    table.addStatement(TokenCode::SETDEVICE, [](Parser &p) -> StatementPtr {
        p.advance();
        DeviceOperand device = takeDevice(p);
        p.expect(TokenCode::Comma);
        std::string type = p.take(TokenCode::String);
        // These defaults are kept when the line ends after the type; otherwise both strings must
        // follow, so one alone is a parse error.
        std::string geographicAddress = notSpecifiedLiteral;
        std::string serialNumber = notSpecifiedLiteral;
        if (p.check(TokenCode::Comma)) {
            p.advance();
            geographicAddress = p.take(TokenCode::String);
            p.expect(TokenCode::Comma);
            serialNumber = p.take(TokenCode::String);
        }
        // Any token left after the operands is rejected.
        p.expectEndOfLine();
        return std::make_unique<SetDeviceStatement>(std::move(device), std::move(type),
                                                    std::move(geographicAddress), std::move(serialNumber));
    });
    table.addStatement(TokenCode::SETVMSCIEMODE, [](Parser &p) -> StatementPtr {
        p.advance();
        DeviceOperand device = takeDevice(p);
        p.expect(TokenCode::Comma);
        ExpressionPtr mode = p.parseExpression();
        p.expectEndOfLine();
        return std::make_unique<SetVmsCIEModeStatement>(std::move(device), std::move(mode));
    });
    // ISSIGNTYPE is parsed by hand because, unlike the query operands, it takes a type string
    // after the device.
    table.addOperand(TokenCode::ISSIGNTYPE, [](Parser &p) -> ExpressionPtr {
        p.advance();
        p.expect(TokenCode::OpenBracket);
        DeviceOperand device = takeDevice(p);
        p.expect(TokenCode::Comma);
        std::string type = p.take(TokenCode::String);
        p.expect(TokenCode::CloseBracket);
        return std::make_unique<IsSignTypeNode>(std::move(device), std::move(type));
    });
    table.addOperand(TokenCode::ISEMI, query<IsEmiNode>);
    table.addOperand(TokenCode::ISEMS, query<IsEmsNode>);
    table.addOperand(TokenCode::ISVMS, query<IsVmsNode>);
    table.addOperand(TokenCode::ISMSTHREE, query<IsMs3Node>);
    table.addOperand(TokenCode::ISMSFOUR, query<IsMs4Node>);
    table.addOperand(TokenCode::ISINTELLIGENTINDICATOR, query<IsEmi94xxNode>);
    table.addOperand(TokenCode::GETVMSPROTOCOL, query<GetVmsProtocolNode>);
    table.addOperand(TokenCode::GETVMSCIETYPE, query<GetCIETypeNode>);
}
