/*
 * One template serves GOTO and CALL: the Processor member to invoke and the describe prefix are
 * template parameters. For example, CALL with the label done describes itself as "CALL done".
 */
#pragma once
#include "script/Processor.h"
#include "script/Statement.h"

// GOTO (JUMP) and CALL: a jump to a label of the current script.
template <void (Processor::*Operation)(const std::string &), const char *Name>
class LabelStatement : public Statement {
public:
    explicit LabelStatement(std::string label) : m_label(std::move(label)) {}
    void execute(Processor &processor) override { (processor.*Operation)(m_label); }
    std::string describe(Processor &) override { return Name + m_label; }

private:
    std::string m_label;
};

inline constexpr char gotoName[] = "GotoStatement ";
inline constexpr char callName[] = "CALL ";
using GotoStatement = LabelStatement<&Processor::gotoLabel, gotoName>;
using CallStatement = LabelStatement<&Processor::call, callName>;
