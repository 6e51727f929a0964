/*
 * Holds one sequence's step table and runs it. define() stores the rows and abort rules, and the
 * sequencer gathers states() into its owner table. After that it passes each event to take() and
 * each abort to onAbort(). The row builders wrap the common steps in lambdas that capture this,
 * and they read the settings and the run only when the row runs.
 */
#include "comms/manager/BasicModeSequence.h"

#include "comms/manager/BasicModeRun.h"
#include "comms/manager/BasicModeSequencer.h"
#include "core/settings/Configuration.h"

#include <algorithm>
#include <functional>
#include <utility>

BasicModeSequence::BasicModeSequence(BasicModeSequencer &sequencer)
    : m_sequencer(sequencer), m_run(sequencer.run())
{
}

void BasicModeSequence::define(std::vector<Row> rows, std::vector<AbortRule> abortRules)
{
    m_rows = std::move(rows);
    m_abortRules = std::move(abortRules);
}

std::vector<uint32_t> BasicModeSequence::states() const
{
    std::vector<uint32_t> states;
    for (const Row &row : m_rows)
        states.push_back(row.state);
    for (const AbortRule &rule : m_abortRules)
        states.push_back(rule.state);
    std::sort(states.begin(), states.end());
    // Sorted and made unique, so a state with several rows or an abort rule is listed once.
    states.erase(std::unique(states.begin(), states.end()), states.end());
    return states;
}

bool BasicModeSequence::take(uint32_t state, Event event)
{
    for (const Row &row : m_rows) {
        // events is a bit mask, so a row made for Timer | Step runs on either event.
        if (row.state == state && (row.events & event) != 0) {
            row.action();
            return true;
        }
    }
    return false;
}

BasicModeSequence::OnAbort BasicModeSequence::onAbort(uint32_t state) const
{
    for (const AbortRule &rule : m_abortRules) {
        if (rule.state == state)
            return rule.onAbort;
    }
    // A state without a rule waits for the outstanding exchange.
    return OnAbort::AwaitReply;
}

Configuration &BasicModeSequence::settings()
{
    return *Configuration::getInstance();
}

BasicModeSequence::Row BasicModeSequence::waitOnReply(uint32_t state, Delay delay, uint32_t waitState)
{
    return {state, Reply, [this, delay, waitState] {
                // The delay is a member pointer called on the current settings instance, so the
                // value is read when the reply comes, not when the table was built.
                m_run.wait((settings().*delay)());
                m_run.m_state = waitState;
            }};
}

BasicModeSequence::Row BasicModeSequence::waitForStatusOnReply(uint32_t state, Delay delay,
                                                               uint32_t waitState)
{
    return {state, Reply,
            [this, delay, waitState] { m_run.waitForStatus((settings().*delay)(), waitState); }};
}

BasicModeSequence::Row BasicModeSequence::requestOn(uint32_t state, unsigned events, Request request,
                                                    uint32_t next)
{
    return {state, events, [this, request, next] {
                // The state moves on before the request goes out, so the request's reply is taken
                // by next's rows.
                m_run.m_state = next;
                std::invoke(request, m_run, m_run.m_address);
            }};
}

BasicModeSequence::Row BasicModeSequence::requestOn(uint32_t state, unsigned events, Request request)
{
    // The state stays, so the reply is taken by another row of the same state. For example,
    // stAllAmberWait requests status on Timer and moves on by its own Reply row.
    return {state, events, [this, request] { std::invoke(request, m_run, m_run.m_address); }};
}
