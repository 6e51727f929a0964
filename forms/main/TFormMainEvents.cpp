#include "forms/main/TFormMain.h"

#include "forms/tools/TFormEvent.h"
#include "modes/ModeTable.h"

#include <QAction>

void TFormMain::CreateEventWindow()
{
    FormEvent = new TFormEvent(m_services.boxes, nullptr, this);
    FormEvent->AddAlwaysOnTopItem();
    FormEvent->SetMode(modeOff);

    ActionF10 = viewerAction("Event Viewer", "Open Event Viewer", Qt::Key_F10);
    connect(ActionF10, &QAction::triggered, this, [this] { ActionF10Execute(); });
}

// F10 opens the viewer on the current mode's events, and closes it when it is open.
void TFormMain::ActionF10Execute()
{
    if (FormEvent->isVisible()) {
        FormEvent->close();
        return;
    }
    FormEvent->SetMode(mode());
    FormEvent->show();
    FormEvent->raise();
}

// The terminal mode keeps the viewer on the mode it had.
void TFormMain::AnnounceEventMode()
{
    if (mode() != modeTerminal)
        FormEvent->SetMode(mode());
}

// The event ids are 64 bits wide: they travel in the first parameter whole.
void TFormMain::OnEventAdded(intptr_t id, intptr_t)
{
    FormEvent->EventAdded(static_cast<uint64_t>(id));
}

void TFormMain::OnEventUpdated(intptr_t id, intptr_t)
{
    FormEvent->EventUpdated(static_cast<uint64_t>(id));
}

void TFormMain::OnEventRemoved(intptr_t id, intptr_t)
{
    FormEvent->EventRemoved(static_cast<uint64_t>(id));
}

void TFormMain::OnSubEventAdded(intptr_t id, intptr_t index)
{
    FormEvent->SubEventAdded(static_cast<uint64_t>(id), static_cast<int32_t>(index));
}

void TFormMain::OnSubEventUpdated(intptr_t id, intptr_t index)
{
    FormEvent->SubEventUpdated(static_cast<uint64_t>(id), static_cast<int32_t>(index));
}

void TFormMain::OnSubEventRemoved(intptr_t id, intptr_t index)
{
    FormEvent->SubEventRemoved(static_cast<uint64_t>(id), static_cast<int32_t>(index));
}
