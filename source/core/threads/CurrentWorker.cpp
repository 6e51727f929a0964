/*
 * Keeps a per-thread pointer to the worker on that thread; each Scope saves the previous pointer
 * and restores it when destroyed, so scopes nest on one thread.
 */
#include "core/threads/CurrentWorker.h"

#include "core/threads/Active.h"

namespace {
thread_local const Active *t_currentWorker = nullptr;
} // namespace

CurrentWorker::Scope::Scope(const Active *worker) : m_previous(t_currentWorker)
{
    t_currentWorker = worker;
}

CurrentWorker::Scope::~Scope()
{
    t_currentWorker = m_previous;
}

const Active *CurrentWorker::get()
{
    return t_currentWorker;
}

bool CurrentWorker::isStopRequested()
{
    return t_currentWorker && t_currentWorker->isStopRequested();
}
