#pragma once
#include "modes/ModeTable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BasicModeManager;
class IpModeManager;
class CommsDriver;
class HDLCDriver;
class Processor;
class SDLCLogger;
class SccDevice;
class ScriptManager;
class SlaveLookup;
class SnoopDriver;
class TPRProcessor;
class CommsManager;
class FrameReceiver;
class IpClientDriver;
class IpSlaveLookup;
class NotificationSink;
class SettingsEvent;
namespace platform {
class SerialLine;
}

// The drivers and managers of the running mode. Every change goes through OFF: leaving a mode
// first ends what its manager runs, unbinds the manager from the driver, and only then stops the
// driver (cooperatively, bounded) and deletes it; a new epoch begins, so notifications that the
// old mode left queued are told apart from the new mode's. Runs on the GUI thread.
class ModeMachine {
public:
    static constexpr uint32_t stopTimeoutMs = 5000;
    static constexpr const char *notBuiltText = "This link is not available in this build of Quarnel.";
    static constexpr const char *noAdapterText = "Compatible synchronous adapter NOT detected!";
    // Transponders LCC mode polls at most.
    static constexpr int maxTransponders = 50;

    struct Links {
        FrameReceiver *receiver = nullptr;      // every frame of the serial drivers
        SettingsEvent *mainEvent = nullptr;     // handed to every driver
        NotificationSink *mainWindow = nullptr; // handed to every driver
        IpSlaveLookup *ipStations = nullptr;    // the stations of the IP configuration
        IpClientDriver *ipBroadcaster = nullptr;
        // The transponder link (LCC mode and the HDLC monitor); null without one.
        SccDevice *scc = nullptr;
        SDLCLogger *sdlcLogger = nullptr;
        SlaveLookup *sdlcStations = nullptr;
        // The script interpreter (script-driven modes); null without one. It outlives the machine.
        Processor *processor = nullptr;
        // The device below each serial driver's port; the operating system's serial ports when
        // empty.
        std::function<std::unique_ptr<platform::SerialLine>()> serialLine;
    };

    ModeMachine(const Links &links, std::function<void()> onNewEpoch);
    ~ModeMachine();
    ModeMachine(const ModeMachine &) = delete;
    ModeMachine &operator=(const ModeMachine &) = delete;

    int mode() const { return m_mode; }
    int previousMode() const { return m_previousMode; }
    bool hdlcLink() const { return m_hdlcLink; }
    bool ipLink() const { return m_ipLink; }
    // A serial log opened for replay in OFF: the OFF mode no longer follows the link used last.
    void clearLinks()
    {
        m_hdlcLink = false;
        m_ipLink = false;
    }
    CommsDriver *driver() const { return m_driver.get(); }
    CommsManager *manager() const { return m_manager; }
    BasicModeManager &basicManager() const { return *m_basicManager; }
    IpModeManager &ipManager() const { return *m_ipManager; }
    // Null when the machine was given no interpreter.
    ScriptManager *scriptManager() const { return m_scriptManager.get(); }
    HDLCDriver *hdlcDriver() const { return m_hdlcDriver.get(); }
    SnoopDriver *snoopDriver() const { return m_snoopDriver.get(); }
    TPRProcessor *tprProcessor() const { return m_tprProcessor.get(); }
    // The transponder link's adapter and stations (null without one).
    SccDevice *adapter() const { return m_links.scc; }
    SlaveLookup *sdlcStations() const { return m_links.sdlcStations; }
    bool pollActive() const { return m_pollActive; }

    // The station IP script mode sends through, chosen before the mode is entered (null: the
    // broadcaster); it belongs to the IP station list.
    void setScriptStation(CommsDriver *station) { m_scriptStation = station; }
    CommsDriver *scriptStation() const { return m_scriptStation; }
    // LCC mode: the stations of the chosen transponders of that LCC are enabled (at most
    // maxTransponders); the polling driver takes its settings and the LCC number at the next start.
    void chooseStations(int lccNumber, const std::vector<int32_t> &transponders);
    // LCC mode, the polling start: after a choice of stations the driver reads its settings again
    // and takes that LCC number; then every station is reset, the adapter configured and the
    // driver started. False when there is no driver to start.
    bool startPolling(int lccNumber);
    // LCC mode: stops the polling driver (bounded by the time-out); the mode stays.
    void stopPolling(uint32_t timeoutMs);

    // In IP mode the IP manager works through the station of the device on display (null: none).
    void bindIpStation(CommsDriver *station);
    // A station about to go: when the IP manager works through it, its run ends and the manager
    // lets go of it first.
    void releaseIpStation(CommsDriver *station);

    // Into OFF from any mode (also from OFF: the OFF mode's replayer is renewed).
    void leave();
    // From OFF into a mode. False with the reason when the mode cannot run here; the mode is then
    // still OFF.
    bool enter(int mode, std::string &error);
    // Ends the run of the current manager, if any; safe in every mode.
    void abortRun();
    // Stops everything for good (the program ends).
    void shutdown();

private:
    void stopDrivers();
    void startReplayer();
    void bindSerialDriver(CommsManager *manager);
    void bindScriptDriver(CommsDriver *driver);
    bool openAdapter(std::string &error);
    void stopScriptRun();
    static void raiseTiming();

    Links m_links;
    std::function<void()> m_onNewEpoch;
    std::unique_ptr<BasicModeManager> m_basicManager;
    std::unique_ptr<IpModeManager> m_ipManager;
    std::unique_ptr<ScriptManager> m_scriptManager;
    std::unique_ptr<TPRProcessor> m_tprProcessor;
    std::unique_ptr<HDLCDriver> m_hdlcDriver;
    std::unique_ptr<SnoopDriver> m_snoopDriver;
    CommsDriver *m_scriptStation = nullptr;
    bool m_scriptDriverIsStation = false;
    bool m_pollActive = false;
    // New stations were chosen: the polling driver reads its settings at its next start.
    bool m_hdlcConfigPending = false;
    CommsDriver *m_ipStation = nullptr; // the station the IP manager is bound to (not owned)
    std::unique_ptr<CommsDriver> m_driver;
    CommsManager *m_manager = nullptr;
    int m_mode = modeOff;
    int m_previousMode = 0;
    bool m_hdlcLink = false;
    bool m_ipLink = false;
};
