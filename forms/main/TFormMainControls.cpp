#include "forms/main/TFormMain.h"

#include "comms/link/CommsManager.h"
#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/SignFamily.h"
#include "core/log/LogDisplayer.h"
#include "core/log/LogFolder.h"
#include "core/log/SwitchedLogFile.h"
#include "core/settings/Configuration.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/StaticEMI94xx.h"
#include "devices/StaticMS3Int.h"
#include "devices/StaticMS4Int.h"
#include "devices/StaticSign.h"
#include "devices/StaticTwoPartSign.h"
#include "forms/script/TFormScript.h"
#include "forms/tools/TFormEvent.h"
#include "modes/ModeMachine.h"
#include "script/DynamicFunctionsManager.h"
#include "widgets/IntegerField.h"
#include "widgets/Spinner.h"
#include "widgets/StatusBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <filesystem>

namespace {

// Where the status bar's log file is: a log's name lies in the LOG folder, a replayed log is named
// by its whole path.
std::string logFilePath(const std::string &name)
{
    return std::filesystem::path(name).is_absolute() ? name : LogFolder::path() + "/" + name;
}

using CM = ControlMatrix;

struct ActionRow {
    CM::Action action;
    const char *menu;
    const char *caption;
    const char *hint;
    Qt::Key key; // a function key, or 0
};

// The actions of the menus and the mode toolbar; the handlers of those that exist are connected
// in buildActions.
const ActionRow actionRows[] = {
    {CM::actF2, "&Mode", "Basic Control Mode", "Enter TPR-SIGN mode or IP mode or  LCC-TPR mode", Qt::Key_F2},
    {CM::actF3, "&Mode", "Diagnostic Mode", "Enter Diagnostic mode", Qt::Key_F3},
    {CM::actF4, "&Mode", "Test Mode", "Enter Test mode", Qt::Key_F4},
    {CM::actF5, "&Mode", "Monitor Mode", "Enter RS232 Monitor mode or IP Monitor mode or HDLC Monitor mode",
     Qt::Key_F5},
    {CM::actF6, "&Mode", "Script Mode", "Enter Script mode", Qt::Key_F6},
    {CM::actF7, "&Mode", "Replay/OFF Mode", "Enter Off/Replay mode", Qt::Key_F7},
    {CM::actOpenConfiguration, "&File", "Open Configuration...", "", Qt::Key(0)},
    {CM::actCloseConfiguration, "&File", "Close Configuration", "", Qt::Key(0)},
    {CM::actSaveConfiguration, "&File", "Save Configuration...", "", Qt::Key(0)},
    {CM::actOpenLccData, "&File", "Open COBS Data...", "", Qt::Key(0)},
    {CM::actCloseLccData, "&File", "Close COBS Data", "", Qt::Key(0)},
    {CM::actOpenScript, "&File", "Open Script...", "", Qt::Key(0)},
    {CM::actCloseScript, "&File", "Close Script", "", Qt::Key(0)},
    {CM::actOpenLog, "&File", "Open Log...", "", Qt::Key(0)},
    {CM::actCloseLog, "&File", "Close Log", "", Qt::Key(0)},
    {CM::actF12, nullptr, "Configuration", "Open Configuration dialog", Qt::Key_F12}, // a tool bar button
    {CM::actShowTerminal, "&Tools", "Terminal", "Display Script Terminal", Qt::Key(0)},
    {CM::actResets, nullptr, "Reset All", "", Qt::Key(0)}, // the View menu carries the entry
    {CM::actAutoStep, "&Mode", "Auto Ste&p", "", Qt::Key(0)},
    {CM::actAbort, "&Mode", "Abor&t", "", Qt::Key(0)},
    {CM::actReplayRecord, "&Replay", "Record", "", Qt::Key(0)},
    {CM::actReplayControls, "&Replay", "Play", "", Qt::Key(0)},
    {CM::actSeek, nullptr, "&SEEK", "", Qt::Key(0)},
    {CM::actConf, nullptr, "Co&nf", "", Qt::Key(0)},
    {CM::actIpConfig, nullptr, "Co&nfigure...", "", Qt::Key(0)},
    {CM::actDeviceConfig, nullptr, "&Configure...", "", Qt::Key(0)},
    {CM::actConnect, nullptr, "C&onnect", "", Qt::Key(0)},
};

// Which action carries each letter short cut.
const std::pair<CM::ShortCut, CM::Action> shortCutActions[] = {
    {CM::scSeek, CM::actSeek},
    {CM::scConf, CM::actConf},
    {CM::scIpConfig, CM::actIpConfig},
    {CM::scDeviceConfig, CM::actDeviceConfig},
    {CM::scConnect, CM::actConnect},
    {CM::scReplayRecord, CM::actReplayRecord},
    {CM::scReplayPlay, CM::actReplayControls},
    {CM::scAbort, CM::actAbort},
    {CM::scAutoStep, CM::actAutoStep},
};

QLabel *valueLabel(QWidget *parent, const char *text)
{
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    label->setMinimumWidth(160);
    return label;
}

} // namespace

void TFormMain::buildActions()
{
    auto *toolbar = addToolBar(QStringLiteral("Modes"));
    for (const ActionRow &row : actionRows) {
        auto *action = new QAction(QString::fromLatin1(row.caption), this);
        action->setToolTip(QString::fromLatin1(row.hint));
        action->setStatusTip(QString::fromLatin1(row.hint));
        if (row.key) {
            action->setShortcut(QKeySequence(row.key));
            // The tool bar buttons are captioned by their keys; the menus carry the names.
            action->setIconText(QKeySequence(row.key).toString());
        }
        if (row.menu) {
            QMenu *menu = nullptr;
            for (QAction *existing : menuBar()->actions())
                if (existing->text() == QString::fromLatin1(row.menu))
                    menu = existing->menu();
            if (!menu)
                menu = menuBar()->addMenu(QString::fromLatin1(row.menu));
            menu->addAction(action);
        }
        if (row.key >= Qt::Key_F2 && row.key <= Qt::Key_F7)
            toolbar->addAction(action);
        addAction(action);
        m_actions[row.action] = action;
    }
    const std::pair<CM::Action, void (TFormMain::*)()> handlers[] = {
        {CM::actF2, &TFormMain::ActionF2Execute},
        {CM::actF3, &TFormMain::ActionF3Execute},
        {CM::actF4, &TFormMain::ActionF4Execute},
        {CM::actF5, &TFormMain::ActionF5Execute},
        {CM::actF6, &TFormMain::ActionF6Execute},
        {CM::actF7, &TFormMain::ActionF7Execute},
        {CM::actShowTerminal, &TFormMain::ActionShowTerminalExecute},
        {CM::actAbort, &TFormMain::ActionTExecute},
        {CM::actConnect, &TFormMain::ConnectClick},
        {CM::actDeviceConfig, &TFormMain::ActionDeviceConfigExecute},
        {CM::actIpConfig, &TFormMain::ActionIPConfigExecute},
    };
    for (const auto &[action, handler] : handlers)
        connect(m_actions[action], &QAction::triggered, this,
                [this, handler = handler] { (this->*handler)(); });
    auto *exit = menuBar()->actions().front()->menu();
    for (QAction *a : menuBar()->actions())
        if (a->text() == QStringLiteral("&File"))
            exit = a->menu();
    exit->addSeparator();
    connect(exit->addAction(QStringLiteral("E&xit")), &QAction::triggered, this, &TFormMain::Exit1Click);
}

void TFormMain::buildCommandArea(QWidget *parent)
{
    auto *grid = new QGridLayout;
    for (int i = 0; i < CM::commandCount; ++i) {
        const QString letter(QChar('A' + i));
        auto *action = new QAction(letter, this);
        action->setShortcut(QKeySequence(letter));
        addAction(action);
        auto *button = new QPushButton(letter, parent);
        button->setFixedWidth(32);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        auto *label = new QLabel(QString::fromLatin1(m_controls.commands[i].caption.c_str()), parent);
        grid->addWidget(button, i, 0);
        grid->addWidget(label, i, 1);
        connect(action, &QAction::triggered, this, [this, i] { ExecuteCommand(i); });
        m_commandActions[i] = action;
        m_commandLabels[i] = label;
        m_commandButtons[i] = button;
    }
    // The commands keep their places from the top when fewer are shown (a package's few).
    grid->setRowStretch(CM::commandCount, 1);
    auto *commands = new QGroupBox(QStringLiteral(" COMMANDS "), parent);
    commands->setLayout(grid);
    commands->setMinimumWidth(330);

    auto *layout = new QHBoxLayout(parent);
    layout->addWidget(commands);
    auto *right = new QVBoxLayout;
    layout->addLayout(right, 1);
}

void TFormMain::buildPanels(QWidget *parent)
{
    auto *right = static_cast<QVBoxLayout *>(parent->layout()->itemAt(1)->layout());

    PanelSign = new QGroupBox(QStringLiteral(" &DEVICE ADDRESS "), parent);
    iIntegerOutputOctAddress = new IntegerField(8, 3, PanelSign);
    iIntegerOutputHexAddress = new IntegerField(16, 2, PanelSign);
    iIntegerOutputHexAddress->setEnabled(false); // display only
    OvcSpinnerOctAddress = new Spinner(PanelSign);
    OvcSpinnerHexAddress = new Spinner(PanelSign);
    setBothAddressFields(m_deviceAddress);
    auto *sign = new QHBoxLayout(PanelSign);
    sign->addWidget(new QLabel(QStringLiteral("OCT"), PanelSign));
    sign->addWidget(iIntegerOutputOctAddress);
    sign->addWidget(OvcSpinnerOctAddress);
    sign->addWidget(new QLabel(QStringLiteral("HEX"), PanelSign));
    sign->addWidget(iIntegerOutputHexAddress);
    sign->addWidget(OvcSpinnerHexAddress);
    sign->addWidget(actionButton(CM::actSeek, m_actions[CM::actSeek]->text(), PanelSign));
    sign->addWidget(actionButton(CM::actConf, QStringLiteral("Co&nfigure..."), PanelSign));
    OvcSpinnerOctAddress->onStep = [this](int step) { OvcSpinnerOctAddressClick(step); };
    OvcSpinnerHexAddress->onStep = [this](int step) { OvcSpinnerHexAddressClick(step); };
    iIntegerOutputOctAddress->onUserChange = [this](int v) { iIntegerOutputOctAddressChangeUser(v); };
    iIntegerOutputHexAddress->onUserChange = [this](int v) { iIntegerOutputHexAddressChangeUser(v); };

    PanelTransponder = new QGroupBox(QStringLiteral("T&RANSPONDER ADDRESS "), parent);
    ComboBoxTPRAddress = new QComboBox(PanelTransponder);
    (new QHBoxLayout(PanelTransponder))->addWidget(ComboBoxTPRAddress);
    // Only the engineer's choice; the list's own refills call the handler themselves.
    connect(ComboBoxTPRAddress, &QComboBox::activated, this, [this] { ComboBoxTPRAddressChange(); });

    PanelOff = new QGroupBox(QStringLiteral("IP && SERIAL CONFIGURATION"), parent);
    RadioButtonIPConfig = new QRadioButton(QStringLiteral("IP "), PanelOff);
    RadioButtonSerialConfig = new QRadioButton(QStringLiteral("SERIAL"), PanelOff);
    RadioButtonIPConfig->setChecked(true);
    auto *off = new QHBoxLayout(PanelOff);
    off->addWidget(RadioButtonIPConfig);
    off->addWidget(RadioButtonSerialConfig);
    off->addWidget(actionButton(CM::actDeviceConfig, QStringLiteral("&Configure..."), PanelOff));
    // The engineer's choice tells the other windows; every change of it (also a mode's) shows in
    // the device box.
    connect(RadioButtonIPConfig, &QRadioButton::clicked, this, [this] { RadioButtonIPConfigClick(); });
    connect(RadioButtonSerialConfig, &QRadioButton::clicked, this,
            [this] { RadioButtonSerialConfigClick(); });
    connect(RadioButtonIPConfig, &QRadioButton::toggled, this, [this] { UpdateControls(); });

    PanelIP = new QGroupBox(QStringLiteral("IP && PORT ADDRESS"), parent);
    ComboBoxIP = new QComboBox(PanelIP);
    ComboBoxIP->setMinimumWidth(170);
    stConnectivity = new QLabel(QStringLiteral("NOT CONNECTED"), PanelIP);
    stConnectivity->setStyleSheet(QStringLiteral("color: red"));
    NoConnection = new QCheckBox(QStringLiteral(" No Connection"), PanelIP);
    auto *ip = new QGridLayout(PanelIP);
    ip->addWidget(ComboBoxIP, 0, 0, 1, 2);
    ip->addWidget(new QLabel(QStringLiteral("CONNECTIVITY:"), PanelIP), 1, 0);
    ip->addWidget(stConnectivity, 1, 1);
    ip->addWidget(actionButton(CM::actConnect, m_actions[CM::actConnect]->text(), PanelIP), 2, 0);
    ip->addWidget(actionButton(CM::actIpConfig, QStringLiteral("Co&nfigure..."), PanelIP), 2, 1);
    ip->addWidget(NoConnection, 3, 0, 1, 2);
    connect(ComboBoxIP, &QComboBox::currentIndexChanged, this, [this] { ComboBoxIPChange(); });

    for (QGroupBox *panel : {PanelSign, PanelTransponder, PanelOff, PanelIP})
        right->addWidget(panel);

    auto *info = new QGroupBox(QStringLiteral(" DEVICE INFORMATION "), parent);
    auto *grid = new QGridLayout(info);
    LabelAddr = new QLabel(QStringLiteral("ELEC ADDR:"), info);
    stAddr = valueLabel(info, "N/A");
    stDevType = valueLabel(info, "UNKNOWN");
    stGeogAddr = valueLabel(info, "NOT SPECIFIED");
    stSerialNum = valueLabel(info, "NOT SPECIFIED");
    grid->addWidget(LabelAddr, 0, 0);
    grid->addWidget(stAddr, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("DEVICE TYPE:"), info), 1, 0);
    grid->addWidget(stDevType, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("GEOG ADDR:"), info), 2, 0);
    grid->addWidget(stGeogAddr, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("SER NO:"), info), 3, 0);
    grid->addWidget(stSerialNum, 3, 1);
    right->addWidget(info);
    right->addStretch();
}

// A panel's button that runs its action and takes the action's enable.
QPushButton *TFormMain::actionButton(ControlMatrix::Action action, const QString &caption, QWidget *panel)
{
    QAction *act = m_actions[action];
    auto *button = new QPushButton(caption, panel);
    connect(button, &QPushButton::clicked, act, &QAction::trigger);
    connect(act, &QAction::changed, button, [button, act] { button->setEnabled(act->isEnabled()); });
    return button;
}

void TFormMain::buildStatusBar()
{
    // Panel 0 carries the hints and the notices: the status bar's own message area stands in for
    // it, so it has no label of its own.
    setStatusBar(new StatusBar(this));
    for (std::size_t i = 1; i < m_statusPanels.size(); ++i) {
        m_statusPanels[i] = new QLabel(this);
        m_statusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addPermanentWidget(m_statusPanels[i]);
    }
    // The log file's name is the longest text: the panel holds the longest of the mode's names
    // without moving the others, and leaves the rest to the notices.
    m_statusPanels[3]->setMinimumWidth(m_statusPanels[3]->fontMetrics().horizontalAdvance(
                                           QStringLiteral("MON_5BYTE_0000_00_00_00_00_00(0).LOG")) +
                                       2 * m_statusPanels[3]->frameWidth() + 8);
    connect(statusBar(), &QStatusBar::messageChanged, this, &TFormMain::reshowNotice);
}

void TFormMain::setBothAddressFields(int value)
{
    iIntegerOutputOctAddress->setValue(value);
    iIntegerOutputHexAddress->setValue(value);
}

bool TFormMain::ipStationConnected() const
{
    return stConnectivity->text() == QStringLiteral("CONNECTED");
}

ControlMatrix::State TFormMain::controlState() const
{
    CM::State s;
    s.mode = mode();
    s.busy = m_busy;
    s.replaying = m_replaying;
    // A stopped seek holds the driver until its outstanding request has ended.
    s.seekRunning = seekRunning() || m_seekEnding;
    s.replayLogOpen = m_replayLogOpen;
    s.hdlcLink = hdlcLink();
    s.ipLink = ipLink();
    s.scriptOpen = m_scriptOpen;
    s.cobsLoaded = m_cobsLoaded;
    s.serialConfigLoaded = m_serialConfigLoaded;
    s.ipConfigLoaded = m_ipConfigLoaded;
    s.configChanged = m_configChanged;
    s.terminalFocused = m_terminalFocused;
    s.deviceKind = m_deviceKind;
    // The script run (TFormMainScript.cpp).
    s.scriptViewerVisible = FormScript && FormScript->isVisible();
    s.scriptReady = m_scriptReady;
    s.scriptRunning = m_scriptRunning;
    s.autoRunActive = m_autoRunActive;
    s.stepPending = m_stepPending;
    s.noStep = m_noStep;
    s.scriptPaused = m_scriptPaused;
    // The diagnostic and test modes offer the package's functions for the kind on display.
    if (s.mode == modeDiagnostic || s.mode == modeTest) {
        const DynamicFunctionsManager *functions = DynamicFunctionsManager::getInstance();
        s.packageFunctionCount = std::min(functions->getFunctionCount(m_deviceKind), CM::commandCount);
        for (int i = 0; i < s.packageFunctionCount; ++i)
            s.packageFunctionNames[static_cast<std::size_t>(i)] = functions->getFunctionName(m_deviceKind, i);
    }
    s.ipConnected = ipStationConnected();
    s.ipDeviceListed = ComboBoxIP->count() > 0;
    const Configuration *settings = Configuration::getInstance();
    s.ipBroadcastTcp = settings->getIPBroadcastMethod() == 0;
    s.commsMode = settings->getCommsMode();
    // The sign type of the device on display, from transponder 0 of LCC 0.
    if (std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0))
        if (std::shared_ptr<Transponder> tpr = lcc->getTransponder(0)) {
            const StaticSign *sign = s.mode == modeIp ? tpr->getStaticSignByName(m_ipStation)
                                                      : tpr->getStaticSign(m_deviceAddress);
            s.signTypeKnown = sign && m_deviceKind != 8;
            // An intelligent indicator on display in IP mode offers its request of all test results.
            s.intelligentIpDevice = s.mode == modeIp && (dynamic_cast<const StaticMS3Int *>(sign) ||
                                                         dynamic_cast<const StaticMS4Int *>(sign) ||
                                                         dynamic_cast<const StaticEMI94xx *>(sign));
        }
    return s;
}

void TFormMain::UpdateControls()
{
    // A site load keeps the window locked, and its sign types going to the site catalogue, until it
    // has ended; its end refreshes the controls.
    if (m_destroyed || m_cobsLoading)
        return;
    const CM::State state = controlState();
    ConfigurationManager::getInstance()->setTesterCatalogueSelected(!state.hdlcLink);
    CM::update(state, m_controls);
    // A stopped seek holds the driver until its outstanding request has ended; a new one waits.
    if (m_seekEnding)
        m_controls.enabled[CM::actSeek] = false;
    for (int i = 0; i < CM::commandCount; ++i) {
        const auto &c = m_controls.commands[i];
        m_commandLabels[i]->setText(
            QString::fromLatin1(c.caption.c_str()).replace(QStringLiteral("&&"), QStringLiteral("&")));
        m_commandLabels[i]->setVisible(c.visible);
        m_commandButtons[i]->setVisible(c.visible);
        m_commandActions[i]->setVisible(c.visible);
        m_commandActions[i]->setEnabled(c.enabled);
        m_commandButtons[i]->setEnabled(c.enabled);
        m_commandLabels[i]->setEnabled(c.enabled);
    }
    PanelSign->setVisible(m_controls.panel == CM::Panel::Sign);
    PanelTransponder->setVisible(m_controls.panel == CM::Panel::Transponder);
    PanelOff->setVisible(m_controls.panel == CM::Panel::Off);
    PanelIP->setVisible(m_controls.panel == CM::Panel::Ip);
    for (const auto &[action, qaction] : m_actions)
        qaction->setEnabled(m_controls.enabled[action]);
    StatisticsFollowControls();
    FormEvent->ActionClearEvents->setEnabled(m_controls.enabled[CM::actResets]);
    for (const auto &[shortCut, action] : shortCutActions) {
        const char letter = m_controls.shortCuts[shortCut];
        m_actions[action]->setShortcut(letter ? QKeySequence(QString(QChar(letter))) : QKeySequence());
    }
    const bool addressFields = m_controls.enabled[CM::actAddressFields];
    iIntegerOutputOctAddress->setEnabled(addressFields);
    OvcSpinnerOctAddress->setEnabled(addressFields);
    OvcSpinnerHexAddress->setEnabled(addressFields);
    ComboBoxIP->setEnabled(addressFields);
    NoConnection->setEnabled(m_controls.enabled[CM::actNoConnection]);
    FollowScriptViewer(state);
    FollowSettingsMenus();
    UpdateReplayControls();
    // Each mode's manager keeps its own auto-step flag: the button shows the current one's.
    if (CommsManager *manager = m_modes ? m_modes->manager() : nullptr; manager && mode() != modeLcc)
        ShowAutoStep(!manager->isAutoStep());
    UpdateStatusBar();
}

void TFormMain::EnableLetterShortCuts(bool on)
{
    m_terminalFocused = !on;
    UpdateControls();
}

void TFormMain::UpdateStatusBar()
{
    m_statusPanels[1]->setText(
        QString::fromLatin1(m_logDisplayer ? m_logDisplayer->getAutoScrollText().c_str() : "Auto"));
    m_statusPanels[2]->setText(QString::fromLatin1(m_configName.c_str()));
    // The log file is named as soon as it has a name, before its first entry makes it; the texts
    // that name no file show as they are.
    const std::string file = std::filesystem::path(m_logFileName).filename().string();
    const bool named = !file.empty() && m_logFileName != SwitchedLogFile::notSelected &&
                       m_logFileName != noLogText && m_logFileName != noLogSelectedText;
    m_statusPanels[3]->setText(QString::fromLatin1(file.empty() ? noLogSelectedText : file.c_str()));
    m_statusPanels[3]->setToolTip(named ? QString::fromLocal8Bit(logFilePath(m_logFileName).c_str())
                                        : QString());
    m_statusPanels[4]->setText(QString::fromLatin1(m_controls.linkText.c_str()));

    if (hdlcLink()) {
        // The LCC modes show the transponder on display; its type reads red until one is chosen.
        std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(m_lccNumber);
        const bool chosen = ComboBoxTPRAddress->isEnabled();
        const bool known = m_tprAddress != 0 && lcc && lcc->getTransponder(m_tprAddress);
        LabelAddr->setText(QStringLiteral("TPR ADDR:"));
        stAddr->setText(chosen ? ComboBoxTPRAddress->currentText() : QStringLiteral("N/A"));
        stDevType->setText(known ? QStringLiteral("TRANSPONDER") : QStringLiteral("UNKNOWN"));
        stDevType->setStyleSheet(chosen ? QStringLiteral("color: black") : QStringLiteral("color: red"));
        stGeogAddr->setText(QStringLiteral("NOT SPECIFIED"));
        stSerialNum->setText(QStringLiteral("NOT SPECIFIED"));
        return;
    }
    // The IP modes, and OFF on its IP side, show the station on display; the rest the address.
    const bool ipView = ipSideShown();
    const StaticSign *sign = nullptr;
    const DynamicSign *live = nullptr;
    if (std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0))
        if (std::shared_ptr<Transponder> tpr = lcc->getTransponder(0)) {
            sign = ipView ? tpr->getStaticSignByName(m_ipStation) : tpr->getStaticSign(m_deviceAddress);
            live = ipView ? tpr->getDynamicSignByName(m_ipStation) : tpr->getDynamicSign(m_deviceAddress);
        }
    const std::string type = sign ? deviceTypeText(*sign, live, ipView) : std::string();
    const bool known = !type.empty();
    LabelAddr->setText(ipView ? QStringLiteral("IP & PORT:") : QStringLiteral("ELEC ADDR:"));
    if (ipView)
        stAddr->setText(known ? QString::fromLatin1(m_ipStation.c_str()) : QStringLiteral("NOT SPECIFIED"));
    else
        stAddr->setText(QStringLiteral("%1 Dec").arg(m_deviceAddress));
    stDevType->setText(known ? QString::fromLatin1(type.c_str()) : QStringLiteral("UNKNOWN"));
    stDevType->setStyleSheet(known && sign->getSignFamily() != sfNone ? QStringLiteral("color: black")
                                                                      : QStringLiteral("color: red"));
    stGeogAddr->setText(known ? QString::fromLatin1(sign->getGeographicAddress().c_str())
                              : QStringLiteral("NOT SPECIFIED"));
    stSerialNum->setText(known ? QString::fromLatin1(sign->getSerialNumber().c_str())
                               : QStringLiteral("NOT SPECIFIED"));
}

// What the device box names the device by: its mnemonic, a CIE sign's protocol after it, and for
// a two-part sign the sign's kind with the mnemonic of the part on display. Empty when the address
// or name is neither part of a two-part sign.
std::string TFormMain::deviceTypeText(const StaticSign &sign, const DynamicSign *live, bool ip) const
{
    if (const auto *twoPart = dynamic_cast<const StaticTwoPartSign *>(&sign)) {
        const bool ms4 = sign.getSignFamily() == sfMS4;
        const std::string kind = ms4 ? "MS4 (" : "MS3 (";
        const bool emiPart =
            ip ? m_ipStation == twoPart->getEmiName() : m_deviceAddress == twoPart->getEmiAddress();
        const bool ownPart =
            ip ? m_ipStation == twoPart->getEmsName() : m_deviceAddress == twoPart->getEmsAddress();
        if (emiPart)
            return kind + twoPart->getEmiMnemonic() + ")";
        if (ownPart)
            return kind + (ms4 ? sign.getMnemonic() : twoPart->getEmsMnemonic()) + ")";
        return {};
    }
    if (const auto *cie = dynamic_cast<const DynamicVMSCIE *>(live); cie && sign.getSignFamily() == sfVMS)
        return sign.getMnemonic() + "(" + cie->getCieModeText() + ")";
    return sign.getMnemonic();
}

// ---------------------------------------------------------------------------------------------
// The command lock

void TFormMain::EnableConfigurationMenu(bool enable)
{
    m_actions[CM::actF12]->setEnabled(enable);
    for (QAction *menu : menuBar()->actions())
        if (menu->text() == QStringLiteral("&Configure"))
            menu->setEnabled(enable);
}

void TFormMain::EnableFileAndResetCommands(bool enable)
{
    if (FormEvent)
        FormEvent->ActionClearEvents->setEnabled(enable);
    for (CM::Action a : {CM::actResets, CM::actOpenScript, CM::actCloseScript, CM::actOpenConfiguration,
                         CM::actCloseConfiguration, CM::actSaveConfiguration})
        m_actions[a]->setEnabled(enable);
}

// With true the commands take what the current state allows; with false all thirteen are off.
void TFormMain::EnableCommandButtons(bool enable)
{
    for (int i = 0; i < CM::commandCount; ++i) {
        const bool on = enable && m_controls.commands[i].enabled;
        m_commandActions[i]->setEnabled(on);
        m_commandButtons[i]->setEnabled(on);
        m_commandLabels[i]->setEnabled(on);
    }
}

void TFormMain::EnableAddressControls(bool enable)
{
    for (QWidget *w : std::initializer_list<QWidget *>{OvcSpinnerHexAddress, OvcSpinnerOctAddress,
                                                       iIntegerOutputOctAddress, ComboBoxIP, NoConnection})
        w->setEnabled(enable);
    for (CM::Action a : {CM::actSeek, CM::actConf, CM::actIpConfig})
        m_actions[a]->setEnabled(enable);
}

void TFormMain::lockForCommand()
{
    EnableConfigurationMenu(false);
    EnableFileAndResetCommands(false);
    EnableCommandButtons(mode() == modeLcc);
    EnableAddressControls(false);
}

void TFormMain::releaseCommand()
{
    m_busy = false;
    UpdateControls();
}

void TFormMain::ExecuteCommand(int index)
{
    if (index < 0 || index >= CM::commandCount || !m_commandActions[index]->isEnabled())
        return;
    // A switch rather than a table of member pointers: the sanitizer's bounds check misreads an
    // index into such a table and stops the program.
    switch (index) {
    case 0:
        ActionAExecute();
        break;
    case 1:
        ActionBExecute();
        break;
    case 2:
        ActionCExecute();
        break;
    case 3:
        ActionDExecute();
        break;
    case 4:
        ActionEExecute();
        break;
    case 5:
        ActionFExecute();
        break;
    case 6:
        ActionGExecute();
        break;
    case 7:
        ActionHExecute();
        break;
    case 8:
        ActionIExecute();
        break;
    case 9:
        ActionJExecute();
        break;
    case 10:
        ActionKExecute();
        break;
    case 11:
        ActionLExecute();
        break;
    default:
        ActionMExecute();
        break;
    }
}
