// The viewer windows the main window opens and closes from its tool bar and the View menu (F8
// statistics, F9 device status, F10 events, F11 script viewer), the About window of the Help menu,
// and the order of the menus once every concern has added its entries.
#include "forms/main/TFormMain.h"

#include "forms/common/MessageBox.h"
#include "forms/script/TFormScript.h"
#include "forms/status/TFormStatistics.h"
#include "forms/status/TFormStatus.h"
#include "forms/tools/TFormEvent.h"
#include "forms/tools/TFormSystemInfo.h"
#include "modes/ModeTable.h"
#include "script/Processor.h"
#include "widgets/IntegerField.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QToolBar>

namespace {

using CM = ControlMatrix;

constexpr const char *noScriptViewerOnHdlc =
    "Function not yet implemented for NMCS2 Transponders!\r\nError Code: (008)";

// The modes that show the device on display by its serial address, and by its IP station.
bool serialAddressMode(int mode)
{
    return mode == modeTpr || mode == modeMonitor5Byte || mode == modeScript;
}

} // namespace

QAction *TFormMain::viewerAction(const char *caption, const char *hint, Qt::Key key)
{
    auto *action = new QAction(QString::fromLatin1(caption), this);
    action->setToolTip(QString::fromLatin1(hint));
    action->setStatusTip(QString::fromLatin1(hint));
    action->setShortcut(QKeySequence(key));
    action->setIconText(QKeySequence(key).toString());
    addAction(action);
    return action;
}

void TFormMain::SetUpViewers()
{
    SystemInformation = new TFormSystemInfo(this);

    ActionF11 = viewerAction("Script Viewer", "Open Script viewer", Qt::Key_F11);
    connect(ActionF11, &QAction::triggered, this, [this] { ActionF11Execute(); });

    // The viewer tool bar: the four windows, then the settings selection.
    ViewerToolBar = addToolBar(QStringLiteral("Viewers"));
    ViewerToolBar->setObjectName(QStringLiteral("ViewerToolBar"));
    for (QAction *viewer : {ActionF8, ActionF9, ActionF10, ActionF11})
        ViewerToolBar->addAction(viewer);
    ViewerToolBar->addSeparator();
    ViewerToolBar->addAction(m_actions[CM::actF12]);

    SystemInformation1 = new QAction(QStringLiteral("About..."), this);
    connect(SystemInformation1, &QAction::triggered, this, [this] { SystemInformation1Click(); });
}

// The menus in the order the engineer knows them; each concern added its entries as it was set up.
void TFormMain::ArrangeMenus()
{
    const auto settings = [this](const char *caption) { return m_settingsActions.at(caption); };
    QAction *filterOnType = nullptr;
    for (QAction *a : MenuNamed("&View")->actions())
        if (a->menu() && a->text() == QStringLiteral("Filter On Type"))
            filterOnType = a;
    // nullptr stands for a separator.
    const std::vector<std::pair<const char *, std::vector<QAction *>>> menus = {
        {"&Mode",
         {m_actions[CM::actF2], m_actions[CM::actF3], m_actions[CM::actF4], m_actions[CM::actF5],
          m_actions[CM::actF6], m_actions[CM::actF7], nullptr, ActionReplayPlay, ActionReplayPause,
          ActionReplayStep, ActionReplayStop, ActionReplaySpeed, Rec1, nullptr, m_actions[CM::actAutoStep],
          m_actions[CM::actAbort]}},
        {"&View",
         {ActionF8, ActionF9, ActionF10, ActionF11, settings("Information"), nullptr, ActionAutoScroll,
          ActionDeleteLogs, ActionRefreshLogs, nullptr, settings("Reset All"), settings("Reset Statistics"),
          settings("Reset Status Data"), settings("Reset Sign Configuration"), settings("Reset Event Viewer"),
          nullptr, ActionShowFilterForm, ActionFilterOnAddress, filterOnType}},
        {"&Configure",
         {settings("Serial"), settings("Timing"), settings("Broadcasts"), settings("Sign"),
          settings("Performance")}},
        {"&Tools", {m_actions[CM::actShowTerminal], settings("Log Viewer"), ActionPellvane}},
        {"&Help", {ActionReadMe, ActionUserManual, SystemInformation1}},
    };
    for (const auto &[caption, entries] : menus) {
        QMenu *menu = MenuNamed(caption);
        for (QAction *a : menu->actions())
            menu->removeAction(a);
        for (QAction *a : entries) {
            if (a)
                menu->addAction(a);
            else
                menu->addSeparator();
        }
    }
    // The menu bar: File, Mode, View, Configure, Tools, Help.
    std::vector<QAction *> bar;
    for (const char *caption : {"&File", "&Mode", "&View", "&Configure", "&Tools", "&Help"})
        bar.push_back(MenuNamed(caption)->menuAction());
    for (QAction *a : bar)
        menuBar()->removeAction(a);
    for (QAction *a : bar)
        menuBar()->addAction(a);
}

void TFormMain::ActionF9Execute()
{
    if (FormStatus->isVisible()) {
        FormStatus->hide();
        return;
    }
    const int m = mode();
    const auto octalAddress = static_cast<uint8_t>(iIntegerOutputOctAddress->value());
    if (hdlcLink())
        FormStatus->SetAddress(m_tprAddress);
    else if (ModeTable::ipLinkAfterLeaving(m))
        FormStatus->SetIpAddress(m_ipStation);
    else if (serialAddressMode(m) || !RadioButtonIPConfig->isChecked())
        FormStatus->SetAddress(octalAddress);
    else
        FormStatus->SetIpAddress(m_ipStation);
    FormStatus->show();
    FormStatus->raise();
}

void TFormMain::ActionF8Execute()
{
    if (FormStatistics->isVisible()) {
        FormStatistics->close();
        return;
    }
    const int m = mode();
    if (hdlcLink()) {
        FormStatistics->SetLCCNumber(static_cast<uint8_t>(m_lccNumber));
        FormStatistics->SetAddress(m_tprAddress);
    } else if (m == modeIp || m == modeIpScript) {
        FormStatistics->SetIPAddress(m_ipStation);
    } else if (serialAddressMode(m) || !RadioButtonIPConfig->isChecked()) {
        FormStatistics->SetAddress(static_cast<uint8_t>(iIntegerOutputOctAddress->value()));
    } else {
        FormStatistics->SetIPAddress(m_ipStation);
    }
    FormStatistics->show();
    FormStatistics->raise();
}

// The script viewer shows the script statistics of the station or address the script works on.
void TFormMain::ActionF11Execute()
{
    if (FormScript->isVisible()) {
        FormScript->close();
    } else if (hdlcLink()) {
        showBox(noScriptViewerOnHdlc, static_cast<int>(MessageBox::Icon::Error));
    } else {
        UpdateScriptStatus();
        const int m = mode();
        if (m == modeIpScript)
            FormScript->SetDeviceIp(m_ipStation);
        else if (m == modeScript)
            FormScript->SetDeviceAddress(m_deviceAddress);
        else if (m_processor->isIpScript() || RadioButtonIPConfig->isChecked())
            FormScript->SetDeviceIp(m_ipStation);
        else
            FormScript->SetDeviceAddress(m_deviceAddress);
        FormScript->show();
        FormScript->raise();
    }
    UpdateControls();
}

void TFormMain::SystemInformation1Click()
{
    SystemInformation->show();
    SystemInformation->raise();
}
