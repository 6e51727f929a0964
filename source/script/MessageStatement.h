#pragma once
#include "script/SignCommand.h"
#include "script/Statement.h"

// MESSAGE: a text on a message sign as a multi-message, with or without its lanterns.
class MessageStatement : public Statement {
public:
    MessageStatement(SignCommand command, bool lanterns) : m_command(std::move(command)), m_lanterns(lanterns)
    {
    }
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;

private:
    SignCommand m_command;
    bool m_lanterns;
};
