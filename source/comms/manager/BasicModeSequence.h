#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class BasicModeRun;
class BasicModeSequencer;
class Configuration;

// A sequence of the basic-mode manager as its step table: the states it owns and, for each, the
// events that move it on and what it then does. The sequencer hands every event to the sequence
// that owns the current state; all of it runs under the manager's lock.
class BasicModeSequence {
public:
    // The events that move a state on, as bits so that one step can take several.
    enum Event : unsigned {
        Reply = 1u << 0,
        Timer = 1u << 1,
        Step = 1u << 2,
        BoxDone = 1u << 3,
        // The driver gave up on the outstanding request.
        NoReply = 1u << 4,
        BroadcastSent = 1u << 5,
        // A Status Reply the device sent of its own accord (not the reply to a request).
        StatusReply = 1u << 6,
    };

    // What an abort does in a state: nothing; close the progress box and end; end at once; or wait
    // for the outstanding exchange and end on its reply or failure (at once when there is none).
    enum class OnAbort { Nothing, CloseBox, EndNow, AwaitReply };

    // In `state`, any of `events` runs `action`.
    struct Row {
        uint32_t state;
        unsigned events;
        std::function<void()> action;
    };

    // The states whose abort does not just wait for the outstanding exchange.
    struct AbortRule {
        uint32_t state;
        OnAbort onAbort;
    };

    explicit BasicModeSequence(BasicModeSequencer &sequencer);
    // The rows capture the sequence; a copy would act on the original.
    BasicModeSequence(const BasicModeSequence &) = delete;
    BasicModeSequence &operator=(const BasicModeSequence &) = delete;

    // Sets the step table; a state's first row that takes the event is the one that runs.
    void define(std::vector<Row> rows, std::vector<AbortRule> abortRules = {});
    std::vector<uint32_t> states() const;
    // Runs the step for the event in this state; false when the state does not take the event.
    bool take(uint32_t state, Event event);
    OnAbort onAbort(uint32_t state) const;

protected:
    using Delay = int (Configuration::*)() const;
    using Request = void (BasicModeRun::*)(uint8_t address);

    // The settings are read afresh where used: the instance may have been replaced since.
    static Configuration &settings();

    // The steps most states take. The reply in `state` starts a wait of the delay in `waitState`.
    Row waitOnReply(uint32_t state, Delay delay, uint32_t waitState);
    // The same after a Set, whose device may first send its status of its own accord.
    Row waitForStatusOnReply(uint32_t state, Delay delay, uint32_t waitState);
    // On `events` in `state`, the request to the run's address, moving on to `next` or staying.
    Row requestOn(uint32_t state, unsigned events, Request request, uint32_t next);
    Row requestOn(uint32_t state, unsigned events, Request request);

    BasicModeSequencer &m_sequencer;
    BasicModeRun &m_run;

private:
    std::vector<Row> m_rows;
    std::vector<AbortRule> m_abortRules;
};
