#pragma once
#include "script/Processor.h"
#include "script/Statement.h"

// CALLSCRIPT "file" [, label]: runs a loaded sub-script, from its start or from the label.
class CallScriptStatement : public Statement {
public:
    CallScriptStatement(std::string fileLiteral, std::string label, bool labelGiven)
        : m_fileLiteral(std::move(fileLiteral)), m_label(std::move(label)), m_labelGiven(labelGiven)
    {
    }
    void execute(Processor &processor) override
    {
        processor.callScript(m_fileLiteral, m_label, m_labelGiven);
    }
    std::string describe(Processor &) override { return "CallScriptStatement  " + m_fileLiteral; }

private:
    std::string m_fileLiteral;
    std::string m_label;
    bool m_labelGiven;
};
