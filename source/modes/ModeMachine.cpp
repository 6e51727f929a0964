#include "modes/ModeMachine.h"

#include "comms/hdlc/HDLCDriver.h"
#include "comms/hdlc/SccDevice.h"
#include "comms/hdlc/SlaveLookup.h"
#include "comms/hdlc/SnoopDriver.h"
#include "comms/hdlc/TPRProcessor.h"
#include "comms/link/IpClientDriver.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/link/Replayer.h"
#include "comms/link/Rs485Driver.h"
#include "comms/manager/BasicModeManager.h"
#include "comms/manager/IpModeManager.h"
#include "core/settings/Configuration.h"
#include "platform/SerialLine.h"
#include "platform/ThreadPriority.h"
#include "platform/Trace.h"
#include "script/Processor.h"
#include "script/ScriptManager.h"

#include <algorithm>
#include <utility>

ModeMachine::ModeMachine(const Links &links, std::function<void()> onNewEpoch)
    : m_links(links), m_onNewEpoch(std::move(onNewEpoch)),
      m_basicManager(std::make_unique<BasicModeManager>(nullptr, ltRS485)),
      m_ipManager(std::make_unique<IpModeManager>(nullptr))
{
    if (m_links.processor) {
        m_scriptManager = std::make_unique<ScriptManager>(nullptr, m_links.processor);
        m_links.processor->setScriptManager(m_scriptManager.get());
    }
    startReplayer();
}

ModeMachine::~ModeMachine()
{
    shutdown();
    if (m_links.processor)
        m_links.processor->setScriptManager(nullptr);
}

void ModeMachine::abortRun()
{
    if (!m_manager)
        return;
    m_manager->abort();
}

// A script run ends before anything it sends through goes: the interpreter thread is halted and
// waited for while its manager and driver still stand.
void ModeMachine::stopScriptRun()
{
    Processor *processor = m_links.processor;
    if (!processor || !processor->isRunning())
        return;
    processor->halt();
    if (!processor->stop(stopTimeoutMs))
        platform::trace(
            "mode: the script thread did not stop in time; waiting for it before its driver goes");
}

void ModeMachine::stopDrivers()
{
    stopScriptRun();
    // The driver stops calling the manager first; then the run ends and the manager lets go of
    // the driver, so nothing of the old mode can reach a deleted driver through it. An abort that
    // waits for the old driver's outstanding exchange ends at once: nothing will answer it now.
    if (m_driver)
        m_driver->setListener(nullptr);
    if (m_ipStation)
        m_ipStation->setListener(nullptr);
    BasicModeManager *sequencing = m_manager == m_basicManager.get() ? m_basicManager.get()
                                   : m_manager == m_ipManager.get()  ? m_ipManager.get()
                                                                     : nullptr;
    if (sequencing) {
        sequencing->abort();
        sequencing->setDriver(nullptr);
        if (sequencing->BasicModeManager::getState() != 0)
            sequencing->onTimerExpired();
    } else if (m_manager) {
        m_manager->abort();
    }
    m_ipStation = nullptr;
    m_manager = nullptr;
    if (m_scriptManager)
        m_scriptManager->setDriver(nullptr);
    if (m_scriptDriverIsStation && m_scriptStation)
        m_scriptStation->setListener(nullptr);
    m_scriptDriverIsStation = false;
    m_scriptStation = nullptr;
    if (m_driver) {
        if (!m_driver->stop(stopTimeoutMs))
            platform::trace("mode: a driver did not stop in time; waiting for it before it goes");
        m_driver.reset();
    }
    if (m_links.ipStations) {
        // A running station only takes a disconnect on its next pass, which a stop may cut short;
        // once stopped, the disconnect closes its connections at once.
        m_links.ipStations->stopAll();
        m_links.ipStations->disconnectAll();
    }
    // Whoever started it: the end of an IP script run starts it again for the next run.
    if (m_links.ipBroadcaster) {
        m_links.ipBroadcaster->setListener(nullptr);
        m_links.ipBroadcaster->stop(stopTimeoutMs);
    }
    // The transponder link: the drivers stop before the stations are let go; the frame processor
    // stays until new stations replace the ones bound to it.
    for (Active *hdlc :
         {static_cast<Active *>(m_hdlcDriver.get()), static_cast<Active *>(m_snoopDriver.get())}) {
        if (hdlc && !hdlc->stop(stopTimeoutMs))
            platform::trace("mode: an HDLC driver did not stop in time; waiting for it before it goes");
    }
    m_hdlcDriver.reset();
    m_snoopDriver.reset();
    m_pollActive = false;
    m_hdlcConfigPending = false;
    if (m_links.sdlcStations)
        m_links.sdlcStations->disableAll();
    if (m_links.scc)
        m_links.scc->close();
}

void ModeMachine::leave()
{
    stopDrivers();
    m_previousMode = m_mode;
    if (m_mode != modeOff) {
        m_hdlcLink = ModeTable::hdlcLinkAfterLeaving(m_mode);
        m_ipLink = ModeTable::ipLinkAfterLeaving(m_mode);
    }
    m_mode = modeOff;
    Configuration::getInstance()->setMode(modeOff);
    if (m_links.processor)
        m_links.processor->setMode(modeOff);
    if (m_onNewEpoch)
        m_onNewEpoch();
    startReplayer();
}

// OFF plays record files; its replayer calls no manager.
void ModeMachine::startReplayer()
{
    m_driver = std::make_unique<Replayer>(m_links.receiver, m_links.mainWindow);
    m_driver->start(0);
}

void ModeMachine::bindIpStation(CommsDriver *station)
{
    if (m_mode != modeIp)
        return;
    if (m_ipStation && m_ipStation != station)
        m_ipStation->setListener(nullptr);
    m_ipStation = station;
    m_ipManager->setDriver(station);
    if (station) {
        station->setListener(m_ipManager.get());
        m_ipManager->attachToDriver();
    }
}

void ModeMachine::releaseIpStation(CommsDriver *station)
{
    if (!station || station != m_ipStation)
        return;
    station->setListener(nullptr);
    m_ipManager->abort();
    m_ipManager->setDriver(nullptr);
    m_ipStation = nullptr;
}

void ModeMachine::raiseTiming()
{
    // Best effort: without the right to raise it the GUI runs at normal priority.
    platform::setCurrentThreadPriority(Configuration::getInstance()->getAppThreadPriority());
}

void ModeMachine::bindSerialDriver(CommsManager *manager)
{
    m_driver = std::make_unique<Rs485Driver>(m_links.receiver, m_links.mainEvent, m_links.mainWindow,
                                             m_links.serialLine ? m_links.serialLine() : nullptr);
    m_manager = manager;
    m_driver->setListener(m_manager);
    if (manager == m_basicManager.get()) {
        m_basicManager->setDriver(m_driver.get());
        m_basicManager->attachToDriver();
    } else {
        m_scriptManager->setDriver(m_driver.get());
        m_scriptManager->attachToDriver();
    }
    m_driver->start(Configuration::getInstance()->getCommsThreadPriority());
}

// The script's manager sends through this driver (a station or the broadcaster, which belong to
// the window) and hears its callbacks.
void ModeMachine::bindScriptDriver(CommsDriver *driver)
{
    m_manager = m_scriptManager.get();
    driver->setListener(m_scriptManager.get());
    m_scriptManager->setDriver(driver);
    m_scriptManager->attachToDriver();
}

bool ModeMachine::openAdapter(std::string &error)
{
    if (m_links.scc->open())
        return true;
    error = noAdapterText;
    return false;
}

void ModeMachine::chooseStations(int lccNumber, const std::vector<int32_t> &transponders)
{
    if (m_mode != modeLcc || !m_tprProcessor)
        return;
    if (m_hdlcDriver && m_hdlcDriver->isRunning())
        m_hdlcDriver->stop(stopTimeoutMs);
    m_pollActive = false;
    const int count = std::min(static_cast<int>(transponders.size()), maxTransponders);
    m_tprProcessor->setLccNumber(lccNumber);
    m_links.sdlcStations->disableAll();
    m_links.sdlcStations->enableList(transponders.data(), count);
    m_hdlcConfigPending = true;
}

bool ModeMachine::startPolling(int lccNumber)
{
    const bool configPending = std::exchange(m_hdlcConfigPending, false);
    if (m_mode != modeLcc || !m_hdlcDriver)
        return false;
    if (m_hdlcDriver->isRunning())
        m_hdlcDriver->stop(stopTimeoutMs);
    if (configPending) {
        m_hdlcDriver->applySettings();
        m_hdlcDriver->setLccNumber(static_cast<uint8_t>(lccNumber));
    }
    // Every station connects anew, and the line is as the adapter was set up, before the first poll.
    m_links.sdlcStations->resetAll();
    m_links.scc->configure();
    m_pollActive = m_hdlcDriver->start(0);
    return m_pollActive;
}

void ModeMachine::stopPolling(uint32_t timeoutMs)
{
    if (m_hdlcDriver && m_hdlcDriver->isRunning())
        m_hdlcDriver->stop(timeoutMs);
    m_pollActive = false;
}

bool ModeMachine::enter(int mode, std::string &error)
{
    const ModeInfo *info = ModeTable::find(mode);
    if (!info || !info->built || mode == modeOff) {
        error = notBuiltText;
        return false;
    }
    const bool script = info->manager == ModeManager::Script;
    const bool hdlc = info->driver == ModeDriver::HdlcPolling || info->driver == ModeDriver::HdlcSnoop;
    // A link this machine was given nothing for is refused before the running mode is touched.
    if ((script && !m_scriptManager) ||
        (hdlc && !(m_links.scc && m_links.sdlcLogger && m_links.sdlcStations && m_links.receiver))) {
        error = script ? notBuiltText : noAdapterText;
        return false;
    }
    if (m_mode != modeOff)
        leave();
    CommsDriver *scriptStation = m_scriptStation;
    // The OFF mode's replayer goes first.
    stopDrivers();
    if (m_onNewEpoch)
        m_onNewEpoch();
    if (info->raisesTiming)
        raiseTiming();
    const int priority = Configuration::getInstance()->getCommsThreadPriority();
    switch (info->driver) {
    case ModeDriver::Rs485:
    case ModeDriver::Rs485Monitor:
        bindSerialDriver(script ? static_cast<CommsManager *>(m_scriptManager.get()) : m_basicManager.get());
        break;
    case ModeDriver::IpStations:
        m_manager = m_ipManager.get();
        if (m_links.ipBroadcaster)
            m_links.ipBroadcaster->start(priority);
        if (m_links.ipStations) {
            m_links.ipStations->startAll();
            m_links.ipStations->connectAll();
        }
        break;
    case ModeDriver::IpScriptStation: {
        // Through the station of the device on display, or through the broadcaster without one.
        CommsDriver *station = scriptStation;
        if (station || m_links.ipBroadcaster)
            bindScriptDriver(station ? station : m_links.ipBroadcaster);
        if (station) {
            m_scriptDriverIsStation = true;
            m_scriptStation = station;
            if (!station->isRunning())
                station->start(priority);
        }
        if (m_links.ipBroadcaster)
            m_links.ipBroadcaster->start(priority);
        break;
    }
    case ModeDriver::HdlcPolling:
    case ModeDriver::HdlcSnoop:
        if (!openAdapter(error)) {
            startReplayer();
            return false;
        }
        if (info->driver == ModeDriver::HdlcSnoop) {
            m_snoopDriver =
                std::make_unique<SnoopDriver>(*m_links.receiver, *m_links.sdlcLogger, *m_links.scc);
            m_snoopDriver->start(0);
        } else {
            // New stations are bound to a new frame processor before the old one goes.
            auto processor = std::make_unique<TPRProcessor>(*m_links.receiver, *m_links.sdlcLogger);
            m_links.sdlcStations->createStations(processor.get());
            m_tprProcessor = std::move(processor);
            m_hdlcDriver = std::make_unique<HDLCDriver>(*m_links.receiver, *m_links.sdlcStations);
        }
        break;
    default:
        error = notBuiltText;
        startReplayer();
        return false;
    }
    if (script) {
        m_links.processor->setMode(mode);
        m_links.processor->reset();
    }
    m_mode = mode;
    m_hdlcLink = info->hdlcLink;
    m_ipLink = info->ipLink;
    Configuration::getInstance()->setMode(mode);
    return true;
}

void ModeMachine::shutdown()
{
    stopDrivers();
    m_mode = modeOff;
}
