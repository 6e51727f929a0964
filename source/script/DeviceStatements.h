#pragma once
#include "script/ExpressionNode.h"
#include "script/Processor.h"
#include "script/Statement.h"

#include <string>

// The device table's statements and operands. Each names its device by an address expression in a
// serial script and by a station literal in an IP script; the literal is expanded when it runs.
struct DeviceOperand {
    ExpressionPtr address;
    std::string station;
};

// SETDEVICE device, type [, geographic address, serial number].
class SetDeviceStatement : public Statement {
public:
    SetDeviceStatement(DeviceOperand device, std::string type, std::string geographicAddress,
                       std::string serialNumber)
        : m_device(std::move(device)), m_type(std::move(type)),
          m_geographicAddress(std::move(geographicAddress)), m_serialNumber(std::move(serialNumber))
    {
    }
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;

private:
    DeviceOperand m_device;
    std::string m_type;
    std::string m_geographicAddress;
    std::string m_serialNumber;
};

// SETVMSCIEMODE device, mode: the address is evaluated before the mode.
class SetVmsCIEModeStatement : public Statement {
public:
    SetVmsCIEModeStatement(DeviceOperand device, ExpressionPtr mode)
        : m_device(std::move(device)), m_mode(std::move(mode))
    {
    }
    void execute(Processor &processor) override;
    std::string describe(Processor &) override { return {}; }

private:
    DeviceOperand m_device;
    ExpressionPtr m_mode;
};

// An operand that asks one question of the device: the IS tests and the VMS queries.
template <int32_t (Processor::*Serial)(int32_t), int32_t (Processor::*Ip)(const std::string &)>
class DeviceQueryNode : public ExpressionNode {
public:
    explicit DeviceQueryNode(DeviceOperand device) : m_device(std::move(device)) {}
    int32_t evaluate(Processor &processor) override
    {
        if (processor.isIpScript())
            return (processor.*Ip)(processor.expandText(m_device.station));
        return (processor.*Serial)(m_device.address ? m_device.address->evaluate(processor) : 0);
    }

private:
    DeviceOperand m_device;
};

// ISSIGNTYPE(device, type).
class IsSignTypeNode : public ExpressionNode {
public:
    IsSignTypeNode(DeviceOperand device, std::string type)
        : m_device(std::move(device)), m_type(std::move(type))
    {
    }
    int32_t evaluate(Processor &processor) override;

private:
    DeviceOperand m_device;
    std::string m_type;
};

using IsEmiNode = DeviceQueryNode<&Processor::isEmi, &Processor::isEmiIp>;
using IsEmsNode = DeviceQueryNode<&Processor::isEms, &Processor::isEmsIp>;
using IsVmsNode = DeviceQueryNode<&Processor::isVms, &Processor::isVmsIp>;
using IsMs3Node = DeviceQueryNode<&Processor::isMs3, &Processor::isMs3Ip>;
using IsMs4Node = DeviceQueryNode<&Processor::isMs4, &Processor::isMs4Ip>;
using IsEmi94xxNode = DeviceQueryNode<&Processor::isEmi94xx, &Processor::isEmi94xxIp>;
using GetVmsProtocolNode = DeviceQueryNode<&Processor::getVmsProtocol, &Processor::getVmsProtocolIp>;
using GetCIETypeNode = DeviceQueryNode<&Processor::getCieType, &Processor::getCieTypeIp>;

class StatementTable;
void addDeviceStatements(StatementTable &table);
