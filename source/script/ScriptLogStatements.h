#pragma once
#include "script/NamedDataStatements.h"
#include "script/ProcessorCallStatement.h"

#include <string>

// The script log's statements (LOG, LOGFILE, SHOWLOG, PRINTLOG) and its reports.

inline constexpr char logDescription[] = "LogStatement";
using LogStatement = TextStatement<&Processor::log, logDescription>;
using ShowLogStatement = TextStatement<&Processor::showLog>;
using PrintLogStatement = TextStatement<&Processor::printLog>;
using LogHeaderStatement = ProcessorCallStatement<&Processor::logHeader, noDescription>;

// LOGFILE name [, extension]: names the next lines' file after the name, the local time and the
// log number, with the extension ("LOG" when none is given).
class LogFileStatement : public Statement {
public:
    LogFileStatement(std::string name, std::string extension)
        : m_name(std::move(name)), m_extension(std::move(extension))
    {
    }
    void execute(Processor &processor) override;
    std::string describe(Processor &) override { return "LogFileStatement " + m_name + " " + m_extension; }

private:
    std::string m_name;
    std::string m_extension;
};

// The device a report names: an address expression in a serial script (none for ALL), a station
// literal in an IP script, and whether ALL was written.
struct ReportDevice {
    ExpressionPtr address;
    std::string station;
    bool all = false;
};

// A report with an ALL form: the serial operation gets the address (0 for ALL), the IP one the
// expanded station (empty for ALL) and the ALL flag.
template <void (Processor::*Serial)(int32_t), void (Processor::*Ip)(const std::string &, bool)>
class ReportStatement : public Statement {
public:
    explicit ReportStatement(ReportDevice device) : m_device(std::move(device)) {}
    void execute(Processor &processor) override
    {
        if (processor.isIpScript())
            (processor.*Ip)(m_device.all ? std::string() : processor.expandText(m_device.station),
                            m_device.all);
        else
            (processor.*Serial)(m_device.all || !m_device.address ? 0
                                                                  : m_device.address->evaluate(processor));
    }
    std::string describe(Processor &) override { return {}; }

private:
    ReportDevice m_device;
};

using LogCommsStatsStatement = ReportStatement<&Processor::logCommsStats, &Processor::logCommsStatsIp>;
using LogMessageStatsStatement = ReportStatement<&Processor::logMessageStats, &Processor::logMessageStatsIp>;
using LogEmiStatsStatement = ReportStatement<&Processor::logEmiStats, &Processor::logEmiStatsIp>;
using LogEmsStatsStatement = ReportStatement<&Processor::logEmsStats, &Processor::logEmsStatsIp>;
using LogVmsStatsStatement = ReportStatement<&Processor::logVmsStats, &Processor::logVmsStatsIp>;
using LogMs3StatsStatement = ReportStatement<&Processor::logMs3Stats, &Processor::logMs3StatsIp>;
using LogMs4StatsStatement = ReportStatement<&Processor::logMs4Stats, &Processor::logMs4StatsIp>;
using LogEmi94xxStatsStatement = ReportStatement<&Processor::logEmi94xxStats, &Processor::logEmi94xxStatsIp>;
using LogDynamicStatsStatement = ReportStatement<&Processor::logDynamicStats, &Processor::logDynamicStatsIp>;

// LOGDEVDETAILS and LOGDEVSTATS: one device, no ALL. LOGDEVSTATS in an IP script reports only
// a station text that is an IP address and port, and quietly does nothing for any other.
template <void (Processor::*Serial)(int32_t), void (Processor::*Ip)(const std::string &),
          bool OnlyValidStation>
class DeviceReportStatement : public Statement {
public:
    explicit DeviceReportStatement(ReportDevice device) : m_device(std::move(device)) {}
    void execute(Processor &processor) override;
    std::string describe(Processor &) override { return {}; }

private:
    ReportDevice m_device;
};

using LogDeviceDetailsStatement =
    DeviceReportStatement<&Processor::logDeviceDetails, &Processor::logDeviceDetailsIp, false>;
using LogDeviceStatsStatement =
    DeviceReportStatement<&Processor::logDeviceStats, &Processor::logDeviceStatsIp, true>;

class StatementTable;
void addScriptLogStatements(StatementTable &table);
