// FLASHERBROADCAST and LUMINANCEBROADCAST: the periodic broadcasts' settings for the rest of a run.
#include "script/FlasherBroadcastStatement.h"
#include "script/LuminanceBroadcastStatement.h"
#include "script/OptionWords.h"
#include "script/Parser.h"
#include "script/Processor.h"
#include "script/ScriptError.h"
#include "script/StatementTable.h"

namespace {

// The operands as parsed; the address stays empty in a serial script or when left out, and the
// level is null for FLASHERBROADCAST.
struct BroadcastOperands {
    std::string address;
    ExpressionPtr interval;
    ExpressionPtr level;
    bool bright = false;
};

// [ "address", ] interval [, level] [, DIM or BRIGHT] [, MDFIVE]; the address and MDFIVE only
// in an IP script.
BroadcastOperands parseBroadcast(Parser &parser, bool withLevel)
{
    // Skips the keyword itself.
    parser.advance();
    BroadcastOperands operands;
    const bool ip = parser.isIpScript();
    // The address is optional even in an IP script: only a string token at this point is taken as
    // one.
    if (ip && parser.check(TokenCode::String)) {
        operands.address = parser.take(TokenCode::String);
        parser.expect(TokenCode::Comma);
    }
    operands.interval = parser.parseExpression();
    if (withLevel) {
        parser.expect(TokenCode::Comma);
        operands.level = parser.parseExpression();
    }
    // The error for a word that is not recognised differs by script kind, so an IP script's
    // message also mentions MDFIVE.
    operands.bright = parseOptionWord(parser, TokenCode::BRIGHT, TokenCode::DIM,
                                      ip ? ScriptError::ExpectedDIMBRIGHTOrMDFIVEFound
                                         : ScriptError::ExpectedDIMOrBRIGHTFound);
    return operands;
}

const char *brightness(bool bright)
{
    return bright ? "BRIGHT" : "DIM";
}

} // namespace

void FlasherBroadcastStatement::execute(Processor &processor)
{
    // The interval is evaluated before the address text is expanded.
    const int32_t interval = m_interval->evaluate(processor);
    if (processor.isIpScript())
        processor.flasherBroadcastIp(interval, m_bright, processor.expandText(m_address));
    else
        processor.flasherBroadcast(interval, m_bright);
}

std::string FlasherBroadcastStatement::describe(Processor &processor)
{
    int32_t interval = 0;
    // A non-empty failure text means the interval could not be evaluated; that text is returned
    // instead of a description.
    const std::string failure = describeValue(m_interval.get(), processor, interval);
    if (!failure.empty())
        return failure;
    return "FlasherBroadcastStatement " + std::to_string(interval) + ", " + brightness(m_bright);
}

void LuminanceBroadcastStatement::execute(Processor &processor)
{
    const int32_t interval = m_interval->evaluate(processor);
    // The interval is evaluated before the level.
    const int32_t level = m_level->evaluate(processor);
    if (processor.isIpScript())
        processor.luminanceBroadcastIp(interval, level, m_bright, processor.expandText(m_address));
    else
        processor.luminanceBroadcast(interval, level, m_bright);
}

std::string LuminanceBroadcastStatement::describe(Processor &processor)
{
    int32_t interval = 0, level = 0;
    std::string failure = describeValue(m_interval.get(), processor, interval);
    // The level is evaluated only when the interval succeeded, so the first failure is the one
    // reported.
    if (failure.empty())
        failure = describeValue(m_level.get(), processor, level);
    if (!failure.empty())
        return failure;
    // For interval 500, level 3 and BRIGHT this gives "LuminanceBroadcastStatement 500 3, BRIGHT";
    // the address never appears.
    return "LuminanceBroadcastStatement " + std::to_string(interval) + " " + std::to_string(level) + ", " +
           brightness(m_bright);
}

void addBroadcastStatements(StatementTable &table)
{
    table.addStatement(TokenCode::FLASHERBROADCAST, [](Parser &parser) -> StatementPtr {
        // False: FLASHERBROADCAST takes no level.
        BroadcastOperands operands = parseBroadcast(parser, false);
        return std::make_unique<FlasherBroadcastStatement>(std::move(operands.interval), operands.bright,
                                                           std::move(operands.address));
    });
    table.addStatement(TokenCode::LUMINANCEBROADCAST, [](Parser &parser) -> StatementPtr {
        BroadcastOperands operands = parseBroadcast(parser, true);
        return std::make_unique<LuminanceBroadcastStatement>(std::move(operands.interval),
                                                             std::move(operands.level), operands.bright,
                                                             std::move(operands.address));
    });
}
