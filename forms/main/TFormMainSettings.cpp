/*
 * Sets up and runs the window's settings, configuration and reset actions. SetUpSettings builds
 * the Configure, View and Tools menu entries from one table and keys them by caption, and
 * FollowSettingsMenus later enables them by those captions from the control matrix. After OK, a
 * settings dialog's values are applied to the IP broadcaster and stations or the comms driver. A
 * sign configuration result either rebuilds the IP station list or puts the entered serial address
 * on display. The resets clear or recreate the site held by COBS, whose LCC 0 and transponder 0
 * must exist for later lookups, and then reset the loaded and changed flags and the configuration
 * name. Most actions end with UpdateControls so the controls follow the new state.
 */
#include "forms/main/TFormMain.h"

#include "forms/tools/TFormEvent.h"

#include "comms/link/CommsDriver.h"
#include "comms/link/IpClientDriver.h"
#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/manager/BasicModeManager.h"
#include "comms/manager/IpModeManager.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/events/EventListManager.h"
#include "forms/common/MessageBox.h"
#include "forms/script/TFormScript.h"
#include "forms/script/TFormSelect.h"
#include "forms/settings/TFormAdvancedConfig.h"
#include "forms/settings/TFormBasicConfig.h"
#include "forms/settings/TFormBdcastConfig.h"
#include "forms/settings/TFormSignConfig.h"
#include "forms/settings/TFormTimingConfig.h"
#include "forms/status/TFormStatistics.h"
#include "forms/status/TFormStatus.h"
#include "forms/tools/TFormResults.h"
#include "forms/tools/TFormViewConfig.h"
#include "modes/ModeMachine.h"
#include "widgets/IntegerField.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMenuBar>
#include <QRadioButton>
#include <QSignalBlocker>

// Settings, resets, lamps and the status refresh.

namespace {

using CM = ControlMatrix;

// The configuration names shown when devices were set by hand or when none are set.
constexpr const char *configuredByUser = "Configured by user";
constexpr const char *notConfigured = "Not configured";

// A null caption marks a separator row; its other fields are ignored.
struct SettingsRow {
    const char *menu;
    const char *caption;
    const char *hint;
    QKeySequence key;
    void (TFormMain::*handler)();
};

// Matches the menu title exactly, '&' included, and appends a new menu otherwise. Rows naming the
// same menu share one, and menus appear in the order of first use.
QMenu *menuNamed(QMenuBar *bar, const char *name)
{
    for (QAction *existing : bar->actions())
        if (existing->text() == QString::fromLatin1(name))
            return existing->menu();
    return bar->addMenu(QString::fromLatin1(name));
}

} // namespace

// The five dialogs are made once, parented to the window, and reused by every later action.
void TFormMain::SetUpSettings()
{
    FormBasicConfig = new TFormBasicConfig(this, m_services.boxes);
    FormTimingConfig = new TFormTimingConfig(this, m_services.boxes);
    FormBdcastConfig = new TFormBdcastConfig(this, m_services.boxes);
    FormSignConfig = new TFormSignConfig(*m_services.boxes, this);
    FormAdvancedConfig = new TFormAdvancedConfig(this, m_services.boxes);

    const SettingsRow rows[] = {
        {"&Configure", "Serial", "Display Serial Settings", QKeySequence(Qt::CTRL | Qt::Key_1),
         &TFormMain::ActionSerialSettingsExecute},
        {"&Configure", "Timing", "Display Timing Settings", QKeySequence(Qt::CTRL | Qt::Key_2),
         &TFormMain::ActionTimingSettingsExecute},
        {"&Configure", "Broadcasts", "Display Broadcast Settings", QKeySequence(Qt::CTRL | Qt::Key_3),
         &TFormMain::ActionBroadcastsExecute},
        {"&Configure", "Sign", "Display Sign Configuration", QKeySequence(Qt::CTRL | Qt::Key_4),
         &TFormMain::ActionSignExecute},
        {"&Configure", "Performance", "Display Performance Settings", QKeySequence(Qt::CTRL | Qt::Key_5),
         &TFormMain::ActionAdvancedSettingsExecute},
        {"&View", "Information", "Display the Information Viewer", QKeySequence(Qt::CTRL | Qt::Key_I),
         &TFormMain::ActionInformationExecute},
        {"&View", nullptr, nullptr, QKeySequence(), nullptr},
        {"&View", "Reset All", "", QKeySequence(), &TFormMain::ClearAllClick},
        {"&View", "Reset Statistics", "Reset Statistics to zero", QKeySequence(Qt::CTRL | Qt::Key_S),
         &TFormMain::ActionClearStatisticsExecute},
        {"&View", "Reset Status Data", "Clear Status data", QKeySequence(Qt::CTRL | Qt::Key_R),
         &TFormMain::ActionClearStatusDataExecute},
        {"&View", "Reset Sign Configuration", "Reset Sign Configuration to defaults",
         QKeySequence(Qt::CTRL | Qt::Key_C), &TFormMain::ActionResetSignConfigExecute},
        {"&View", "Reset Event Viewer", "Resets the Event Viewer", QKeySequence(Qt::CTRL | Qt::Key_E),
         &TFormMain::ActionResetEventViewerExecute},
        {"&Tools", "Log Viewer", "Display Log Viewer", QKeySequence(),
         &TFormMain::ActionShowLogViewerExecute},
    };
    for (const SettingsRow &row : rows) {
        QMenu *menu = menuNamed(menuBar(), row.menu);
        if (!row.caption) {
            // Separator rows get no action and no map entry.
            menu->addSeparator();
            continue;
        }
        auto *action = menu->addAction(QString::fromLatin1(row.caption));
        action->setStatusTip(QString::fromLatin1(row.hint));
        action->setShortcut(row.key);
        // Also added to the window, so its shortcut still fires while its menu is off.
        addAction(action);
        // The handler is copied into the lambda because row is a loop local.
        connect(action, &QAction::triggered, this, [this, handler = row.handler] { (this->*handler)(); });
        // Keyed by caption; FollowSettingsMenus finds entries by these exact strings, so a renamed
        // caption has to be renamed there too.
        m_settingsActions[row.caption] = action;
    }
    // ActionV would put the focus on the octal address field; it is never enabled.
    auto *actionV = new QAction(QStringLiteral("ActionV"), this);
    actionV->setEnabled(false);
    addAction(actionV);
    connect(actionV, &QAction::triggered, this, &TFormMain::ActionVExecute);
    m_settingsActions["ActionV"] = actionV;

    connect(m_actions[CM::actF12], &QAction::triggered, this, &TFormMain::ActionF12Execute);
    m_actions[CM::actConf]->setStatusTip(QStringLiteral("Configure current address"));
    connect(m_actions[CM::actConf], &QAction::triggered, this, &TFormMain::ActionConfExecute);
    connect(m_actions[CM::actResets], &QAction::triggered, this, &TFormMain::ClearAllClick);
}

// Only an idle window may change its settings or reset its data: a command, a script run, a replay
// or a seek would work on under the change. The settings keep their short cuts while the Configure
// menu is off, so each entry follows too.
void TFormMain::FollowSettingsMenus()
{
    // The F12 action's enabled state stands for the idle window. The Configure entries follow it
    // and the reset entries follow the resets action; a caption missing from the map is skipped.
    const bool settings = m_controls.enabled[CM::actF12];
    EnableConfigurationMenu(settings);
    for (const char *caption : {"Serial", "Timing", "Broadcasts", "Sign", "Performance"})
        if (const auto found = m_settingsActions.find(caption); found != m_settingsActions.end())
            found->second->setEnabled(settings);
    for (const char *caption : {"Reset All", "Reset Statistics", "Reset Status Data",
                                "Reset Sign Configuration", "Reset Event Viewer"})
        if (const auto found = m_settingsActions.find(caption); found != m_settingsActions.end())
            found->second->setEnabled(m_controls.enabled[CM::actResets]);
}

// ---------------------------------------------------------------------------------------------
// The settings dialogs

void TFormMain::ActionF12Execute()
{
    FormSelect->Reset();
    FormSelect->SetCaption("Select Configuration");
    FormSelect->AddItemObject("Serial", FormBasicConfig);
    FormSelect->AddItemObject("Timing", FormTimingConfig);
    FormSelect->AddItemObject("Broadcasts", FormBdcastConfig);
    FormSelect->AddItemObject("Sign", FormSignConfig);
    FormSelect->AddItemObject("Performance", FormAdvancedConfig);
    // Preselects the page chosen last time; it is updated only on OK.
    FormSelect->SetSelectedIndex(m_settingsPage);
    if (FormSelect->exec() != QDialog::Accepted)
        return;
    m_settingsPage = FormSelect->GetSelectedIndex();
    // Only a QDialog attached to the item is shown; anything else is ignored.
    if (auto *dialog = qobject_cast<QDialog *>(FormSelect->GetSelectedObject()))
        ShowSettingsDialog(dialog);
}

void TFormMain::ShowSettingsDialog(QDialog *dialog)
{
    // The sign dialog is told the mode before any of these dialogs runs, whichever one it is.
    FormSignConfig->SetMode(mode());
    if (dialog->exec() == QDialog::Accepted) {
        // In the IP modes the broadcaster, if any, and every station take the new settings; the
        // driver of the current mode, if any, takes them in any mode.
        if (mode() == modeIp || mode() == modeIpScript) {
            if (m_ipBroadcaster)
                m_ipBroadcaster->applySettings();
            m_ipStations->applySettingsAll();
        }
        if (CommsDriver *driver = m_modes->driver())
            driver->applySettings();
        if (dialog == FormSignConfig)
            applySignConfigResult(FormSignConfig->RadioButtonIPInfo->isChecked());
    }
    // Runs on Cancel too, so the controls always match the mode afterwards.
    UpdateControls();
}

// After OK in the sign configuration: the IP side rebuilds the station list, the serial side takes
// the address entered.
void TFormMain::applySignConfigResult(bool ipChosen)
{
    // Without LCC 0 nothing is applied at all.
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    if (!lcc)
        return;
    std::shared_ptr<Transponder> tpr = lcc->getTransponder(0);
    // The IP branch is taken when IP was chosen with the window off, or when an IP mode is active;
    // it needs transponder 0. Otherwise the serial branch runs even with a null transponder.
    if ((ipChosen && mode() == modeOff) || mode() == modeIp || mode() == modeIpScript) {
        if (!tpr)
            return;
        m_configChanged = true;
        m_configName = configuredByUser;
        m_ipConfigLoaded = false;
        RebuildIpStationList();
        return;
    }
    applySerialSignConfig(tpr.get());
}

bool TFormMain::anySerialDeviceConfigured(const Transponder *tpr)
{
    // Scans addresses 0 to 254; a null transponder gives false without a lookup.
    for (int address = 0; address <= 254 && tpr; ++address)
        if (tpr->isDeviceConfigured(static_cast<uint8_t>(address)))
            return true;
    return false;
}

// The serial side of OK in the sign configuration: the configuration name follows what is
// configured, and the address entered is put on display.
void TFormMain::applySerialSignConfig(const Transponder *tpr)
{
    // With no device configured, the name becomes "Not configured" and the changed flag stays
    // false.
    const bool configured = anySerialDeviceConfigured(tpr);
    m_configChanged = configured;
    m_configName = configured ? configuredByUser : notConfigured;
    m_serialConfigLoaded = false;
    // The value is set on the field and then passed through the user-change handler, so it acts as
    // if typed.
    iIntegerOutputOctAddress->setValue(FormSignConfig->GetAddress());
    iIntegerOutputOctAddressChangeUser(FormSignConfig->GetAddress());
}

// The device list is made again from the configured IP devices; the device entered in the sign
// dialog is put on display when it is listed, else the last one.
void TFormMain::RebuildIpStationList()
{
    {
        // Blocks ComboBoxIP's change signals while it is cleared and refilled, so the change
        // handler runs only once, below.
        const QSignalBlocker quiet(ComboBoxIP);
        ComboBoxIP->clear();
        if (std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0))
            if (std::shared_ptr<Transponder> tpr = lcc->getTransponder(0))
                for (const auto &[name, sign] : tpr->getStaticSignsByName())
                    AddIpStation(name);
        if (ComboBoxIP->count() == 0) {
            // With no listed station the device name becomes "UNKNOWN".
            m_ipStation = "UNKNOWN";
        } else {
            // Matches the exact text of the sign dialog's IP field; when it is not found, the last
            // entry is shown.
            int shown = ComboBoxIP->findText(FormSignConfig->MaskEditIPandPort->text());
            if (shown < 0)
                shown = ComboBoxIP->count() - 1;
            ComboBoxIP->setCurrentIndex(shown);
        }
    }
    // Called after the blocker's scope ends, so the windows follow the station now selected.
    ComboBoxIPChange();
}

void TFormMain::ActionSerialSettingsExecute()
{
    ShowSettingsDialog(FormBasicConfig);
}

void TFormMain::ActionTimingSettingsExecute()
{
    ShowSettingsDialog(FormTimingConfig);
}

void TFormMain::ActionBroadcastsExecute()
{
    ShowSettingsDialog(FormBdcastConfig);
}

void TFormMain::ActionSignExecute()
{
    ShowSettingsDialog(FormSignConfig);
}

void TFormMain::ActionAdvancedSettingsExecute()
{
    ShowSettingsDialog(FormAdvancedConfig);
}

// The sign configuration dialog of a Configure button, told the mode; true on OK.
bool TFormMain::signConfigAccepted()
{
    // The dialog is told the mode before it runs so it opens on the right side.
    FormSignConfig->SetMode(mode());
    return FormSignConfig->exec() == QDialog::Accepted;
}

// After OK on the serial side: what transponder 0 of LCC 0 holds now.
void TFormMain::serialDevicesConfigured()
{
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    // A missing LCC or transponder passes null, which applySerialSignConfig treats as nothing
    // configured.
    std::shared_ptr<Transponder> tpr = lcc ? lcc->getTransponder(0) : nullptr;
    applySerialSignConfig(tpr.get());
}

// After OK on the IP side: the devices were configured by hand and the station list is made again.
void TFormMain::ipDevicesConfigured()
{
    m_configChanged = true;
    m_configName = configuredByUser;
    // Clears the serial loaded flag, not the IP one; ActionIPConfigExecute clears the IP flag
    // itself.
    m_serialConfigLoaded = false;
    RebuildIpStationList();
}

// The Configure button of the device address group: the sign dialog on the serial side.
void TFormMain::ActionConfExecute()
{
    if (signConfigAccepted())
        serialDevicesConfigured();
    UpdateControls();
}

// The Configure button of the OFF panel: the sign dialog on the side it is left on.
void TFormMain::ActionDeviceConfigExecute()
{
    if (signConfigAccepted()) {
        // The side comes from the radio button the dialog was left on, not from the window's mode.
        if (FormSignConfig->RadioButtonIPInfo->isChecked())
            ipDevicesConfigured();
        else
            serialDevicesConfigured();
    }
    UpdateControls();
}

// The Configure button of the IP panel: the sign dialog for the IP devices; Cancel changes nothing.
void TFormMain::ActionIPConfigExecute()
{
    // Cancel returns before UpdateControls, unlike the other Configure buttons.
    if (!signConfigAccepted())
        return;
    m_ipConfigLoaded = false;
    ipDevicesConfigured();
    UpdateControls();
}

void TFormMain::ActionInformationExecute()
{
    // Made on first use and reused afterwards; raise brings an open viewer to the front.
    if (!FormViewConfig)
        FormViewConfig = new TFormViewConfig(this, ConfigurationManager::getInstance());
    FormViewConfig->show();
    FormViewConfig->raise();
}

void TFormMain::ActionShowLogViewerExecute()
{
    if (!FormResults)
        FormResults = new TFormResults(m_services.boxes, this);
    // Makes the viewer a separate top-level window rather than a child drawn inside the main one.
    FormResults->setWindowFlag(Qt::Window);
    FormResults->show();
    FormResults->raise();
}

void TFormMain::ActionVExecute()
{
    iIntegerOutputOctAddress->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Resets

void TFormMain::recreateDefaultSite()
{
    // Only a missing LCC 0 or transponder 0 is added, named unknownName; existing ones are left as
    // they are.
    COBS *site = COBS::getInstance();
    if (!site->getLCC(0))
        site->addLCC(0, Transponder::unknownName);
    if (std::shared_ptr<LCC> lcc = site->getLCC(0); lcc && !lcc->getTransponder(0))
        lcc->addTransponder(0, Transponder::unknownName);
}

void TFormMain::clearPolledTransponders()
{
    m_tprAddresses.clear();
    m_tprAddress = 0;
    m_lccNumber = 0;
    // Refills the transponder list from the now empty address list.
    FillTransponderList();
}

// The IP side of the device panels is on display.
bool TFormMain::ipSideShown() const
{
    // In OFF mode the side is the one chosen by the IP radio button.
    return mode() == modeIp || mode() == modeIpScript ||
           (mode() == modeOff && RadioButtonIPConfig->isChecked());
}

void TFormMain::ClearAllClick()
{
    // Statistics, events and the site are cleared first. The default site is recreated before the
    // device is put on display again, because that display looks up LCC 0 and transponder 0.
    if (!m_services.boxes->confirm("This will reset all data.\n\n Are you sure you want to continue?"))
        return;
    if (FormStatistics)
        FormStatistics->ResetStatistics();
    // The viewer forgets its rows with the events.
    FormEvent->ClearEvents();
    COBS *site = COBS::getInstance();
    // reset clears the status data and close drops the configuration; ActionClearStatusDataExecute
    // and ActionResetSignConfigExecute each use only one of the two.
    site->reset();
    site->close();
    m_cobsLoaded = false;
    clearPolledTransponders();
    recreateDefaultSite();
    removeAllIpStations();
    ComboBoxIP->clear();
    m_serialConfigLoaded = false;
    m_ipConfigLoaded = false;
    m_configChanged = false;
    m_configName = notConfigured;
    if (ipSideShown()) {
        ComboBoxIPChange();
    } else {
        // On the serial side address 1 is put on display, entered through the user-change handler.
        iIntegerOutputOctAddress->setValue(1);
        iIntegerOutputOctAddressChangeUser(1);
    }
    UpdateControls();
}

void TFormMain::ActionClearStatisticsExecute()
{
    if (m_services.boxes->confirm(
            "This will reset all statistics values.\n\nAre you sure you want to continue?") &&
        FormStatistics)
        FormStatistics->ResetStatistics();
    // The LCC tree is rebuilt on an HDLC link with a nonzero LCC number, whatever the answer to
    // the prompt.
    if (hdlcLink() && FormStatus && m_lccNumber != 0)
        if (std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(m_lccNumber))
            FormStatus->BuildLccTree(lcc.get());
}

void TFormMain::ActionClearStatusDataExecute()
{
    if (!m_services.boxes->confirm("This will reset all status data.\n\nAre you sure you want to continue?"))
        return;
    // Only the status data is reset; the configuration stays, and the device on display is
    // selected again.
    recreateDefaultSite();
    COBS::getInstance()->reset();
    m_cobsLoaded = false;
    if (ipSideShown())
        SelectIpDevice(ComboBoxIP->currentText().toLatin1().toStdString());
    else
        ApplyDeviceAddress(true);
}

void TFormMain::ActionResetSignConfigExecute()
{
    if (!m_services.boxes->confirm(
            "This will reset all sign configuration data.\n\nAre you sure you want to continue?"))
        return;
    // Only the configuration is dropped here, not the status data.
    COBS::getInstance()->close();
    recreateDefaultSite();
    m_serialConfigLoaded = false;
    removeAllIpStations();
    ComboBoxIP->clear();
    m_ipConfigLoaded = false;
    m_configChanged = false;
    m_configName = notConfigured;
    // When the site was loaded, the polled transponders are cleared and no device is put on
    // display. Otherwise the device is reset on whichever side is shown.
    if (m_cobsLoaded) {
        m_cobsLoaded = false;
        m_configName = notConfigured;
        clearPolledTransponders();
    } else if (ipSideShown()) {
        ComboBoxIPChange();
    } else {
        iIntegerOutputOctAddress->setValue(1);
        iIntegerOutputOctAddressChangeUser(1);
    }
    if (FormStatus)
        FormStatus->ResetDisplay();
    UpdateControls();
}

void TFormMain::ActionResetEventViewerExecute()
{
    if (m_services.boxes->confirm("This will clear all event history.\n\nAre you sure you want to continue?"))
        FormEvent->ClearEvents();
}

// The IP station of that name becomes the device on display.
void TFormMain::SelectIpDevice(const std::string &text)
{
    const int index = ComboBoxIP->findText(QString::fromLatin1(text.c_str()));
    // setCurrentIndex emits a change only when the index differs, so for the current station or a
    // name not listed the handler is called directly.
    if (index >= 0 && index != ComboBoxIP->currentIndex())
        ComboBoxIP->setCurrentIndex(index); // its change handler puts the windows on the station
    else
        ComboBoxIPChange();
    // The viewer's script statistics are those of the station.
    FormScript->SetDeviceIp(text);
}

// ---------------------------------------------------------------------------------------------
// Worker notifications

void TFormMain::OnLogFileChanged(intptr_t, intptr_t)
{
    // The status bar shows the log file, so it is redrawn when the file changes.
    UpdateStatusBar();
}

void TFormMain::OnVmsProgressDone(intptr_t, intptr_t)
{
    // Only TPR mode goes to the serial manager; every other mode, OFF included, goes to the IP
    // manager.
    if (mode() == modeTpr)
        m_modes->basicManager().onVmsProgressDone();
    else
        m_modes->ipManager().onVmsProgressDone();
}
