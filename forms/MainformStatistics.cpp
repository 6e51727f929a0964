// The main window's side of the statistics window: it makes the window once, tells it the mode and
// the device the engineer selects, resets the statistics on entering a mode, and opens and closes it
// from "Communication Statistics" (F8).
#include "forms/Mainform.h"
#include "forms/Statsform.h"

#include "modes/ModeTable.h"
#include "widgets/IntegerField.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>

namespace {
constexpr const char *viewMenu = "&View";
} // namespace

void TFormMain::CreateStatisticsWindow()
{
    FormStatistics = new TFormStatistics(m_services.boxes, this);
    FormStatistics->AddAlwaysOnTopItem();
    FormStatistics->SetMode(modeOff);

    auto *action = new QAction(QStringLiteral("Communication Statistics"), this);
    action->setToolTip(QStringLiteral("Open Statistics Viewer"));
    action->setStatusTip(QStringLiteral("Open Statistics Viewer"));
    action->setShortcut(QKeySequence(Qt::Key_F8));
    QMenu *menu = nullptr;
    for (QAction *existing : menuBar()->actions())
        if (existing->text() == QString::fromLatin1(viewMenu))
            menu = existing->menu();
    if (!menu)
        menu = menuBar()->addMenu(QString::fromLatin1(viewMenu));
    menu->addAction(action);
    addAction(action);
    connect(action, &QAction::triggered, this, [this] { ActionF8Execute(); });
}

void TFormMain::ActionF8Execute()
{
    if (FormStatistics->isVisible()) {
        FormStatistics->close();
        return;
    }
    const int current = mode();
    const bool ipMode = current == modeIp || current == modeIpScript;
    const bool addressMode = current == modeTpr || current == modeMonitor5Byte || current == modeScript;
    // The LCC modes select their transponder once they keep one; until then the window keeps its own.
    if (!hdlcLink()) {
        if (ipMode || (!addressMode && RadioButtonIPConfig->isChecked()))
            FormStatistics->SetIPAddress(m_ipStation);
        else
            FormStatistics->SetAddress(static_cast<uint8_t>(iIntegerOutputOctAddress->value()));
    }
    FormStatistics->show();
    FormStatistics->raise();
}

void TFormMain::AnnounceStatisticsMode()
{
    if (mode() != modeOff)
        FormStatistics->ResetStatistics();
    FormStatistics->SetMode(mode());
}

void TFormMain::StatisticsDeviceSelected(bool ip)
{
    FormStatistics->SetMode(mode());
    if (ip)
        FormStatistics->SetIPAddress(m_ipStation);
    else
        FormStatistics->SetAddress(m_deviceAddress);
}

void TFormMain::StatisticsFollowControls()
{
    FormStatistics->ActionResetStatistics->setEnabled(m_controls.enabled[ControlMatrix::actResets]);
}
