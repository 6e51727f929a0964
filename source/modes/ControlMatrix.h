#pragma once
#include <array>
#include <string>

// What the main window shows and allows, derived from its state alone: the thirteen commands
// (captions, shown, enabled), the one device panel, the enables of the mode, file, replay and reset
// actions, the letter short cuts and the link text of the status bar. The window applies the answer
// to its widgets; nothing here knows Qt.
class ControlMatrix {
public:
    static constexpr int commandCount = 13;

    enum class Panel { None, Sign, Transponder, Off, Ip };

    enum Action {
        actF2,
        actF3,
        actF4,
        actF5,
        actF6,
        actF7,
        actF12,
        actConf,
        actIpConfig,
        actDeviceConfig,
        actNoConnection,
        actAddressFields,
        actShowTerminal,
        actAutoStep,
        actAbort,
        actReplayControls,
        actReplayRecord,
        actOpenLccData,
        actCloseLccData,
        actOpenConfiguration,
        actCloseConfiguration,
        actSaveConfiguration,
        actSeek,
        actOpenScript,
        actCloseScript,
        actOpenLog,
        actCloseLog,
        actResets,
        actConnect,
        actionCount
    };
    // Actions that take a bare-letter short cut in some state.
    enum ShortCut {
        scSeek,
        scConf,
        scIpConfig,
        scDeviceConfig,
        scConnect,
        scReplayRecord,
        scReplayStop,
        scReplaySpeed,
        scReplayStep,
        scReplayPause,
        scReplayPlay,
        scAbort,
        scAutoStep,
        scV,
        shortCutCount
    };

    struct State {
        int mode = 11;
        bool busy = false;
        bool replaying = false;
        bool replayLogOpen = false;
        bool seekRunning = false;
        bool hdlcLink = false;
        bool ipLink = false;
        bool scriptViewerVisible = false;
        bool scriptOpen = false;
        bool scriptReady = false;
        bool scriptRunning = false;
        bool autoRunActive = false;
        bool stepPending = false;
        bool noStep = false;
        bool scriptPaused = false;
        bool cobsLoaded = false;
        bool serialConfigLoaded = false;
        bool ipConfigLoaded = false;
        bool configChanged = false;
        bool terminalFocused = false; // the terminal window took the letter keys
        int deviceKind = 8;
        bool signTypeKnown = false;  // the device on display has a known sign type
        bool ipConnected = false;    // the IP station on display is connected (Connect disabled)
        bool ipDeviceListed = false; // the IP device list has an entry
        bool ipBroadcastTcp = false; // broadcasts go per connection, so they need one
        bool intelligentIpDevice = false;
        int packageFunctionCount = 0;
        std::array<std::string, commandCount> packageFunctionNames{};
        int commsMode = 1; // serial CommsMode setting: 1 RS485, 3 modem, else RS232
    };

    struct Command {
        std::string caption;
        bool visible = false;
        bool enabled = false;
    };

    struct Controls {
        std::array<Command, commandCount> commands;
        Panel panel = Panel::Off;
        std::array<bool, actionCount> enabled{};
        std::array<char, shortCutCount> shortCuts{};
        std::string linkText;
    };

    // The captions the window starts with (its design).
    static Controls initial();
    // Brings controls in line with the state. Captions that a mode does not set keep their
    // previous text, as they always have, so the answer depends on what the window showed before.
    static void update(const State &state, Controls &controls);

private:
    static void showCommands(const State &state, Controls &controls);
    static void enableCommands(const State &state, Controls &controls, bool enable);
    static void perModeStep(const State &state, Controls &controls);
    static void commonStep(const State &state, Controls &controls);
    static void setLetterShortCuts(Controls &controls, bool on);
};
