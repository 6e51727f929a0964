// The main window's side of the statistics window: it makes the window once, tells it the mode and
// the device the engineer selects and resets the statistics on entering a mode; "Communication
// Statistics" (F8) opens and closes it (TFormMainViewers.cpp).
#include "forms/main/TFormMain.h"
#include "forms/status/TFormStatistics.h"

#include "modes/ModeTable.h"

#include <QAction>

void TFormMain::CreateStatisticsWindow()
{
    FormStatistics = new TFormStatistics(m_services.boxes, this);
    FormStatistics->AddAlwaysOnTopItem();
    FormStatistics->SetMode(modeOff);

    ActionF8 = viewerAction("Communication Statistics", "Open Statistics Viewer", Qt::Key_F8);
    connect(ActionF8, &QAction::triggered, this, [this] { ActionF8Execute(); });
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
