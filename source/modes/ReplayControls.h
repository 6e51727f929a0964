#pragma once
#include <string>
#include <vector>

// The replay buttons of the OFF mode as a state: PLAY held (the replayer was told to start), PAUSE
// held, and whether a replay runs. Each press answers what the replayer is to be told, in order;
// the window tells it and sets its buttons from the state.
class ReplayControls {
public:
    enum class Command { ResetStatistics, Start, Pause, Resume, Step, Stop };

    bool playDown() const { return m_play; }
    bool pauseDown() const { return m_pause; }
    bool replaying() const { return m_replaying; }

    std::vector<Command> play();
    std::vector<Command> pause();
    std::vector<Command> step();
    std::vector<Command> stop();
    // The replayer reached the end of its log (or a corrupt record) and closed it.
    void finished();

    // The factor of the speed menu's entry (tag 0 "Five times" .. 8 "Fifth"); 1 for any other tag.
    static double speedFactor(int tag);
    static constexpr int speedCount = 9;
    static const char *speedCaption(int tag);
    // A record file of the serial line: its name, without the folder, begins with "5BYTE".
    static bool isReplayLog(const std::string &path);

private:
    bool m_play = false;
    bool m_pause = false;
    bool m_replaying = false;
};
