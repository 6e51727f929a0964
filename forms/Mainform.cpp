/*
 * The main window's start-up and shared state. The constructor reads the settings and makes the
 * logger, the traffic receiver, the IP packet logger, the IP station lookup and the widgets.
 * FormCreate then runs the splash sequence: it makes the comms objects and the mode machine, loads
 * the CSV catalogue and checks for the font file. The first showEvent calls FormShow, which starts
 * recording and applies the device address. Until FormCreate has made the mode machine, the mode
 * queries report OFF and no link. The Services value passed in supplies the sleep, message boxes,
 * output sink, link chooser and epoch source.
 */
#include "forms/Mainform.h"

#include "comms/codec/Nmcs2FrameDescriber.h"
#include "comms/link/IPPacketLogger.h"
#include "comms/link/IpClientDriver.h"
#include "comms/link/IpProcessor.h"
#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/link/SettingsEvent.h"
#include "core/base/Version.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/log/Logger.h"
#include "core/settings/Configuration.h"
#include "core/settings/Validation.h"
#include "forms/MessageBox.h"
#include "forms/Splashdlg.h"
#include "forms/Warnform.h"
#include "modes/ModeMachine.h"
#include "platform/ProgramFolder.h"
#include "session/TrafficReceiver.h"
#include "widgets/Lamp.h"
#include "widgets/Meter.h"

#include <QApplication>
#include <QLabel>

#include <filesystem>

namespace {
constexpr int meterFull = 100;
constexpr int meterStepPauseMs = 10;
} // namespace

TFormMain::TFormMain(const Services &services, QWidget *parent)
    : QMainWindow(parent), m_services(services), m_controls(ControlMatrix::initial())
{
    // A missing sleep becomes a no-op, so advanceMeter and FormCreate can call it unconditionally;
    // the splash then runs without pauses.
    if (!m_services.sleepMs)
        m_services.sleepMs = [](int) {};
    // The settings are read first: the drivers and the controls go by them.
    Configuration::getInstance();
    m_driverEvent = std::make_unique<SettingsEvent>();
    m_logger =
        std::make_unique<Logger>(nullptr, m_services.sink, std::make_shared<const Nmcs2FrameDescriber>());
    // The receiver keeps the logger's pointer, so the logger is made first and must outlive it;
    // CreateCommsObjects later hands both the receiver and the packet logger to the IP processor.
    m_receiver = std::make_unique<TrafficReceiver>(m_logger.get());
    m_ipPacketLogger = std::make_unique<IPPacketLogger>(m_services.sink);
    m_ipStations = std::make_unique<IpSlaveLookup>();

    setWindowTitle(QStringLiteral("Quarnel"));
    buildActions();
    auto *central = new QWidget(this);
    setCentralWidget(central);
    buildCommandArea(central);
    buildPanels(central);
    buildStatusBar();

    SplashDialog = new TSplashDialog(this);
    FormWarning = new TFormWarning(this);
    CreateStatusForm();

    // Both lamp timers are single-shot with the same hold time, and each timeout only turns its
    // lamp off.
    for (QTimer *t : {&TimerTxLed, &TimerRxLed}) {
        t->setSingleShot(true);
        t->setInterval(lampHoldMs);
    }
    connect(&TimerTxLed, &QTimer::timeout, this, [this] { m_txLamp->setLit(false); });
    connect(&TimerRxLed, &QTimer::timeout, this, [this] { m_rxLamp->setLit(false); });

    // This runs before FormCreate has made the mode machine, so the controls are set for mode OFF.
    UpdateControls();
}

TFormMain::~TFormMain()
{
    FormDestroy();
}

int TFormMain::mode() const
{
    // m_modes is null until CreateCommsObjects, so before that the window reports OFF and no link.
    return m_modes ? m_modes->mode() : modeOff;
}

bool TFormMain::hdlcLink() const
{
    return m_modes && m_modes->hdlcLink();
}

bool TFormMain::ipLink() const
{
    return m_modes && m_modes->ipLink();
}

void TFormMain::showBox(const std::string &text, int icon)
{
    // With no box service the message is dropped and nothing else happens; the int icon is cast
    // back to the MessageBox enum.
    if (m_services.boxes)
        m_services.boxes->show(text, static_cast<MessageBox::Icon>(icon));
}

void TFormMain::setSplashStatus(const char *text)
{
    SplashDialog->LabelStatus->setText(QString::fromLatin1(text));
    SplashDialog->repaint();
}

// Steps the splash meter by step until it reaches or passes target, repainting and pausing 10 ms
// each time. Step must be positive or the loop never ends. For example, from 20 to 45 by 2 the
// meter stops at 46, not 45.
void TFormMain::advanceMeter(int target, int step)
{
    Meter *meter = SplashDialog->OvcMeterPercent;
    while (meter->position() < target) {
        meter->setPosition(meter->position() + step);
        SplashDialog->repaint();
        m_services.sleepMs(meterStepPauseMs);
    }
}

// The order matters: comms objects first, then the catalogue, then the font check. The meter runs
// 0→20, 20→46, 46→76 by 3, then 76→100 by 2.
void TFormMain::FormCreate()
{
    SplashDialog->VersionLabel->setText(
        QString::fromLatin1("VERSION %1  (ISSUE: %2)")
            .arg(QString::fromLatin1(getVersionText().c_str()), QString::fromLatin1(getIssueText().c_str())));
    SplashDialog->show();
    SplashDialog->OvcMeterPercent->setPosition(0);
    SplashDialog->repaint();

    setSplashStatus("Creating Dynamic Objects...");
    CreateCommsObjects();
    advanceMeter(20, 2);

    setSplashStatus("Loading CSV Configuration...");
    ButtonLoadCsvClick();
    advanceMeter(45, 2);

    // The sign pictures' lookups (aspects, pictograms, character map, glyph font) load here once
    // the pictures exist; the character map's absence is reported now, as the pictures need it.
    setSplashStatus("Loading BS4730 Character Set...");
    // Only the file's existence is checked here; when it is missing an error box is shown and
    // start-up goes on.
    if (!std::filesystem::exists(platform::programPath("bs4730.fnt")))
        showBox("Tester BS4730 font file not found.\r\n\r\nFile: bs4730.fnt\r\nError Code: (002)",
                static_cast<int>(MessageBox::Icon::Error));

    advanceMeter(75, 3);
    advanceMeter(99, 2);
    setSplashStatus("Ready");
    // The meter is set to full explicitly, because the stepping may stop below or above meterFull.
    SplashDialog->OvcMeterPercent->setPosition(meterFull);
    SplashDialog->repaint();
    m_services.sleepMs(splashReadyMs);
    SplashDialog->close();
}

void TFormMain::CreateCommsObjects()
{
    // The processor, the broadcaster and every IP station made later share the same driver event
    // and sink; the station lookup is bound to the processor here.
    m_ipProcessor = std::make_unique<IpProcessor>(m_receiver.get(), m_ipPacketLogger.get());
    m_ipBroadcaster =
        std::make_unique<IpClientDriver>(m_ipProcessor.get(), m_driverEvent.get(), m_services.sink.get());
    m_ipStations->setIpProcessor(m_ipProcessor.get());

    ModeMachine::Links links;
    links.receiver = m_receiver.get();
    links.mainEvent = m_driverEvent.get();
    links.mainWindow = m_services.sink.get();
    links.ipStations = m_ipStations.get();
    links.ipBroadcaster = m_ipBroadcaster.get();
    // The machine receives the links by raw pointer, so the objects owned here must outlive it;
    // newEpoch is handed over as a callback.
    m_modes = std::make_unique<ModeMachine>(links, [this] { newEpoch(); });
}

void TFormMain::ButtonLoadCsvClick()
{
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    catalogue->setTesterCatalogueSelected(true);
    // A failed load only shows an error box; start-up continues with whatever the catalogue holds.
    if (!catalogue->load(platform::programPath("quarnel.csv")))
        showBox("Tester CSV file not found or failed to load.\r\n\r\nFile: quarnel.csv\r\nError Code: (001)",
                static_cast<int>(MessageBox::Icon::Error));
}

void TFormMain::FormShow()
{
    setWindowTitle(QString::fromLatin1("Quarnel %1").arg(QString::fromLatin1(getVersionText().c_str())));
    // Traffic is recorded from the start.
    m_logFileName = m_logger->setRecording(true);
    ApplyDeviceAddress(true);
}

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_shown makes FormShow run on the first show only; later shows, such as after a restore,
    // only pass the event on.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

bool TFormMain::ParseIpAddress(const std::string &text, uint32_t &address, uint16_t &port)
{
    return parseIpAddressAndPort(text, address, port);
}

void TFormMain::newEpoch()
{
    // The epoch service, when there is one, decides the new value; otherwise the epoch counts up
    // by one.
    m_epoch = m_services.nextEpoch ? m_services.nextEpoch() : m_epoch + 1;
}

void TFormMain::showModeWarning()
{
    // raise after show brings the warning to the front also when it was already open behind the
    // window.
    FormWarning->show();
    FormWarning->raise();
}
