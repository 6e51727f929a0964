#pragma once
#include "comms/manager/BasicModeRun.h"
#include "comms/manager/BasicModeSequence.h"
#include "comms/manager/BasicModeState.h"
#include "comms/manager/DriveCodeWalkSequence.h"
#include "comms/manager/MultiMessageSequence.h"
#include "comms/manager/SingleRequestSequence.h"
#include "comms/manager/TwoPartSignSequence.h"
#include "comms/manager/VmsFaceSequence.h"

#include <array>

class BasicModeFrames;
class CommsManager;

// The run and the sequences of a basic-mode manager on one link, and the table from each state to
// the sequence that owns it. A mode manager calls in here under its lock: its entry points start
// a sequence, its callbacks hand their event to handle(), its abort to abort().
class BasicModeSequencer {
public:
    BasicModeSequencer(CommsManager &link, BasicModeFrames &frames);
    BasicModeSequencer(const BasicModeSequencer &) = delete;
    BasicModeSequencer &operator=(const BasicModeSequencer &) = delete;

    BasicModeRun &run() { return m_run; }
    SingleRequestSequence &singleRequests() { return m_singleRequests; }
    DriveCodeWalkSequence &walks() { return m_walks; }
    MultiMessageSequence &messages() { return m_messages; }
    TwoPartSignSequence &twoPartSigns() { return m_twoPartSigns; }
    VmsFaceSequence &faces() { return m_faces; }

    // Moves the state on by the event; a failure that no step takes ends the run as aborted.
    void handle(BasicModeSequence::Event event);
    // Ends the run now, or once its outstanding exchange is over; the manager timer stops.
    void abort();

private:
    BasicModeSequence *ownerOf(uint32_t state) const;

    BasicModeRun m_run;
    // The states outside a run: idle, and an abort waiting for its exchange.
    BasicModeSequence m_outsideRuns;
    SingleRequestSequence m_singleRequests;
    DriveCodeWalkSequence m_walks;
    MultiMessageSequence m_messages;
    TwoPartSignSequence m_twoPartSigns;
    VmsFaceSequence m_faces;
    std::array<BasicModeSequence *, basicModeStateCount> m_owners{};
};
