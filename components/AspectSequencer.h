#pragma once
#include "components/SequenceTimerService.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The aspect sequencing of the intelligent indicators (plain C++, no Qt): a request for a speed
// counts down through the faster speeds of its chain ("20" through "40" and "30"), "RE" stays up
// for a while and then gives way to "OFF", and a request that relaxes the restriction is shown at
// once. The picture that shows a code is drawn by the owner through `ShowCode`.
class AspectSequencer {
public:
    static constexpr int codeCount = 256;
    static constexpr int codeOff = 1;
    static constexpr int codeRE = 3;
    static constexpr int defaultCountDownDelay = 5;
    static constexpr int minCountDownDelay = 1;
    static constexpr int maxCountDownDelay = 32;
    static constexpr int defaultREENDDelay = 180;
    static constexpr int msPerSecond = 1000;

    struct SacInfo {
        std::int8_t nextSac; // the step shown just before this code in a count-down; 0 = none
        std::int8_t rank;    // 1 least restrictive .. 10 most
        bool plainScale;
        bool rScale;
    };

    // Shows the picture of the code (its mnemonic given); false with a message when it cannot.
    using ShowCode = std::function<bool(int code, const std::string &mnemonic, std::string &message)>;

    AspectSequencer(SequenceTimerService &timers, ShowCode show);

    // Requests a code: delay is the seconds until it is on display (for "RE", until "OFF" follows).
    // A code outside 0..255 is refused and changes nothing.
    bool SetAspect(int code, int &delay, std::string &message);
    // The delay of a request from one code to another; sets the count-down and RE-end modes.
    void CountdownDelay(int from, int to, int &delay);
    bool moreRestrictive(int a, int b) const;
    // The code to show next on the way to the requested one.
    int getNextSac();
    // Shows one code at once.
    bool SetSAC(int code, std::string &message);
    static std::string getMnemonic(int code);
    int GetAspect() const { return m_shown; }
    int requestedCode() const { return m_requested; }
    bool countDownMode() const { return m_countDownMode; }
    bool reEndMode() const { return m_reEndMode; }

    // A timer of the service has fired.
    void timerExpired(int id);

    int GetCountDownDelay() const { return m_countDownDelay; }
    void SetCountDownDelay(int seconds);
    int GetREENDDelay() const { return m_reEndDelay; }
    void SetREENDDelay(int seconds) { m_reEndDelay = seconds; }
    bool GetCountDownEnabled() const { return m_countDownEnabled; }
    void SetCountDownEnabled(bool enabled) { m_countDownEnabled = enabled; }
    bool GetActualAspectEnabled() const { return m_actualAspectEnabled; }
    void SetActualAspectEnabled(bool enabled) { m_actualAspectEnabled = enabled; }

private:
    static std::optional<SacInfo> sacInfo(int code);
    // Walks the chain back from `code` until `stop` or its end; counts the steps taken.
    static int walkChain(int code, int stop, int *steps);
    void restart(int id, int seconds);

    SequenceTimerService &m_timers;
    ShowCode m_show;
    int m_shown = codeOff;
    int m_requested = 0;
    bool m_countDownMode = false;
    bool m_reEndMode = false;
    int m_countDownDelay = defaultCountDownDelay;
    int m_reEndDelay = defaultREENDDelay;
    bool m_countDownEnabled = true;
    bool m_actualAspectEnabled = true;
};
