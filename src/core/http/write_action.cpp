/*
 * Keeps the action that writes are being started for in a per-thread slot; a Scope fills it and
 * its destructor puts the former value back, so nested runs unwind to the outer action.
 */
#include "core/http/write_action.h"

namespace {
thread_local std::shared_ptr<WriteAction::State> writeActionCurrent;
}

WriteAction::WriteAction()
    : m_state(std::make_shared<State>())
{
}

WriteAction WriteAction::repeating(QByteArray key)
{
    WriteAction action;
    action.m_state->fixedKey = std::move(key);
    return action;
}

std::shared_ptr<WriteAction::State> WriteAction::current()
{
    return writeActionCurrent;
}

WriteAction::Scope::Scope(const std::shared_ptr<State> &state)
    : m_previous(std::exchange(writeActionCurrent, state))
{
}

WriteAction::Scope::~Scope()
{
    writeActionCurrent = std::move(m_previous);
}
