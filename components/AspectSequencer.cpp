#include "components/AspectSequencer.h"

#include <algorithm>

namespace {

constexpr int firstUnnamed = 63;

// Codes 0..62; every code from 63 on reads "OFF".
const char *const mnemonics[firstUnnamed] = {
    "UNDEFINED", "OFF",  "NR",   "RE",   "STOP", "20",    "30",    "40",     "50",   "60",   "70",
    "80",        "100",  "120",  "LDR",  "REDX", "LDL",   "MDVL",  "TWAY",   "1(L)", "1(R)", "1T",
    "T1",        "TT1",  "T11",  "1TT",  "11T",  "1(C)",  "MDVR",  "FOG",    "Q",    "111T", "11TT",
    "1TTT",      "T111", "TT11", "TTT1", "20R",  "30R",   "40R",   "50R",    "60R",  "70R",  "80R",
    "100R",      "120R", "TST1", "TST2", "TST3", "TST4",  "MOFF",  "AMB",    "TDL",  "BLNK", "HSD",
    "T",         "TT",   "TTT",  "TTTT", "RED",  "1(C)g", "NR(P)", "END(P)",
};

struct SacEntry {
    int code;
    AspectSequencer::SacInfo info;
};
// The codes that take part in comparisons: the plain speeds, the speeds in a red ring, and the
// closures that rank highest on both scales. Two chains count down: 5 <- 6 <- 7 and 37 <- 38 <- 39 <- 40.
constexpr SacEntry sacTable[] = {
    {4, {0, 10, true, true}},   {5, {6, 9, true, false}},   {6, {7, 8, true, false}},
    {7, {0, 7, true, false}},   {8, {0, 6, true, false}},   {9, {0, 5, true, false}},
    {10, {0, 4, true, false}},  {11, {0, 3, true, false}},  {12, {0, 2, true, false}},
    {13, {0, 1, true, false}},  {15, {0, 10, true, true}},  {37, {38, 9, false, true}},
    {38, {39, 8, false, true}}, {39, {40, 7, false, true}}, {40, {0, 6, false, true}},
    {41, {0, 5, false, true}},  {42, {0, 4, false, true}},  {43, {0, 3, false, true}},
    {44, {0, 2, false, true}},  {45, {0, 1, false, true}},  {55, {0, 10, true, true}},
    {56, {0, 10, true, true}},  {57, {0, 10, true, true}},  {58, {0, 10, true, true}},
};

bool validCode(int code)
{
    return code >= 0 && code < AspectSequencer::codeCount;
}

} // namespace

AspectSequencer::AspectSequencer(SequenceTimerService &timers, ShowCode show)
    : m_timers(timers), m_show(std::move(show))
{
}

std::string AspectSequencer::getMnemonic(int code)
{
    return code >= 0 && code < firstUnnamed ? mnemonics[code] : "OFF";
}

std::optional<AspectSequencer::SacInfo> AspectSequencer::sacInfo(int code)
{
    for (const auto &entry : sacTable)
        if (entry.code == code)
            return entry.info;
    return std::nullopt;
}

bool AspectSequencer::moreRestrictive(int a, int b) const
{
    const auto infoA = sacInfo(a);
    const auto infoB = sacInfo(b);
    if (!infoA || !infoB)
        return false;
    if ((infoA->plainScale && infoB->plainScale) || (infoA->rScale && infoB->rScale))
        return infoA->rank > infoB->rank;
    return false;
}

int AspectSequencer::walkChain(int code, int stop, int *steps)
{
    int c = code;
    while (c != stop) {
        const auto info = sacInfo(c);
        if (!info || info->nextSac == 0 || info->nextSac == stop)
            break;
        if (steps)
            ++*steps;
        c = info->nextSac;
    }
    return c;
}

void AspectSequencer::CountdownDelay(int from, int to, int &delay)
{
    delay = 0;
    if (!m_countDownEnabled) {
        m_countDownMode = false;
        m_reEndMode = false;
        return;
    }
    if (moreRestrictive(from, to)) {
        m_countDownMode = false;
    } else {
        int steps = 0;
        walkChain(to, from, &steps);
        delay = steps * m_countDownDelay;
        m_countDownMode = true;
        m_reEndMode = false;
    }
    if (to == codeRE) {
        m_countDownMode = false;
        m_reEndMode = true;
        delay = m_reEndDelay;
    }
}

int AspectSequencer::getNextSac()
{
    if (moreRestrictive(m_shown, m_requested) || !m_actualAspectEnabled)
        return m_requested;
    const int next = walkChain(m_requested, m_shown, nullptr);
    if (m_requested == codeRE) {
        m_shown = codeRE;
        m_requested = codeOff;
    }
    return next;
}

bool AspectSequencer::SetSAC(int code, std::string &message)
{
    const std::string mnemonic = getMnemonic(code);
    if (!m_show(code, mnemonic, message)) {
        message = "aspect mnemonic '" + mnemonic + "' not found.";
        return false;
    }
    m_shown = code;
    return true;
}

bool AspectSequencer::SetAspect(int code, int &delay, std::string &message)
{
    if (!validCode(code)) {
        message = "aspect code " + std::to_string(code) + " is out of range.";
        return false;
    }
    m_requested = code;
    CountdownDelay(m_shown, code, delay);
    if (!m_countDownMode && !m_reEndMode) {
        delay = 0;
        return SetSAC(code, message);
    }
    if (code != m_shown && !SetSAC(getNextSac(), message))
        return false;
    if (m_reEndMode) {
        m_timers.stop(SequenceTimerService::countDownTimer);
        restart(SequenceTimerService::reEndTimer, m_reEndDelay);
    } else {
        m_timers.stop(SequenceTimerService::reEndTimer);
        restart(SequenceTimerService::countDownTimer, m_countDownDelay);
    }
    return true;
}

void AspectSequencer::restart(int id, int seconds)
{
    m_timers.stop(id);
    m_timers.start(id, seconds * msPerSecond);
}

void AspectSequencer::timerExpired(int id)
{
    if (id != SequenceTimerService::countDownTimer && id != SequenceTimerService::reEndTimer)
        return;
    const int next = getNextSac();
    std::string dropped;
    SetSAC(next, dropped);
    m_timers.stop(id);
    if (next != m_requested)
        m_timers.start(id, (id == SequenceTimerService::countDownTimer ? m_countDownDelay : m_reEndDelay) *
                               msPerSecond);
}

void AspectSequencer::SetCountDownDelay(int seconds)
{
    m_countDownDelay = std::clamp(seconds, minCountDownDelay, maxCountDownDelay);
}
