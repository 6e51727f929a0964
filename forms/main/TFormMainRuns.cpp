#include "forms/main/TFormMainRunsSupport.h"

#include "comms/codec/Rs485Encoder.h"
#include "comms/hdlc/HDLCMsgEncoder.h"
#include "comms/hdlc/SecondaryStation.h"
#include "comms/link/CommsManager.h"
#include "comms/link/IpConnection.h"
#include "comms/link/IpProcessor.h"
#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/manager/BasicModeManager.h"
#include "comms/manager/IpModeManager.h"
#include "core/log/Logger.h"
#include "core/settings/Configuration.h"
#include "devices/StaticEMI94xx.h"
#include "devices/StaticMS3Int.h"
#include "devices/StaticMS4Int.h"
#include "forms/common/MessageBox.h"
#include "forms/script/TFormSelect.h"
#include "forms/script/TFormTestSequence.h"
#include "forms/settings/SettingsDialogSupport.h"
#include "forms/settings/TFormBroadcasts.h"
#include "forms/signs/TFormFaultReport.h"
#include "forms/signs/TFormSetDevice.h"
#include "modes/ModeMachine.h"
#include "script/Processor.h"
#include "widgets/Lamp.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The broadcasts, device modification, fast poll, adapter start and auto step; the all-aspect runs
// are in TFormMainRunsAll.cpp, CLEAR and SITE DATA in TFormMainRunsClear.cpp.

using namespace mainruns;

void TFormMain::SetUpRuns()
{
    FormBroadcasts = new TFormBroadcasts(this);
    FormTestSequence = new TFormTestSequence(this);
    FormFaultReport = new TFormFaultReport(this);

    QAction *autoStep = m_actions[CM::actAutoStep];
    QAction *abort = m_actions[CM::actAbort];
    autoStep->setToolTip(QStringLiteral("Set Single Step mode"));
    abort->setToolTip(QStringLiteral("Abort current action"));
    connect(autoStep, &QAction::triggered, this, [this] { ActionPExecute(); });

    // The bottom tool bar begins with the transmit and receive lamps (one column), then AUTO STEP
    // and ABORT, then the replay controls.
    auto *lamps = new QWidget(ReplayToolBar);
    lamps->setObjectName(QStringLiteral("iLedSendRec"));
    auto *column = new QVBoxLayout(lamps);
    column->setContentsMargins(4, 1, 4, 1);
    column->setSpacing(2);
    m_txLamp = new Lamp(lamps, Qt::green);
    m_txLamp->setToolTip(QStringLiteral("Transmit"));
    m_rxLamp = new Lamp(lamps, Qt::red);
    m_rxLamp->setToolTip(QStringLiteral("Receive"));
    column->addWidget(m_txLamp);
    column->addWidget(m_rxLamp);
    SpeedButtonAutoStep = new QToolButton(ReplayToolBar);
    SpeedButtonAutoStep->setObjectName(QStringLiteral("SpeedButtonAutoStep"));
    SpeedButtonAutoStep->setCheckable(true);
    SpeedButtonAutoStep->setText(QStringLiteral("AUTO STE&P"));
    SpeedButtonAutoStep->setToolTip(autoStep->toolTip());
    // The button shows the manager's state, not the click, also when the press changes nothing.
    connect(SpeedButtonAutoStep, &QToolButton::clicked, this, [this, autoStep] {
        autoStep->trigger();
        SpeedButtonAutoStep->setChecked(SpeedButtonAutoStep->text() == QStringLiteral("SINGLE STE&P"));
    });
    SpeedButtonAbort = new QToolButton(ReplayToolBar);
    SpeedButtonAbort->setObjectName(QStringLiteral("SpeedButtonAbort"));
    SpeedButtonAbort->setText(QStringLiteral("ABOR&T"));
    SpeedButtonAbort->setToolTip(abort->toolTip());
    connect(SpeedButtonAbort, &QToolButton::clicked, abort, &QAction::trigger);
    QAction *first = ReplayToolBar->actions().isEmpty() ? nullptr : ReplayToolBar->actions().front();
    ReplayToolBar->insertWidget(first, lamps);
    ReplayToolBar->insertWidget(first, SpeedButtonAutoStep);
    ReplayToolBar->insertWidget(first, SpeedButtonAbort);
    ReplayToolBar->insertSeparator(first);
    // The buttons follow their actions' enables.
    connect(autoStep, &QAction::changed, SpeedButtonAutoStep, [this, autoStep] {
        SpeedButtonAutoStep->setEnabled(autoStep->isEnabled());
        SpeedButtonAutoStep->setChecked(SpeedButtonAutoStep->text() == QStringLiteral("SINGLE STE&P"));
    });
    connect(abort, &QAction::changed, SpeedButtonAbort,
            [this, abort] { SpeedButtonAbort->setEnabled(abort->isEnabled()); });
}

// ---------------------------------------------------------------------------------------------
// E and F: the broadcasts

namespace {

// The multicast form of a broadcast: logged and counted by the processor when there is one, then
// sent as one datagram to the group of the settings (which also ends the command).
void sendMulticast(IpProcessor *processor, const DataPacket &packet)
{
    const std::string group = Configuration::getInstance()->getMulticastAddress();
    if (processor)
        processor->processBroadcast(group, packet);
    sendIpBroadcast(packet, group, false);
}

} // namespace

void TFormMain::ActionEExecute()
{
    const int m = mode();
    if (m == modeScript || m == modeIpScript) {
        // RESET SCRIPT: back to the first line that runs.
        m_processor->reset();
        int script = 0;
        int line = 0;
        if (m_processor->findNextLine(0, script, line))
            ShowScriptPosition(script, line);
        UpdateScriptStatus();
        return;
    }
    lockForCommand();
    if (runPackageCommand(*this, 4))
        return;
    Configuration *settings = Configuration::getInstance();
    if (m == modeLcc) {
        // SIGNALS BROADCAST: queued for every transponder; nothing waits for it.
        FormBroadcasts->Prepare(settings->getFlasherSyncBroadcastDimBright(), -1, false);
        if (FormBroadcasts->exec() != QDialog::Accepted) {
            UpdateControls();
            return;
        }
        const bool bright = !FormBroadcasts->RadioButDim->isChecked();
        settings->setFlasherSyncBroadcastDimBright(bright ? 1 : 0);
        ByteSequence message;
        ByteSequence logCopy;
        const uint8_t lcc = static_cast<uint8_t>(m_lccNumber);
        const bool built = bright ? HDLCMsgEncoder::encodeBrightSignals(message, logCopy, lcc)
                                  : HDLCMsgEncoder::encodeDimSignals(message, logCopy, lcc);
        if (built) {
            SecondaryStation::queueBroadcast(message);
            const DateTimestamp now;
            m_logger->logHdlcTransmitted(logCopy, now);
            if (std::shared_ptr<LCC> site = COBS::getInstance()->getLCC(m_lccNumber))
                site->processHDLCMessage(logCopy, ltRS232HDLC, now);
        }
        UpdateControls();
        return;
    }
    if (m != modeTpr && m != modeIp) {
        UpdateControls();
        return;
    }
    m_busy = true;
    FormBroadcasts->Prepare(settings->getFlasherSyncBroadcastDimBright(), 0, false);
    if (FormBroadcasts->exec() != QDialog::Accepted) {
        releaseCommand();
        return;
    }
    const bool bright = !FormBroadcasts->RadioButDim->isChecked();
    settings->setFlasherSyncBroadcastDimBright(bright ? 1 : 0);
    if (m == modeTpr) {
        m_modes->basicManager().sendFlasherSynchronisation(bright);
    } else if (settings->getIPBroadcastMethod() == 1) {
        DataPacket packet;
        Rs485Encoder(&packet).encodeIpFlasherSynchronisation(bright ? 1 : 0);
        sendMulticast(m_ipProcessor.get(), packet);
    } else {
        m_modes->ipManager().sendFlasherSynchronisation(m_ipStation, bright);
    }
}

void TFormMain::ActionFExecute()
{
    const int m = mode();
    if (m == modeScript || m == modeIpScript)
        return;
    lockForCommand();
    if (runPackageCommand(*this, 5))
        return;
    m_busy = true;
    if (m == modeLcc) {
        // UPDATE TIME.
        const DateTimestamp stamp;
        ByteSequence message;
        ByteSequence logCopy;
        if (HDLCMsgEncoder::encodeUpdateTime(
                message, logCopy, static_cast<uint8_t>(m_lccNumber), static_cast<uint8_t>(stamp.getHour()),
                static_cast<uint8_t>(stamp.getMinute()), static_cast<uint8_t>(stamp.getSecond()))) {
            SecondaryStation::queueBroadcast(message);
            m_logger->logHdlcTransmitted(logCopy, stamp);
            if (std::shared_ptr<LCC> site = COBS::getInstance()->getLCC(m_lccNumber))
                site->processHDLCMessage(logCopy, ltRS232HDLC, stamp);
        }
        return;
    }
    if (m != modeTpr && m != modeIp) {
        releaseCommand();
        return;
    }
    Configuration *settings = Configuration::getInstance();
    const int stored = settings->getLuminanceBroadcastLevel();
    FormBroadcasts->Prepare(settings->getLuminanceBroadcastDimBright(), stored < 16 ? stored : 255, true);
    if (FormBroadcasts->exec() != QDialog::Accepted) {
        releaseCommand();
        return;
    }
    const bool bright = !FormBroadcasts->RadioButDim->isChecked();
    const int index = FormBroadcasts->ComboBoxLumLevel->currentIndex();
    const uint8_t level = index <= 0 ? 255 : static_cast<uint8_t>(index);
    if (FormBroadcasts->CheckBox1->isChecked()) {
        // "Save to Configuration" means the settings file: kept only in memory, the choice would
        // be gone at the next start unless a settings dialog happened to write the file.
        if (!settings->saveLuminanceBroadcastPreset(bright ? 1 : 0, level))
            showBox(settingsSaveFailureText(), static_cast<int>(MessageBox::Icon::Error));
    }
    if (m == modeTpr) {
        m_modes->basicManager().sendLuminance(bright, level);
    } else if (settings->getIPBroadcastMethod() == 1) {
        DataPacket packet;
        Rs485Encoder(&packet).encodeIpLuminance(bright ? 1 : 0, level);
        sendMulticast(m_ipProcessor.get(), packet);
    } else {
        m_modes->ipManager().sendLuminance(m_ipStation, bright, level);
    }
}

// ---------------------------------------------------------------------------------------------
// G: device modification request

void TFormMain::ActionGExecute()
{
    lockForCommand();
    if (runPackageCommand(*this, 6))
        return;
    m_busy = true;
    switch (mode()) {
    case modeTpr:
        m_modes->basicManager().sendDeviceModificationRequest(m_deviceAddress);
        return;
    case modeIp:
        m_modes->ipManager().sendDeviceModificationRequest(m_ipStation);
        return;
    case modeLcc: {
        // DEVICE SOFTWARE REQUEST.
        FormSetDevice->FillDeviceList(COBS::getInstance()->getAddress(), m_lccNumber, m_tprAddress, 255);
        if (FormSetDevice->exec() != QDialog::Accepted)
            return;
        const uint8_t device = static_cast<uint8_t>(FormSetDevice->GetDeviceAddress());
        sendHdlcRequest(m_modes->hdlcDriver(), m_lccNumber, m_tprAddress,
                        [device](ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src,
                                 uint8_t psn, uint8_t msn) {
                            return HDLCMsgEncoder::encodeDeviceSoftwareRequest(field, message, dst, src, psn,
                                                                               msn, device);
                        });
        return;
    }
    default:
        releaseCommand();
    }
}

// ---------------------------------------------------------------------------------------------
// L: fast poll

void TFormMain::ActionLExecute()
{
    lockForCommand();
    if (runPackageCommand(*this, 11))
        return;
    m_busy = true;
    const int m = mode();
    if (m == modeLcc) {
        // RESET.
        sendHdlcRequest(m_modes->hdlcDriver(), m_lccNumber, m_tprAddress, HDLCMsgEncoder::encodeReset);
        return;
    }
    if (m != modeTpr && m != modeIp) {
        releaseCommand();
        return;
    }
    FormSelect->Reset();
    FormSelect->SetCaption("Select Fast Poll Message");
    FormSelect->AddItem("STATUS REQUEST");
    FormSelect->AddItem("DEVICE MOD");
    if (FormSelect->exec() != QDialog::Accepted) {
        releaseCommand();
        return;
    }
    const bool ip = m == modeIp;
    // One try per request, with the fast-poll reply time-out, until ABORT.
    Configuration *settings = Configuration::getInstance();
    CommsDriver *station = ip ? m_ipStations->find(m_ipStation) : nullptr;
    if (station) {
        station->setRetries(0);
        station->setReplyTimeout(static_cast<uint32_t>(settings->getIPFastPollReplyTimeout()));
    } else if (CommsDriver *driver = m_modes->driver()) {
        driver->setRetries(0);
        driver->setReplyTimeout(static_cast<uint32_t>(settings->getFastPollReplyTimeout()));
    }
    m_pollActive = true;
    const bool status = FormSelect->GetSelectedIndex() == 0;
    if (ip)
        status ? m_modes->ipManager().startFastPollStatus(m_ipStation)
               : m_modes->ipManager().startFastPollDeviceModification(m_ipStation);
    else
        status ? m_modes->basicManager().startFastPollStatus(m_deviceAddress)
               : m_modes->basicManager().startFastPollDeviceModification(m_deviceAddress);
}

// ---------------------------------------------------------------------------------------------
// M: request all test results (IP), polling start (LCC)

void TFormMain::ActionMExecute()
{
    const int m = mode();
    if (m == modeLcc) {
        m_busy = true;
        EnableFileAndResetCommands(false);
        EnableConfigurationMenu(false);
        if (m_modes->pollActive())
            ActionTExecute();
        if (m_modes->hdlcDriver()) {
            m_modes->startPolling(m_lccNumber);
        } else {
            m_services.boxes->show("HDLC SCC Device cannot be opened", MessageBox::Icon::Information);
            m_busy = false;
        }
        return;
    }
    lockForCommand();
    if (runPackageCommand(*this, 12))
        return;
    m_busy = true;
    const Records r = recordsOnDisplay(true, m_deviceAddress, m_ipStation);
    if (m == modeIp && r.description) {
        if (m_deviceKind == sfEMI94xx && dynamic_cast<StaticEMI94xx *>(r.description)) {
            m_modes->ipManager().sendRequestAllTestResults(m_ipStation);
            return;
        }
        StaticTwoPartSign *sign = dynamic_cast<StaticMS3Int *>(r.description);
        if (!sign)
            sign = dynamic_cast<StaticMS4Int *>(r.description);
        if (sign && (m_deviceKind == sfMS3 || m_deviceKind == sfMS4)) {
            m_modes->ipManager().sendRequestAllTestResults(sign->getEmiName());
            return;
        }
    }
    releaseCommand();
}

// ---------------------------------------------------------------------------------------------
// P: auto step, T: abort, and the manual advance between the steps of a run

void TFormMain::ActionPExecute()
{
    CommsManager *manager = m_modes->manager();
    if (mode() == modeLcc || !manager)
        return;
    const bool autoStep = manager->isAutoStep();
    ShowAutoStep(autoStep);
    manager->setAutoStep(!autoStep);
}

void TFormMain::ShowAutoStep(bool singleStep)
{
    if (!SpeedButtonAutoStep)
        return;
    const QString hint =
        singleStep ? QStringLiteral("Set Auto Step mode") : QStringLiteral("Set Single Step mode");
    SpeedButtonAutoStep->setText(singleStep ? QStringLiteral("SINGLE STE&P") : QStringLiteral("AUTO STE&P"));
    SpeedButtonAutoStep->setChecked(singleStep);
    SpeedButtonAutoStep->setToolTip(hint);
    m_actions[CM::actAutoStep]->setToolTip(hint);
}
