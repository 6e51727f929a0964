#pragma once
#include "script/SignCommand.h"
#include "script/Statement.h"

// TESTASPECT: an aspect (or the lanterns) tested on a matrix indicator.
class TestAspectStatement : public Statement {
public:
    explicit TestAspectStatement(SignCommand command) : m_command(std::move(command)) {}
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;

private:
    SignCommand m_command;
};
