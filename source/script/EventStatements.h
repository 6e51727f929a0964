/*
 * Binds each event keyword to one Processor member through a template parameter, so two classes
 * serve the six aliases below. EventStatement keeps a fixed description, state and information
 * text, evaluates its optional progress expression only when it runs, and passes -1 when none was
 * parsed. StateStatement passes its fixed state alone. Neither class describes itself: describe
 * returns an empty string.
 */
#pragma once
#include "script/ExpressionNode.h"
#include "script/Processor.h"
#include "script/Statement.h"

#include <string>

// ADDEVENT, ADDEVENTDETAIL, UPDATEEVENT and UPDATEEVENTDETAIL: a description, a state, an
// additional information (empty when not given) and a progress (-1 when not given).
template <void (Processor::*Operation)(const std::string &, int32_t, const std::string &, int32_t)>
class EventStatement : public Statement {
public:
    EventStatement(std::string description, int32_t state, std::string information, ExpressionPtr progress)
        : m_description(std::move(description)), m_state(state), m_information(std::move(information)),
          m_progress(std::move(progress))
    {
    }
    void execute(Processor &processor) override
    {
        // The progress is evaluated at each run, so a variable in it gives its value at that
        // moment. A null pointer stands for an omitted progress.
        const int32_t progress = m_progress ? m_progress->evaluate(processor) : -1;
        (processor.*Operation)(m_description, m_state, m_information, progress);
    }
    std::string describe(Processor &) override { return {}; }

private:
    std::string m_description;
    int32_t m_state;
    std::string m_information;
    ExpressionPtr m_progress;
};

// EVENTSTATE and EVENTDETAILSTATE.
template <void (Processor::*Operation)(int32_t)> class StateStatement : public Statement {
public:
    explicit StateStatement(int32_t state) : m_state(state) {}
    void execute(Processor &processor) override { (processor.*Operation)(m_state); }
    std::string describe(Processor &) override { return {}; }

private:
    int32_t m_state;
};

using AddEventStatement = EventStatement<&Processor::addEvent>;
using AddEventDetailStatement = EventStatement<&Processor::addEventDetail>;
using UpdateEventStatement = EventStatement<&Processor::updateEvent>;
using UpdateEventDetailStatement = EventStatement<&Processor::updateEventDetail>;
using EventStateStatement = StateStatement<&Processor::setEventState>;
using EventDetailStateStatement = StateStatement<&Processor::setEventDetailState>;

class StatementTable;
void addEventStatements(StatementTable &table);
