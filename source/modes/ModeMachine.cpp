#include "modes/ModeMachine.h"

#include "comms/link/IpClientDriver.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/link/Rs485Driver.h"
#include "comms/manager/BasicModeManager.h"
#include "core/settings/Configuration.h"
#include "platform/ThreadPriority.h"
#include "platform/Trace.h"

ModeMachine::ModeMachine(const Links &links, std::function<void()> onNewEpoch)
    : m_links(links), m_onNewEpoch(std::move(onNewEpoch)),
      m_basicManager(std::make_unique<BasicModeManager>(nullptr, ltRS485))
{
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
    if (m_manager == m_basicManager.get()) {
        m_basicManager->abort();
        m_basicManager->setDriver(nullptr);
        if (m_basicManager->getState() != 0)
            m_basicManager->onTimerExpired();
    } else if (m_manager) {
        m_manager->abort();
    }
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
    // OFF's replayer belongs to the replay controls, which come with it.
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
