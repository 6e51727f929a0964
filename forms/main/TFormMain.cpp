#include "forms/main/TFormMain.h"

#include "comms/codec/Nmcs2FrameDescriber.h"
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
#include "components/PictureFile.h"
#include "components/TAspectLookup.h"
#include "components/TBS4730LookUp.h"
#include "components/TMS4FontLookUp.h"
#include "components/TPictogramLookup.h"
#include "core/base/Version.h"
#include "core/catalogue/Aspect.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/log/Logger.h"
#include "core/settings/Configuration.h"
#include "core/settings/Validation.h"
#include "forms/common/MessageBox.h"
#include "forms/common/QtMessageBox.h"
#include "forms/main/TFormWarning.h"
#include "forms/main/TSplashDialog.h"
#include "modes/ModeMachine.h"
#include "platform/ProgramFolder.h"
#include "script/Processor.h"
#include "session/SiteHdlcLookup.h"
#include "session/TrafficReceiver.h"
#include "widgets/IntegerField.h"
#include "widgets/Lamp.h"
#include "widgets/Meter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <filesystem>

namespace {
constexpr int meterFull = 100;
constexpr int meterStepPauseMs = 10;
constexpr const char *characterMapFile = "bs4730.fnt";
constexpr const char *glyphFontFile = "MS4Font.ini";
// The glyphs' pictures: the font file's name without ".ini".
constexpr const char *glyphFolder = "MS4Font";
constexpr const char *aspectFolder = "Aspects";
} // namespace

TFormMain::TFormMain(const Services &services, QWidget *parent)
    : QMainWindow(parent), m_services(services), m_controls(ControlMatrix::initial())
{
    if (!m_services.sleepMs)
        m_services.sleepMs = [](int) {};
    if (!m_services.boxes) {
        m_ownBoxes = std::make_unique<QtMessageBox>(this);
        m_services.boxes = m_ownBoxes.get();
    }
    // The settings are read first: the drivers and the controls go by them.
    Configuration::getInstance();
    m_driverEvent = std::make_unique<SettingsEvent>();
    // HDLC texts name each device with the sign type the loaded site configures at its address.
    m_logger = std::make_unique<Logger>(
        nullptr, m_services.sink,
        std::make_shared<const Nmcs2FrameDescriber>(std::make_shared<SiteHdlcLookup>()));
    m_receiver = std::make_unique<TrafficReceiver>(m_logger.get());
    m_ipPacketLogger = std::make_unique<IPPacketLogger>(m_services.sink);
    m_ipStations = std::make_unique<IpSlaveLookup>();
    m_sdlcLogger = std::make_unique<SDLCLogger>(m_services.sink);
    m_sdlcStations = std::make_unique<SlaveLookup>();
    AspectLookUp = std::make_unique<TAspectLookup>();
    LPLookup = std::make_unique<TPictogramLookup>();
    SPLookup = std::make_unique<TPictogramLookup>();
    BS4730LookUp = std::make_unique<TBS4730LookUp>();
    MS4FontLookUp360mm = std::make_unique<TMS4FontLookUp>();

    SplashDialog = new TSplashDialog(this);
    if (m_services.splashFirst)
        showSplashNow();
    if (!m_services.windowsInReadyPause)
        BuildWindow();
}

void TFormMain::BuildWindow()
{
    if (m_windowBuilt)
        return;
    m_windowBuilt = true;
    setWindowTitle(QStringLiteral("Quarnel"));
    buildActions();
    auto *central = new QWidget(this);
    setCentralWidget(central);
    buildCommandArea(central);
    buildPanels(central);
    buildStatusBar();

    FormWarning = new TFormWarning(this);
    CreateStatisticsWindow();
    CreateStatusForm();
    CreateEventWindow();
    CreateSetDialogs();
    // Each concern adds its own menu items, windows and connections.
    SetUpLogList(central);
    SetUpSeekAndFileMenu();
    SetUpScripts();
    SetUpSettings();
    SetUpRuns();
    SetUpViewers();
    ArrangeMenus();

    for (QTimer *t : {&TimerTxLed, &TimerRxLed}) {
        t->setSingleShot(true);
        t->setInterval(lampHoldMs);
    }
    connect(&TimerTxLed, &QTimer::timeout, this, [this] { m_txLamp->setLit(false); });
    connect(&TimerRxLed, &QTimer::timeout, this, [this] { m_rxLamp->setLit(false); });

    // The interpreter may already be there (windows made in the splash's last pause).
    if (m_processor)
        HandProcessorToScriptWindows();
    UpdateControls();
}

TFormMain::~TFormMain()
{
    FormDestroy();
    // A typed address is reported when the field loses the focus, which the window's going may
    // still bring about: by then there is no window to tell.
    if (!m_windowBuilt)
        return;
    for (IntegerField *field : {iIntegerOutputOctAddress, iIntegerOutputHexAddress}) {
        field->onUserChange = nullptr;
        field->onArrowKey = nullptr;
    }
}

int TFormMain::mode() const
{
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
    m_services.boxes->show(text, static_cast<MessageBox::Icon>(icon));
}

void TFormMain::setSplashStatus(const char *text)
{
    SplashDialog->LabelStatus->setText(QString::fromLatin1(text));
    SplashDialog->repaint();
}

void TFormMain::advanceMeter(int target, int step)
{
    // Only the meter moves: it alone is painted again at each step. The steps keep to their 10 ms
    // from the first: each is painted within its pause, and a pause the system ended late leaves
    // the next one shorter, so the advance takes its steps' pauses and no more.
    Meter *meter = SplashDialog->OvcMeterPercent;
    QElapsedTimer advance;
    advance.start();
    for (int steps = 1; meter->position() < target; ++steps) {
        meter->setPosition(meter->position() + step);
        meter->repaint();
        pauseRest(advance, steps * meterStepPauseMs);
    }
}

void TFormMain::pauseRest(const QElapsedTimer &pause, int ms)
{
    m_services.sleepMs(static_cast<int>(std::max<qint64>(0, ms - pause.elapsed())));
}

namespace {
constexpr int splashMapWaitMs = 500;

QString splashVersionText()
{
    return QString::fromLatin1("VERSION %1  (ISSUE: %2)")
        .arg(QString::fromLatin1(getVersionText().c_str()), QString::fromLatin1(getIssueText().c_str()));
}
} // namespace

void TFormMain::showSplashNow()
{
    SplashDialog->VersionLabel->setText(splashVersionText());
    SplashDialog->show();
    // The display maps the window in its own time; until then nothing can be painted on it. Only
    // the display's own events are handled meanwhile: nothing of this window exists yet.
    QElapsedTimer waited;
    waited.start();
    while (SplashDialog->windowHandle() && !SplashDialog->windowHandle()->isExposed() &&
           waited.elapsed() < splashMapWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(1);
    }
    SplashDialog->repaint();
}

void TFormMain::FormCreate()
{
    // The pictures and the glyphs are read on a thread of their own while the meter runs; the
    // loads below take them as they come to them.
    auto pictures = std::make_unique<PictureReadAhead>(
        std::vector<std::string>{platform::programPath(aspectFolder), platform::programPath(glyphFolder)});
    SplashDialog->VersionLabel->setText(splashVersionText());
    SplashDialog->show();
    SplashDialog->OvcMeterPercent->setPosition(0);
    SplashDialog->repaint();

    setSplashStatus("Creating Dynamic Objects...");
    CreateCommsObjects();
    advanceMeter(20, 2);

    setSplashStatus("Loading CSV Configuration...");
    ButtonLoadCsvClick();
    advanceMeter(45, 2);

    // A picture that cannot be had is reported and start-up goes on without it.
    LoadAspectBitmaps();
    LoadBs4730Map();
    LoadLargePictograms();
    LoadSmallPictograms();
    LoadMs4Font();
    pictures.reset();

    setSplashStatus("Loading BS4730 Character Set...");
    if (!std::filesystem::exists(platform::programPath(characterMapFile)))
        showBox("Tester BS4730 font file not found.\r\n\r\nFile: bs4730.fnt\r\nError Code: (002)",
                static_cast<int>(MessageBox::Icon::Error));

    advanceMeter(75, 3);
    advanceMeter(99, 2);
    setSplashStatus("Ready");
    SplashDialog->OvcMeterPercent->setPosition(meterFull);
    SplashDialog->repaint();
    // The windows still to be made are made while "Ready" stands, within its pause (the program's
    // own among them), and the main window is laid out, ready to show.
    QElapsedTimer ready;
    ready.start();
    BuildWindow();
    if (m_services.makeInReadyPause) {
        const auto make = std::move(m_services.makeInReadyPause);
        m_services.makeInReadyPause = nullptr;
        make(m_services);
    }
    ensurePolished();
    if (layout())
        layout()->activate();
    create();
    pauseRest(ready, splashReadyMs);
    SplashDialog->close();
}

void TFormMain::CreateCommsObjects()
{
    m_ipProcessor = std::make_unique<IpProcessor>(m_receiver.get(), m_ipPacketLogger.get());
    m_ipBroadcaster =
        std::make_unique<IpClientDriver>(m_ipProcessor.get(), m_driverEvent.get(), m_services.sink.get());
    m_ipStations->setIpProcessor(m_ipProcessor.get());
    // The adapter's fixed line parameters: clock mode 0 (value 0), interface mode 3, first speed,
    // options 0 and 1. Nothing is opened before a transponder-link mode needs it.
    m_sccDevice = std::make_unique<SccDevice>(SccDevice::defaultDeviceName, 0, 0, 3, 0, 0, 1);
    m_processor = std::make_unique<Processor>(m_ipProcessor.get(), m_ipBroadcaster.get(), m_ipStations.get(),
                                              m_driverEvent.get());
    SecondaryStation::setSccDevice(m_sccDevice.get());
    // Windows made later are handed the interpreter as they are made.
    if (m_windowBuilt)
        HandProcessorToScriptWindows();

    ModeMachine::Links links;
    links.receiver = m_receiver.get();
    links.mainEvent = m_driverEvent.get();
    links.mainWindow = m_services.sink.get();
    links.ipStations = m_ipStations.get();
    links.ipBroadcaster = m_ipBroadcaster.get();
    links.scc = m_sccDevice.get();
    links.sdlcLogger = m_sdlcLogger.get();
    links.sdlcStations = m_sdlcStations.get();
    links.processor = m_processor.get();
    links.serialLine = m_services.serialLine;
    m_modes = std::make_unique<ModeMachine>(links, [this] { newEpoch(); });
}

void TFormMain::ButtonLoadCsvClick()
{
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    catalogue->setTesterCatalogueSelected(true);
    if (catalogue->load(platform::programPath("quarnel.csv")))
        return;
    // A file that is there but refused (not a regular file, too large) says why before the code.
    const std::string why = catalogue->getOpenError();
    showBox("Tester CSV file not found or failed to load.\r\n\r\nFile: quarnel.csv\r\n" +
                (why.empty() ? std::string() : why + "\r\n") + "Error Code: (001)",
            static_cast<int>(MessageBox::Icon::Error));
}

bool TFormMain::LoadAspectBitmaps()
{
    const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    const std::filesystem::path folder = platform::programPath(aspectFolder);
    for (int i = 0; i < catalogue->getAspectCount(); ++i) {
        const std::shared_ptr<Aspect> aspect = catalogue->getAspect(i);
        if (!aspect)
            continue;
        std::string message;
        if (!AspectLookUp->addAspect(aspect->getMnemonic(), (folder / aspect->getFileName()).string(),
                                     message)) {
            showBox(message, static_cast<int>(MessageBox::Icon::Information));
            return false;
        }
    }
    return true;
}

bool TFormMain::LoadBs4730Map()
{
    const std::string file = platform::programPath(characterMapFile);
    if (!TBS4730LookUp::IsBS4730MapFile(file)) {
        showBox("Invalid BS4730 File", static_cast<int>(MessageBox::Icon::Information));
        return false;
    }
    BS4730LookUp->SetBS4730MapFile(file);
    BS4730LookUp->LoadBS4730MapFile();
    return true;
}

// Every "*<suffix>.bmp" of the Aspects folder, under its name without ".bmp"; one that cannot be
// added is reported and the next is taken. No such file is no error.
bool TFormMain::loadPictograms(TPictogramLookup &lookup, const std::string &suffix)
{
    const std::string ending = suffix + ".bmp";
    std::error_code error;
    std::filesystem::directory_iterator it(platform::programPath(aspectFolder), error), end;
    bool any = false;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= ending.size() ||
            name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
            continue;
        std::string message;
        if (lookup.addPictogram(it->path().stem().string(), it->path().string(), message))
            any = true;
        else
            showBox(message, static_cast<int>(MessageBox::Icon::Information));
    }
    return any;
}

bool TFormMain::LoadLargePictograms()
{
    return loadPictograms(*LPLookup, "_large");
}

bool TFormMain::LoadSmallPictograms()
{
    return loadPictograms(*SPLookup, "_small");
}

bool TFormMain::LoadMs4Font()
{
    const std::string file = platform::programPath(glyphFontFile);
    if (!TMS4FontLookUp::IsMS4FontFile(file)) {
        showBox("Invalid MS4 Font File", static_cast<int>(MessageBox::Icon::Information));
        return false;
    }
    MS4FontLookUp360mm->SetMS4FontFile(file);
    return MS4FontLookUp360mm->LoadMS4FontFile();
}

void TFormMain::FormShow()
{
    setWindowTitle(QString::fromLatin1("Quarnel %1").arg(QString::fromLatin1(getVersionText().c_str())));
    // Traffic is recorded from the start, as if RECORD had been pressed.
    ActionReplayRecordExecute();
    ApplyDeviceAddress(true);
}

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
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
    m_epoch = m_services.nextEpoch ? m_services.nextEpoch() : m_epoch + 1;
}

void TFormMain::showModeWarning(bool modal)
{
    if (modal) {
        // LCC mode holds the operator on the reminder until it is answered; only then does its
        // next question open. One still up from an earlier mode is shown afresh, modal.
        FormWarning->hide();
        FormWarning->exec();
        return;
    }
    FormWarning->show();
    FormWarning->raise();
}
