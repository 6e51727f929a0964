/*
 * Registers the six event statements. ADDEVENT, ADDEVENTDETAIL, UPDATEEVENT and UPDATEEVENTDETAIL
 * share eventForm, which reads a description, a state and optional information and progress;
 * EVENTSTATE and EVENTDETAILSTATE share stateForm, which reads the state alone. Both turn a state
 * keyword into its event state value through stateKeywords.
 */
#include "script/EventStatements.h"

#include "core/events/EventState.h"
#include "script/Parser.h"
#include "script/ScriptError.h"
#include "script/StatementTable.h"

namespace {

struct StateKeyword {
    int token;
    int32_t state;
};
// Each state keyword with the event state value it stands for.
constexpr StateKeyword stateKeywords[] = {
    {TokenCode::EVENTINFO, EVENT_INFORMATION},
    {TokenCode::EVENTINPROGRESS, EVENT_IN_PROGRESS},
    {TokenCode::EVENTOK, EVENT_OK},
    {TokenCode::EVENTERROR, EVENT_ERROR},
    {TokenCode::EVENTWARNING, EVENT_WARNING},
};

int32_t takeState(Parser &parser)
{
    for (const StateKeyword &keyword : stateKeywords)
        if (parser.check(keyword.token)) {
            parser.advance();
            return keyword.state;
        }
    // No keyword matched; the function returns no value after this call.
    Parser::raise(ScriptError::UnknownEventState);
}

// KEYWORD "description", STATE [, "information" [, progress] | , progress]
template <class T> StatementPtr eventForm(Parser &parser)
{
    parser.advance();
    std::string description = parser.take(TokenCode::String);
    parser.expect(TokenCode::Comma);
    const int32_t state = takeState(parser);
    std::string information;
    ExpressionPtr progress;
    if (parser.check(TokenCode::Comma)) {
        parser.advance();
        // A string after the comma is the information text and anything else the progress:
        // ADDEVENT "x", EVENTOK, 50 leaves the information empty with progress 50.
        if (parser.check(TokenCode::String)) {
            information = parser.take(TokenCode::String);
            if (parser.check(TokenCode::Comma)) {
                parser.advance();
                progress = parser.parseExpression();
            }
        } else {
            progress = parser.parseExpression();
        }
    }
    parser.expectEndOfLine();
    return std::make_unique<T>(std::move(description), state, std::move(information), std::move(progress));
}

template <class T> StatementPtr stateForm(Parser &parser)
{
    parser.advance();
    const int32_t state = takeState(parser);
    parser.expectEndOfLine();
    return std::make_unique<T>(state);
}

} // namespace

void addEventStatements(StatementTable &table)
{
    table.addStatement(TokenCode::ADDEVENT, eventForm<AddEventStatement>);
    table.addStatement(TokenCode::ADDEVENTDETAIL, eventForm<AddEventDetailStatement>);
    table.addStatement(TokenCode::UPDATEEVENT, eventForm<UpdateEventStatement>);
    table.addStatement(TokenCode::UPDATEEVENTDETAIL, eventForm<UpdateEventDetailStatement>);
    table.addStatement(TokenCode::EVENTSTATE, stateForm<EventStateStatement>);
    table.addStatement(TokenCode::EVENTDETAILSTATE, stateForm<EventDetailStateStatement>);
}
