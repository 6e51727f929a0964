#include "script/ScriptLogStatements.h"

#include "script/IpStationText.h"
#include "script/Parser.h"
#include "script/StatementTable.h"

#include <cstdio>

namespace {

// The extension LOGFILE uses when the script gives none, as a literal.
const char *const defaultExtensionLiteral = "\"LOG\"";

// SHOWLOG [, "file"]
template <class T> StatementPtr withOptionalFile(Parser &parser)
{
    parser.advance();
    std::string file;
    if (parser.check(TokenCode::Comma)) {
        parser.advance();
        file = parser.take(TokenCode::String);
    }
    parser.expectEndOfLine();
    return std::make_unique<T>(std::move(file));
}

ReportDevice takeDevice(Parser &parser, bool allowAll)
{
    ReportDevice device;
    if (allowAll && parser.check(TokenCode::ALL)) {
        parser.advance();
        device.all = true;
    } else if (parser.isIpScript()) {
        device.station = parser.take(TokenCode::String);
    } else {
        device.address = parser.parseExpression();
    }
    return device;
}

template <class T, bool AllowAll> StatementPtr report(Parser &parser)
{
    parser.advance();
    ReportDevice device = takeDevice(parser, AllowAll);
    parser.expectEndOfLine();
    return std::make_unique<T>(std::move(device));
}

} // namespace

void LogFileStatement::execute(Processor &processor)
{
    const SystemTime now = processor.localNow();
    const std::string extension = processor.expandText(m_extension);
    const int32_t number = processor.getLogFileNumber();
    const std::string name = processor.expandText(m_name);
    std::vector<char> text(name.size() + extension.size() + 64);
    std::snprintf(text.data(), text.size(), "%s_%04d_%02d_%02d_%02d_%02d_%02d(%d).%s", name.c_str(), now.year,
                  now.month, now.day, now.hour, now.minute, now.second, number, extension.c_str());
    // The name is checked before the extension is kept, so a refused LOGFILE changes nothing.
    processor.setLogFile(text.data());
    processor.setLogExtension(extension);
}

template <void (Processor::*Serial)(int32_t), void (Processor::*Ip)(const std::string &),
          bool OnlyValidStation>
void DeviceReportStatement<Serial, Ip, OnlyValidStation>::execute(Processor &processor)
{
    if (!processor.isIpScript()) {
        (processor.*Serial)(m_device.address ? m_device.address->evaluate(processor) : 0);
        return;
    }
    const std::string station = processor.expandText(m_device.station);
    if (OnlyValidStation && !isIpStation(station)) {
        processor.completeStatement();
        return;
    }
    (processor.*Ip)(station);
}

void addScriptLogStatements(StatementTable &table)
{
    table.addStatement(TokenCode::LOG, [](Parser &p) -> StatementPtr {
        p.advance();
        std::string text = p.take(TokenCode::String);
        p.expectEndOfLine();
        return std::make_unique<LogStatement>(std::move(text));
    });
    table.addStatement(TokenCode::LOGFILE, [](Parser &p) -> StatementPtr {
        p.advance();
        std::string name = p.take(TokenCode::String);
        std::string extension = defaultExtensionLiteral;
        if (p.check(TokenCode::Comma)) {
            p.advance();
            extension = p.take(TokenCode::String);
        }
        p.expectEndOfLine();
        return std::make_unique<LogFileStatement>(std::move(name), std::move(extension));
    });
    table.addStatement(TokenCode::SHOWLOG, withOptionalFile<ShowLogStatement>);
    table.addStatement(TokenCode::PRINTLOG, withOptionalFile<PrintLogStatement>);
    table.addStatement(TokenCode::LOGHEADER, [](Parser &p) -> StatementPtr {
        p.advance();
        p.expectEndOfLine();
        return std::make_unique<LogHeaderStatement>();
    });
    table.addStatement(TokenCode::LOGCOMMSSTATS, report<LogCommsStatsStatement, true>);
    table.addStatement(TokenCode::LOGMSGSTATS, report<LogMessageStatsStatement, true>);
    table.addStatement(TokenCode::LOGEMISTATS, report<LogEmiStatsStatement, true>);
    table.addStatement(TokenCode::LOGEMSSTATS, report<LogEmsStatsStatement, true>);
    table.addStatement(TokenCode::LOGVMSSTATS, report<LogVmsStatsStatement, true>);
    table.addStatement(TokenCode::LOGMSTHREESTATS, report<LogMs3StatsStatement, true>);
    table.addStatement(TokenCode::LOGMSFOURSTATS, report<LogMs4StatsStatement, true>);
    table.addStatement(TokenCode::LOGINTELLIGENTINDICATORSTATS, report<LogEmi94xxStatsStatement, true>);
    table.addStatement(TokenCode::LOGDYNAMICSTATS, report<LogDynamicStatsStatement, true>);
    table.addStatement(TokenCode::LOGDEVDETAILS, report<LogDeviceDetailsStatement, false>);
    table.addStatement(TokenCode::LOGDEVSTATS, report<LogDeviceStatsStatement, false>);
}
