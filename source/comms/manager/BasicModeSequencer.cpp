#include "comms/manager/BasicModeSequencer.h"

#include "comms/manager/BasicModeFrames.h"

#include <initializer_list>

BasicModeSequencer::BasicModeSequencer(CommsManager &link, BasicModeFrames &frames)
    : m_run(link, frames), m_outsideRuns(*this), m_singleRequests(*this), m_walks(*this), m_messages(*this),
      m_twoPartSigns(*this), m_faces(*this)
{
    using Sequence = BasicModeSequence;
    // Where devices send their status of their own accord, the manager timer does nothing in idle
    // or while an abort waits: only a reply or that Status Reply ends them.
    const unsigned endsOutsideRuns =
        Sequence::Reply | Sequence::StatusReply | (frames.sendsStatusOfItsOwn() ? 0u : Sequence::Timer);
    m_outsideRuns.define(
        {
            // A single request leaves the state as it was: its reply ends it here, and so does the
            // status a device sends of its own accord after a Set alone.
            {stIdle, endsOutsideRuns,
             [this] {
                 m_run.stopTimer();
                 m_run.complete();
             }},
            {stAbortPending, endsOutsideRuns,
             [this] {
                 m_run.stopTimer();
                 m_run.m_state = stIdle;
                 m_run.aborted();
             }},
            // The device's own status, or the end of the wait for it, lets the run go on.
            {stStatusReplyWait, Sequence::StatusReply, [this] { m_run.endStatusReplyWait(false); }},
            {stStatusReplyWait, Sequence::Timer, [this] { m_run.endStatusReplyWait(true); }},
        },
        {{stIdle, Sequence::OnAbort::Nothing},
         {stAbortPending, Sequence::OnAbort::Nothing},
         {stStatusReplyWait, Sequence::OnAbort::EndNow}});

    for (Sequence *sequence : std::initializer_list<Sequence *>{&m_outsideRuns, &m_singleRequests, &m_walks,
                                                                &m_messages, &m_twoPartSigns, &m_faces}) {
        for (uint32_t state : sequence->states())
            m_owners[state] = sequence;
    }
}

BasicModeSequence *BasicModeSequencer::ownerOf(uint32_t state) const
{
    return state < m_owners.size() ? m_owners[state] : nullptr;
}

void BasicModeSequencer::handle(BasicModeSequence::Event event)
{
    if (event == BasicModeSequence::Reply || event == BasicModeSequence::NoReply)
        m_run.m_replyOutstanding = false;
    if (event == BasicModeSequence::BoxDone)
        m_run.progressBoxDone();
    const uint32_t state = m_run.m_state;
    BasicModeSequence *owner = ownerOf(state);
    if (owner && owner->take(state, event))
        return;
    if (event == BasicModeSequence::NoReply)
        m_run.endAborted();
}

void BasicModeSequencer::abort()
{
    const BasicModeSequence *owner = ownerOf(m_run.m_state);
    switch (owner ? owner->onAbort(m_run.m_state) : BasicModeSequence::OnAbort::AwaitReply) {
    case BasicModeSequence::OnAbort::Nothing:
        break;
    case BasicModeSequence::OnAbort::CloseBox:
        m_run.closeProgressBox();
        [[fallthrough]];
    case BasicModeSequence::OnAbort::EndNow:
        m_run.m_state = stIdle;
        m_run.aborted();
        break;
    case BasicModeSequence::OnAbort::AwaitReply:
        // Let the outstanding exchange run out and end on its reply or failure; with none
        // outstanding (a pause or a wait) there is nothing to wait for, so end now.
        if (m_run.m_replyOutstanding) {
            m_run.m_state = stAbortPending;
        } else {
            m_run.m_state = stIdle;
            m_run.aborted();
        }
        break;
    }
    m_run.stopTimer();
}
