/*
 * Derives every command, panel, action enable, short cut and link text of the main window from one
 * State. update runs fixed steps in order: showCommands sets which of the thirteen commands are
 * visible, the panel is chosen, perModeStep sets captions, command enables and short cuts for the
 * mode, commonStep sets the action enables, and the link text comes last. perModeStep must follow
 * showCommands because an intelligent IP device makes M visible again after the range hid it.
 * Controls is both input and output, so captions a mode leaves alone carry over from the previous
 * call.
 */
#include "modes/ControlMatrix.h"

#include "core/catalogue/SignFamily.h"
#include "modes/ModeTable.h"
#include "script/ScriptViewRules.h"

#include <algorithm>

namespace {

using CM = ControlMatrix;

// Indexed by command position, where position i is letter 'A' + i, so the thirteen entries run
// from A to M. Both initial and OFF mode read them.
constexpr std::array<const char *, CM::commandCount> designCaptions = {"SET",
                                                                       "STATUS REQUEST",
                                                                       "TEST",
                                                                       "REQUEST TEST RESULT",
                                                                       "FLASHER SYNCHRONISATION",
                                                                       "LUMINANCE",
                                                                       "DEVICE MODIFICATION REQUEST",
                                                                       "SET ALL ASPECTS",
                                                                       "TEST ALL ASPECTS && LANTERNS",
                                                                       "GET ALL STATUS && TEST RESULTS",
                                                                       "CLEAR",
                                                                       "CAPTIONL",
                                                                       "CAPTIONM"};

// LCC mode captions. The null last entry makes setCaptions leave M's caption as it was.
constexpr std::array<const char *, CM::commandCount> lccCaptions = {"SET DEVICES",
                                                                    "REQUEST DEVICE STATUS",
                                                                    "TEST DEVICES",
                                                                    "DEVICE DATA",
                                                                    "SIGNALS BROADCAST",
                                                                    "UPDATE TIME",
                                                                    "DEVICE SOFTWARE REQUEST",
                                                                    "STATION STATUS REQUEST",
                                                                    "REQUEST FAULT REPORT",
                                                                    "FAULT REPORT",
                                                                    "SITE DATA",
                                                                    "RESET",
                                                                    nullptr};

// Per device kind in the basic modes: captions of A, H, I and J (nullptr: keep) and the commands
// that are always disabled. H takes its own enable where the kind has all-aspect runs.
struct KindRow {
    // Compared with State::deviceKind. A kind without a row keeps the captions and enables it
    // already had.
    int kind;
    const char *a, *h, *i, *j;
    // Applied after the H enable, so a listed letter stays disabled whatever the state. An empty
    // text disables nothing.
    const char *disabled; // letters
    bool hHasOwnEnable;
    // Lets an intelligent IP device show M as REQ TEST RESULT (ALL); it is set on the MS3, MS4 and
    // EMI94xx rows.
    bool intelligentRule;
};
constexpr std::array<KindRow, 6> kindRows = {{
    {sfEMI, "SET ASPECT", "SET ALL ASPECTS", "TEST ALL ASPECTS && LANTERNS", "GET STATUS && ALL TEST RESULTS",
     "M", true, false},
    {sfEMS, "SET MESSAGE", nullptr, "TEST 2 SEQUENCE", "TEST 1", "HM", false, false},
    {sfMS3, "SET SIGN", "SET ALL ASPECTS", "TEST SEQUENCE", "TEST 1 SEQUENCE", "", true, true},
    {sfMS4, "SET SIGN", "SET ALL ASPECTS", "TEST SEQUENCE", "TEST 1 SEQUENCE", "", true, true},
    {sfVMS, "SET FACE", "SET ALL FACES", nullptr, nullptr, "CDIJM", true, false},
    {sfEMI94xx, "SET ASPECT", "SET ALL ASPECTS", "TEST ALL ASPECTS && LANTERNS",
     "GET STATUS && ALL TEST RESULTS", "M", true, true},
}};

// Command position of a letter: 'A' gives 0, 'L' gives 11 and 'M' gives 12.
constexpr int index(char letter)
{
    return letter - 'A';
}

// A null caption skips that command, which keeps the text it had.
void setCaptions(CM::Controls &c, const std::array<const char *, CM::commandCount> &captions)
{
    for (int i = 0; i < CM::commandCount; ++i)
        if (captions[i])
            c.commands[i].caption = captions[i];
}

// Shows the first shownCount commands and hides the rest. For example, 12 shows A to L and hides
// M, and 0 hides all of them.
void showRange(CM::Controls &c, int shownCount)
{
    for (int i = 0; i < CM::commandCount; ++i)
        c.commands[i].visible = i < shownCount;
}

// Terminal mode and a visible script viewer both count as a script window, which takes away the
// letter short cuts and most configuration actions.
bool isScriptWindow(const CM::State &s)
{
    return s.mode == modeTerminal || s.scriptViewerVisible;
}

} // namespace

// Sets design captions only. Every command starts hidden and disabled, the panel is Off and no
// short cut is set.
CM::Controls ControlMatrix::initial()
{
    Controls c;
    for (int i = 0; i < commandCount; ++i)
        c.commands[i].caption = designCaptions[i];
    return c;
}

// Gives each listed action its letter, or clears it. S, T and P are each given to two actions
// here. The IP configuration, device configuration and connect keys are not touched.
void ControlMatrix::setLetterShortCuts(Controls &c, bool on)
{
    constexpr std::array<std::pair<ShortCut, char>, 11> letters = {{{scSeek, 'S'},
                                                                    {scConf, 'N'},
                                                                    {scReplayRecord, 'R'},
                                                                    {scReplayStop, 'O'},
                                                                    {scReplaySpeed, 'S'},
                                                                    {scReplayStep, 'T'},
                                                                    {scReplayPause, 'U'},
                                                                    {scReplayPlay, 'P'},
                                                                    {scAbort, 'T'},
                                                                    {scAutoStep, 'P'},
                                                                    {scV, 'V'}}};
    for (const auto &[action, letter] : letters)
        c.shortCuts[action] = on ? letter : 0;
}

void ControlMatrix::showCommands(const State &s, Controls &c)
{
    switch (s.mode) {
    case modeTpr:
    case modeIp:
    case modeLcc:
        // TPR, IP and LCC show A to L. M stays hidden unless perModeStep shows it.
        showRange(c, index('L') + 1);
        break;
    case modeDiagnostic:
    case modeTest:
        // Shows as many commands as the package binds, clamped to 0..13. A count of 20 shows all
        // thirteen, and -1 shows none.
        showRange(c, std::clamp(s.packageFunctionCount, 0, commandCount));
        break;
    case modeScript:
    case modeIpScript:
        // Script modes show A to E, the five run controls that perModeStep captions.
        showRange(c, index('E') + 1);
        break;
    default:
        showRange(c, 0);
        break;
    }
}

void ControlMatrix::enableCommands(const State &s, Controls &c, bool enable)
{
    for (int i = 0; i < commandCount; ++i) {
        bool on = enable;
        if (s.mode == modeTpr) {
            // The commands that need to know the sign type wait for a configured device.
            static constexpr std::string_view needType = "ACHIJKM";
            // Example: with enable true and the type unknown, B stays enabled while A is disabled.
            if (needType.find(static_cast<char>('A' + i)) != std::string_view::npos)
                on = on && s.signTypeKnown;
        } else if (s.mode == modeIp) {
            // In IP mode every command also needs a connected station and a known type. In other
            // modes, enable is taken as given.
            on = on && s.ipConnected && s.signTypeKnown;
        }
        c.commands[i].enabled = on;
    }
}

void ControlMatrix::perModeStep(const State &s, Controls &c)
{
    const bool scriptWindow = isScriptWindow(s);
    // The device configuration key of OFF is the C command's letter in every other mode.
    if (s.mode != modeOff)
        c.shortCuts[scDeviceConfig] = 0;
    switch (s.mode) {
    case modeTpr:
    case modeIp: {
        const bool ip = s.mode == modeIp;
        // IP mode leaves a running seek out of the enable. TPR needs both no seek and not busy.
        enableCommands(s, c, ip ? !s.busy : !s.seekRunning && !s.busy);
        c.shortCuts[scConf] = ip ? 0 : 'N';
        c.shortCuts[scIpConfig] = ip ? 'N' : 0;
        c.shortCuts[scDeviceConfig] = 0;
        c.shortCuts[scConnect] = ip ? 'O' : 0;
        if (ip) {
            // Broadcast commands E and F override the IP rule above. Without per-connection
            // broadcasts they need neither a connection nor a known sign type, only a link that is
            // not busy.
            const bool broadcastsWork = !s.ipBroadcastTcp || s.ipConnected;
            for (char letter : {'E', 'F'})
                c.commands[index(letter)].enabled = broadcastsWork && !s.busy;
        }
        c.shortCuts[scReplayStep] = 0;
        c.shortCuts[scAbort] = 'T';
        c.shortCuts[scReplaySpeed] = 0;
        c.shortCuts[scSeek] = ip ? 0 : 'S';
        c.shortCuts[scReplayPlay] = 0;
        c.shortCuts[scAutoStep] = 'P';
        // H's own enable skips the sign-type check that enableCommands applies. It still needs no
        // seek, not busy and, in IP mode, a connection.
        const bool hEnable = !s.seekRunning && !s.busy && (!ip || s.ipConnected);
        for (const auto &row : kindRows) {
            if (row.kind != s.deviceKind)
                continue;
            // A null caption keeps the text already shown, so an EMS device keeps whatever H
            // caption the previous update left.
            for (auto [letter, caption] : {std::pair{'A', row.a}, {'H', row.h}, {'I', row.i}, {'J', row.j}})
                if (caption)
                    c.commands[index(letter)].caption = caption;
            if (row.hHasOwnEnable)
                c.commands[index('H')].enabled = hEnable;
            for (const char *d = row.disabled; *d; ++d)
                c.commands[index(*d)].enabled = false;
            // This runs after showCommands hid M, so setting visible here is what shows M for an
            // intelligent IP device.
            if (row.intelligentRule && ip && s.intelligentIpDevice) {
                auto &m = c.commands[index('M')];
                m.visible = true;
                m.enabled = hEnable;
                m.caption = "REQ TEST RESULT (ALL)";
            }
        }
        break;
    }
    case modeLcc:
        // LCC enables every command regardless of busy or connection state, then swaps in its own
        // captions.
        enableCommands(s, c, true);
        setCaptions(c, lccCaptions);
        break;
    case modeDiagnostic:
    case modeTest:
        c.shortCuts[scReplayStep] = 0;
        c.shortCuts[scAbort] = 'T';
        c.shortCuts[scReplaySpeed] = 0;
        c.shortCuts[scSeek] = 'S';
        c.shortCuts[scReplayPlay] = 0;
        c.shortCuts[scAutoStep] = 'P';
        // Position i is bound when it is below the raw package count. Unbound commands keep their
        // old caption but are disabled.
        for (int i = 0; i < commandCount; ++i) {
            const bool bound = i < s.packageFunctionCount;
            if (bound)
                c.commands[i].caption = s.packageFunctionNames[i];
            c.commands[i].enabled = bound && !s.busy;
        }
        break;
    case modeScript:
    case modeIpScript: {
        // Every command starts disabled. Outside the viewer, only A to E are enabled again from
        // the run state below.
        enableCommands(s, c, false);
        setLetterShortCuts(c, !scriptWindow);
        c.shortCuts[scConf] = s.mode == modeScript ? 'N' : 0;
        c.shortCuts[scIpConfig] = s.mode == modeScript ? 0 : 'N';
        if (s.scriptViewerVisible)
            break; // the viewer's own buttons carry the run controls
        // The same enabled states as the viewer's run buttons.
        scriptview::RunState run;
        run.running = s.scriptRunning;
        run.autoRun = s.autoRunActive;
        run.stepping = s.stepPending;
        run.paused = s.scriptPaused;
        run.loaded = s.scriptReady;
        run.noStep = s.noStep;
        const scriptview::RunControls enabled = scriptview::runControls(run, true);
        // Captions and enables of A to E follow this row order. PAUSE becomes UNPAUSE while the
        // script is paused.
        const std::array<std::pair<const char *, bool>, 5> runRows = {{
            {"AUTO RUN SCRIPT", enabled.run},
            {"SINGLE STEP SCRIPT", enabled.step},
            {s.scriptPaused ? "UNPAUSE SCRIPT" : "PAUSE SCRIPT", enabled.pause},
            {"HALT SCRIPT", enabled.halt},
            {"RESET SCRIPT", enabled.reset},
        }};
        for (int i = 0; i < static_cast<int>(runRows.size()); ++i) {
            c.commands[i].caption = runRows[i].first;
            c.commands[i].enabled = runRows[i].second;
        }
        break;
    }
    case modeOff:
        // The basic captions back for every command but H and M, which keep theirs; L is FAST POLL.
        for (int i = 0; i < commandCount; ++i)
            if (i != index('H') && i != index('M'))
                c.commands[i].caption = i == index('L') ? "FAST POLL" : designCaptions[i];
        // OFF enables no command. The replay keys below are set only when no script window is
        // open.
        enableCommands(s, c, false);
        setLetterShortCuts(c, !scriptWindow);
        if (scriptWindow)
            break;
        // With a replay log open, T, S and P move from abort and auto step to the replay step,
        // speed and play keys. Without a log they move back.
        c.shortCuts[scAbort] = s.replayLogOpen ? 0 : 'T';
        c.shortCuts[scReplayStep] = s.replayLogOpen ? 'T' : 0;
        c.shortCuts[scReplaySpeed] = s.replayLogOpen ? 'S' : 0;
        c.shortCuts[scAutoStep] = s.replayLogOpen ? 0 : 'P';
        c.shortCuts[scReplayPlay] = s.replayLogOpen ? 'P' : 0;
        c.shortCuts[scDeviceConfig] = 'C';
        c.shortCuts[scConf] = 0;
        c.shortCuts[scIpConfig] = 0;
        c.shortCuts[scConnect] = 0;
        break;
    default:
        enableCommands(s, c, false);
        break;
    }
    // The terminal holds the letter keys while it has the focus.
    if (s.terminalFocused)
        setLetterShortCuts(c, false);
}

void ControlMatrix::commonStep(const State &s, Controls &c)
{
    const bool scriptWindow = isScriptWindow(s);
    // free means no replay and no seek. idle adds not busy and no running script.
    const bool free = !s.replaying && !s.seekRunning;
    const bool idle = free && !s.busy && !s.scriptRunning;
    const int m = s.mode;
    const bool scriptFileControls = !s.scriptRunning && !s.replaying && !s.seekRunning &&
                                    (m == modeScript || m == modeIpScript || m == modeOff);
    const bool lccData = !s.busy && !s.seekRunning && m != modeTerminal;
    const bool openLog = m == modeOff && free;
    auto &e = c.enabled;
    // A function key that switches to a mode is disabled while already in that mode, e.g. F3 in
    // diagnostic mode. F2 covers TPR, IP and LCC together.
    e[actF2] = free && m != modeTpr && m != modeIp && m != modeLcc;
    e[actF3] = free && m != modeDiagnostic;
    e[actF4] = free && m != modeTest;
    e[actF5] = free && m != modeMonitor5Byte && m != modeMonitorIp && m != modeMonitorHdlc;
    e[actF6] = free && m != modeScript && m != modeIpScript;
    // F7 ignores replay and seek and is disabled only in OFF and terminal modes.
    e[actF7] = m != modeOff && m != modeTerminal;
    e[actF12] = idle;
    e[actConf] = e[actIpConfig] = e[actDeviceConfig] = idle && !scriptWindow;
    e[actNoConnection] = idle && !scriptWindow && m == modeIp;
    e[actAddressFields] = !s.busy;
    e[actShowTerminal] = free && m == modeOff;
    // Auto step and abort exist only in TPR, IP, diagnostic and test modes, and never with a
    // script window.
    e[actAutoStep] = e[actAbort] =
        (m == modeTpr || m == modeIp || m == modeDiagnostic || m == modeTest) && !scriptWindow;
    e[actReplayControls] = m == modeOff && s.replayLogOpen && !scriptWindow;
    e[actReplayRecord] = !s.replaying && !scriptWindow;
    e[actOpenLccData] = lccData;
    e[actCloseLccData] = lccData && s.cobsLoaded;
    e[actOpenConfiguration] = idle;
    e[actCloseConfiguration] = idle && (s.serialConfigLoaded || s.ipConfigLoaded);
    e[actSaveConfiguration] = idle && s.configChanged;
    e[actSeek] = m == modeTpr && !s.replaying && !s.busy && !scriptWindow;
    e[actOpenScript] = scriptFileControls;
    e[actCloseScript] = scriptFileControls && s.scriptOpen;
    e[actOpenLog] = openLog;
    e[actCloseLog] = openLog && s.replayLogOpen;
    e[actResets] = idle;
    // Without a device in the list there is nothing to connect.
    e[actConnect] = m == modeIp && s.ipDeviceListed && !s.ipConnected;
}

void ControlMatrix::update(const State &s, Controls &c)
{
    showCommands(s, c);
    // Modes outside 0..modeTerminal get no panel. An HDLC link is checked before OFF, so it shows
    // the transponder panel even in OFF mode.
    if (s.mode < 0 || s.mode > modeTerminal)
        c.panel = Panel::None;
    else if (s.hdlcLink)
        c.panel = Panel::Transponder;
    else if (s.mode == modeOff)
        c.panel = Panel::Off;
    else if (s.ipLink)
        c.panel = Panel::Ip;
    else
        c.panel = Panel::Sign;
    perModeStep(s, c);
    commonStep(s, c);

    switch (s.mode) {
    case modeIp:
    case modeMonitorIp:
    case modeIpScript:
        c.linkText = "IP";
        break;
    case modeLcc:
    case modeMonitorHdlc:
        c.linkText = "HDLC";
        break;
    case modeOff:
        c.linkText = "OFF";
        break;
    default:
        // Serial modes name their link from commsMode: 3 gives Modem, 1 gives RS485, and any other
        // value, such as 2, gives RS232.
        c.linkText = s.commsMode == 3 ? "Modem" : s.commsMode == 1 ? "RS485" : "RS232";
        break;
    }
}
