#pragma once
#include "script/ExpressionNode.h"
#include "script/Processor.h"
#include "script/Statement.h"

#include <string>

// The statements and operands of the script's named data: counters, arrays, string fields and
// script-defined statistics. Names and texts are kept as written (quotes included); the
// interpreter expands them each time they run. None of them describes itself.

// A keyword and one text: DEFINECOUNTER, INCCOUNTER, DEFINEFIELD, LOGFIELD, DEFINESTAT,
// DEFINESTATGROUP, LOG, SHOWLOG and PRINTLOG. A description names the statement and its text.
inline constexpr char undescribed[] = "";
template <void (Processor::*Operation)(const std::string &), const char *Description = undescribed>
class TextStatement : public Statement {
public:
    explicit TextStatement(std::string text) : m_text(std::move(text)) {}
    void execute(Processor &processor) override { (processor.*Operation)(m_text); }
    std::string describe(Processor &) override
    {
        return Description[0] != '\0' ? std::string(Description) + " " + m_text : std::string();
    }

private:
    std::string m_text;
};

// A name and one expression: SETCOUNTER and DEFINEARRAY.
template <void (Processor::*Operation)(const std::string &, int32_t)>
class NameValueStatement : public Statement {
public:
    NameValueStatement(std::string name, ExpressionPtr value)
        : m_name(std::move(name)), m_value(std::move(value))
    {
    }
    void execute(Processor &processor) override
    {
        (processor.*Operation)(m_name, m_value->evaluate(processor));
    }
    std::string describe(Processor &) override { return {}; }

private:
    std::string m_name;
    ExpressionPtr m_value;
};

// SETARRAY name, index, value: the index is evaluated first.
class SetArrayStatement : public Statement {
public:
    SetArrayStatement(std::string name, ExpressionPtr index, ExpressionPtr value)
        : m_name(std::move(name)), m_index(std::move(index)), m_value(std::move(value))
    {
    }
    void execute(Processor &processor) override
    {
        const int32_t index = m_index->evaluate(processor);
        processor.setArray(m_name, index, m_value->evaluate(processor));
    }
    std::string describe(Processor &) override { return {}; }

private:
    std::string m_name;
    ExpressionPtr m_index;
    ExpressionPtr m_value;
};

// SETFIELD name, text.
class SetFieldStatement : public Statement {
public:
    SetFieldStatement(std::string name, std::string text) : m_name(std::move(name)), m_text(std::move(text))
    {
    }
    void execute(Processor &processor) override { processor.setField(m_name, m_text); }
    std::string describe(Processor &) override { return {}; }

private:
    std::string m_name;
    std::string m_text;
};

// GETCOUNTER(name).
class GetCounterNode : public ExpressionNode {
public:
    explicit GetCounterNode(std::string name) : m_name(std::move(name)) {}
    int32_t evaluate(Processor &processor) override { return processor.getCounter(m_name); }

private:
    std::string m_name;
};

// GETARRAY(name, index).
class GetArrayNode : public ExpressionNode {
public:
    GetArrayNode(std::string name, ExpressionPtr index) : m_name(std::move(name)), m_index(std::move(index))
    {
    }
    int32_t evaluate(Processor &processor) override
    {
        return processor.getArray(m_name, m_index->evaluate(processor));
    }

private:
    std::string m_name;
    ExpressionPtr m_index;
};

// INCSTAT device, name. A serial address of 0 counts nothing and the script goes on.
class IncStatStatement : public Statement {
public:
    IncStatStatement(ExpressionPtr address, std::string name)
        : m_address(std::move(address)), m_name(std::move(name))
    {
    }
    IncStatStatement(std::string station, std::string name)
        : m_name(std::move(name)), m_station(std::move(station))
    {
    }
    void execute(Processor &processor) override;
    std::string describe(Processor &) override { return {}; }

private:
    ExpressionPtr m_address;
    std::string m_name;
    std::string m_station;
};

// GETSTAT(device, name); a serial address of 0 gives the total over all addresses.
class GetStatNode : public ExpressionNode {
public:
    GetStatNode(ExpressionPtr address, std::string name)
        : m_address(std::move(address)), m_name(std::move(name))
    {
    }
    GetStatNode(std::string station, std::string name)
        : m_name(std::move(name)), m_station(std::move(station))
    {
    }
    int32_t evaluate(Processor &processor) override;

private:
    ExpressionPtr m_address;
    std::string m_name;
    std::string m_station;
};

using DefineCounterStatement = TextStatement<&Processor::defineCounter>;
using IncCounterStatement = TextStatement<&Processor::incCounter>;
using SetCounterStatement = NameValueStatement<&Processor::setCounter>;
using DefineArrayStatement = NameValueStatement<&Processor::defineArray>;
using DefineStringFieldStatement = TextStatement<&Processor::defineField>;
using LogFieldStatement = TextStatement<&Processor::logField>;
using DefineStatStatement = TextStatement<&Processor::defineStat>;
using DefineStatGroupStatement = TextStatement<&Processor::defineStatGroup>;

class StatementTable;
// Counters, arrays, fields and the statistics statements.
void addNamedDataStatements(StatementTable &table);
