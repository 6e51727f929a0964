/*
 * Runs and describes the wait statements. The evaluated value is converted to milliseconds, and
 * the 24-hour limit is checked before the multiplication.
 */
#include "script/WaitStatement.h"

#include "script/Processor.h"
#include "script/RuntimeException.h"
#include "script/ScriptError.h"

int64_t WaitStatement::checkedDuration(int32_t value, int32_t unitMs)
{
    // Comparing against DayMs / unitMs keeps the check in range without forming the product. With
    // minutes that bound is 1440, so 1441 throws; negative values pass the check.
    if (static_cast<int64_t>(value) > DayMs / unitMs)
        throw RuntimeException(ScriptError::CannotWaitMoreThan24Hours);
    return static_cast<int64_t>(value) * unitMs;
}

void WaitStatement::execute(Processor &processor)
{
    processor.wait(checkedDuration(m_value->evaluate(processor), m_unitMs));
}

std::string WaitStatement::describe(Processor &processor)
{
    int32_t value = 0;
    // An evaluation failure is returned first; the limit's exception is then caught separately so
    // describe never throws.
    std::string failure = describeValue(m_value.get(), processor, value);
    if (!failure.empty())
        return failure;
    try {
        return "WaitStatement " + std::to_string(checkedDuration(value, m_unitMs));
    } catch (const RuntimeException &e) {
        return "Runtime exception: " + e.getText();
    }
}
