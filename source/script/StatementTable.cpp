/*
 * Builds the single statement table on first use by having each statement family register its
 * parse routines, then answers the parser's lookups by token code.
 */
#include "script/StatementTable.h"

#include "script/DeviceStatements.h"
#include "script/EventStatements.h"
#include "script/NamedDataStatements.h"
#include "script/ScriptLogStatements.h"
#include "script/SendStatement.h"
#include "script/Token.h"

#include <cassert>

const StatementTable &StatementTable::get()
{
    // A function-local static is constructed once, on the first call, and every later call returns
    // the same table.
    static const StatementTable table;
    return table;
}

StatementTable::StatementTable()
{
    // The order of these calls does not change any lookup, because each code can hold only one
    // routine.
    addFlowStatements(*this);
    addRawMessageStatements(*this);
    addNamedDataStatements(*this);
    addScriptLogStatements(*this);
    addEventStatements(*this);
    addDeviceStatements(*this);
    addSignCommandStatements(*this);
    addBroadcastStatements(*this);
    addLinkSettingStatements(*this);
    addIpConnectionStatements(*this);
    addDialogStatements(*this);
}

void StatementTable::addStatement(int code, StatementRoutine routine)
{
    // The assert catches a duplicate or out-of-range code only in debug builds; with NDEBUG a
    // second registration replaces the first. Every code is below TokenCode::Count (186), which
    // fits the 256-entry arrays.
    assert(code >= 0 && code < TokenCode::Count && !m_statements[code] &&
           "one routine per statement keyword");
    m_statements[code] = std::move(routine);
}

void StatementTable::addOperand(int code, OperandRoutine routine)
{
    assert(code >= 0 && code < TokenCode::Count && !m_operands[code] && "one routine per operand keyword");
    m_operands[code] = std::move(routine);
}

const StatementTable::StatementRoutine *StatementTable::findStatement(int code) const
{
    // An out-of-range or unregistered code gives nullptr rather than throwing.
    return code >= 0 && code < TokenCode::Count && m_statements[code] ? &m_statements[code] : nullptr;
}

const StatementTable::OperandRoutine *StatementTable::findOperand(int code) const
{
    return code >= 0 && code < TokenCode::Count && m_operands[code] ? &m_operands[code] : nullptr;
}
