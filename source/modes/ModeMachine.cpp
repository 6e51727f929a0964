#include "modes/ModeMachine.h"

#include "comms/link/IpClientDriver.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/link/Replayer.h"
#include "comms/link/Rs485Driver.h"
#include "comms/manager/BasicModeManager.h"
#include "comms/manager/IpModeManager.h"
#include "core/settings/Configuration.h"
#include "platform/ThreadPriority.h"
#include "platform/Trace.h"

ModeMachine::ModeMachine(const Links &links, std::function<void()> onNewEpoch)
    : m_links(links), m_onNewEpoch(std::move(onNewEpoch)),
      m_basicManager(std::make_unique<BasicModeManager>(nullptr, ltRS485)),
      m_ipManager(std::make_unique<IpModeManager>(nullptr))
{
    startReplayer();
}

ModeMachine::~ModeMachine()
{
    shutdown();
}

void ModeMachine::abortRun()
{
    if (!m_manager)
        return;
    m_manager->abort();
}

void ModeMachine::stopDrivers()
{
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
    if (m_links.ipBroadcaster && m_broadcasterRunning) {
        m_links.ipBroadcaster->stop(stopTimeoutMs);
        m_broadcasterRunning = false;
    }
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

void ModeMachine::bindSerialDriver()
{
    m_driver = std::make_unique<Rs485Driver>(m_links.receiver, m_links.mainEvent, m_links.mainWindow);
    m_manager = m_basicManager.get();
    m_driver->setListener(m_manager);
    m_basicManager->setDriver(m_driver.get());
    m_basicManager->attachToDriver();
    m_driver->start(Configuration::getInstance()->getCommsThreadPriority());
}

bool ModeMachine::enter(int mode, std::string &error)
{
    const ModeInfo *info = ModeTable::find(mode);
    if (!info || !info->built || mode == modeOff) {
        error = notBuiltText;
        return false;
    }
    if (m_mode != modeOff)
        leave();
    // The OFF mode's replayer goes first.
    stopDrivers();
    if (m_onNewEpoch)
        m_onNewEpoch();
    if (info->raisesTiming)
        raiseTiming();
    switch (info->driver) {
    case ModeDriver::Rs485:
    case ModeDriver::Rs485Monitor:
        bindSerialDriver();
        break;
    case ModeDriver::IpStations:
        m_manager = m_ipManager.get();
        if (m_links.ipBroadcaster) {
            m_broadcasterRunning =
                m_links.ipBroadcaster->start(Configuration::getInstance()->getCommsThreadPriority());
        }
        if (m_links.ipStations) {
            m_links.ipStations->startAll();
            m_links.ipStations->connectAll();
        }
        break;
    default:
        error = notBuiltText;
        startReplayer();
        return false;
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
