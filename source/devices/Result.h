#pragma once

// The value of every per-item result table of the device kinds (per aspect, test stage or face)
// and the item state of their status texts.
enum Result : int {
    RESULT_NO_FAILURE = 0,
    RESULT_FAILURE = 1,
    RESULT_NOT_AVAILABLE = 2, // not in the table, or nothing received for it
    RESULT_AWAITED = 3,       // the command was acknowledged and its result is awaited
};

// The result of an item that did or did not fail.
constexpr Result failureResult(bool failed)
{
    return failed ? RESULT_FAILURE : RESULT_NO_FAILURE;
}
