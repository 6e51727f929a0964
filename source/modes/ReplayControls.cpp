#include "modes/ReplayControls.h"

#include <array>
#include <filesystem>

using Command = ReplayControls::Command;

std::vector<Command> ReplayControls::play()
{
    // Pressed while playing it stays down and the log is not started again.
    if (m_play)
        return {};
    std::vector<Command> commands = {Command::ResetStatistics, Command::Start};
    m_play = true;
    m_replaying = true;
    // A replay started while PAUSE is held begins paused.
    if (m_pause)
        commands.push_back(Command::Pause);
    return commands;
}

std::vector<Command> ReplayControls::pause()
{
    if (m_pause) {
        m_pause = false;
        return {Command::Resume};
    }
    m_pause = true;
    if (m_play)
        return {Command::Pause};
    return {};
}

std::vector<Command> ReplayControls::step()
{
    m_replaying = true;
    if (m_pause)
        return {Command::Step};
    m_pause = true;
    if (m_play)
        return {Command::Pause};
    // From idle the log is opened and held at its first line; unlike PLAY nothing is reset.
    m_play = true;
    return {Command::Start, Command::Pause};
}

std::vector<Command> ReplayControls::stop()
{
    // A STEP pressed while PAUSE was held before any PLAY opened nothing but counts as replaying:
    // STOP lets go of it, so recording and the log menu come back without a PLAY first.
    if (!m_play) {
        if (m_replaying)
            finished();
        return {};
    }
    finished();
    return {Command::Stop};
}

void ReplayControls::finished()
{
    m_play = false;
    m_pause = false;
    m_replaying = false;
}

namespace {
constexpr std::array<const char *, ReplayControls::speedCount> speedCaptions = {
    "Five times", "Four times", "Three times", "Double", "Real time", "Half", "Third", "Quarter", "Fifth"};
}

double ReplayControls::speedFactor(int tag)
{
    if (tag < 0 || tag >= speedCount)
        return 1.0;
    return tag < 5 ? 5.0 - tag : 1.0 / (tag - 3);
}

const char *ReplayControls::speedCaption(int tag)
{
    return tag >= 0 && tag < speedCount ? speedCaptions[static_cast<size_t>(tag)] : "";
}

bool ReplayControls::isReplayLog(const std::string &path)
{
    return std::filesystem::path(path).filename().string().compare(0, 5, "5BYTE") == 0;
}
