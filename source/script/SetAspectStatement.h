#pragma once
#include "script/SignCommand.h"
#include "script/Statement.h"

// SETASPECT: an aspect (or the red or amber lanterns) on a matrix indicator, dim or bright.
class SetAspectStatement : public Statement {
public:
    SetAspectStatement(SignCommand command, bool bright) : m_command(std::move(command)), m_bright(bright) {}
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;

private:
    SignCommand m_command;
    bool m_bright;
};
