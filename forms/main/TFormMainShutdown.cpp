#include "forms/main/TFormMain.h"

#include "comms/hdlc/SDLCLogger.h"
#include "comms/hdlc/SccDevice.h"
#include "comms/hdlc/SecondaryStation.h"
#include "comms/hdlc/SlaveLookup.h"
#include "comms/link/IPPacketLogger.h"
#include "comms/link/IpClientDriver.h"
#include "comms/link/IpProcessor.h"
#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/link/SettingsEvent.h"
#include "configuration/COBS.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/events/EventListManager.h"
#include "core/log/Logger.h"
#include "core/settings/Configuration.h"
#include "forms/common/MessageBox.h"
#include "modes/ModeMachine.h"
#include "script/Processor.h"
#include "session/TrafficReceiver.h"
#include "statistics/CommsStatistics.h"

#include <QCloseEvent>
#include <QKeyEvent>

bool TFormMain::FormCloseQuery()
{
    // A site load, or a script being read in, hands the window its messages as it goes; the window
    // stays until it has ended.
    if (m_cobsLoading || m_readingScript)
        return false;
    // The link comes to rest first, whatever the answer.
    if (mode() != modeOff)
        LeaveMode();
    // A configuration changed since its last save is offered for saving first; nobody is asked
    // when nobody may be there.
    const bool close = m_services.boxes->isUnattended() || ConfirmExit();
    if (!close)
        UpdateControls();
    else
        reportUnwrittenLogs();
    return close;
}

void TFormMain::reportUnwrittenLogs()
{
    RotatingLogFile::Unwritten lost;
    if (m_logger)
        lost.add(m_logger->finish());
    if (m_ipPacketLogger)
        lost.add(m_ipPacketLogger->finish());
    if (m_sdlcLogger)
        lost.add(m_sdlcLogger->finish());
    if (m_processor)
        lost.add(m_processor->finishLog());
    const long long count = lost.count();
    if (count == 0)
        return;
    // Each file with its own count and reason: the folders, and so the reasons, may differ.
    std::string text = count == 1 ? "1 log entry could not be written and is lost."
                                  : std::to_string(count) + " log entries could not be written and are lost.";
    text += "\r\n";
    for (const RotatingLogFile::Unwritten::File &file : lost.files)
        text += "\r\n" + file.name + ": " + std::to_string(file.count) +
                (file.count == 1 ? " entry" : " entries") + " (" + file.error + ")";
    showBox(text, static_cast<int>(MessageBox::Icon::Error));
}

void TFormMain::endUnattended()
{
    m_services.boxes->setUnattended();
    if (!m_destroyed)
        FormCloseQuery();
}

void TFormMain::Exit1Click()
{
    QMainWindow::close();
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (m_destroyed || FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TFormMain::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        QMainWindow::close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Every thread stops before anything it uses goes: the mode's drivers, the stations, the
// broadcaster; only then the processors, loggers and singletons.
void TFormMain::FormDestroy()
{
    if (m_destroyed)
        return;
    m_closing = true;
    m_destroyed = true;
    TimerTxLed.stop();
    TimerRxLed.stop();
    if (m_modes)
        m_modes->shutdown();
    if (m_ipStations) {
        m_ipStations->stopAll();
        m_ipStations->disconnectAll();
        m_ipStations->clear();
    }
    if (m_ipBroadcaster)
        m_ipBroadcaster->stop(stopTimeoutMs);
    m_ownedStations.clear();
    // The machine halts a script run and waits for the interpreter's thread before its manager goes.
    m_modes.reset();
    if (m_processor)
        m_processor->stop(stopTimeoutMs);
    SecondaryStation::setSccDevice(nullptr);
    m_sdlcStations.reset();
    m_sccDevice.reset();
    // Nothing logs any more: what still waits for its file, the script log's included, gets its
    // last try.
    reportUnwrittenLogs();
    m_processor.reset();
    m_sdlcLogger.reset();
    m_ipBroadcaster.reset();
    m_ipProcessor.reset();
    m_ipPacketLogger.reset();
    m_receiver.reset();
    m_logger.reset();

    ConfigurationManager::destroyInstance();
    Configuration::destroyInstance();
    COBS::destroyInstance();
    CommsStatistics::destroyInstance();
    EventListManager::destroyInstance();
}
