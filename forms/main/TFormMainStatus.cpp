// The main window's side of the status window: it makes the window, keeps it on the device and the
// mode of the main window, forwards the device-changed notifications and refreshes it once a second
// while it is up or a transponder link runs.
#include "comms/hdlc/SecondaryStation.h"
#include "comms/hdlc/SlaveLookup.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/SignFamily.h"
#include "core/settings/Configuration.h"
#include "core/settings/Messages.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMI94xx.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicMS3Int.h"
#include "devices/DynamicMS3Normal.h"
#include "devices/DynamicMS4Int.h"
#include "devices/DynamicMS4Normal.h"
#include "devices/DynamicVMS.h"
#include "forms/main/TFormMain.h"
#include "forms/status/TFormStatus.h"
#include "modes/ModeMachine.h"
#include "modes/ModeTable.h"

#include <QAction>
#include <QEvent>

#include <functional>
#include <utility>

namespace {

constexpr int statusTableMs = 1000;

// Tells when the window it watches is shown or hidden.
class VisibilityWatch : public QObject {
public:
    explicit VisibilityWatch(std::function<void()> changed) : m_changed(std::move(changed)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

// "a.b.c.d:port" of a notification's address and port.
std::string ipName(intptr_t address, intptr_t port)
{
    const auto a = static_cast<uint32_t>(address);
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
           std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF) + ":" + std::to_string(port);
}

bool deviceUpdatesReachStatus(int mode)
{
    return mode != modeLcc && mode != modeMonitorHdlc;
}

} // namespace

void TFormMain::CreateStatusForm()
{
    FormStatus = new TFormStatus(this, MS4FontLookUp360mm.get(), SPLookup.get(), LPLookup.get(),
                                 BS4730LookUp.get(), AspectLookUp.get(), m_services.boxes);
    ActionF9 = viewerAction("Sign Status", "Open Status Viewer", Qt::Key_F9);
    connect(ActionF9, &QAction::triggered, this, &TFormMain::ActionF9Execute);
    TimerUpdateTable.setInterval(statusTableMs);
    connect(&TimerUpdateTable, &QTimer::timeout, this, &TFormMain::TimerUpdateTableTimer);
    m_statusWatch = std::make_unique<VisibilityWatch>([this] { FollowStatusTimer(); });
    FormStatus->installEventFilter(m_statusWatch.get());
}

// The status table is refreshed once a second while the status window is up, and always on a
// transponder link, whose ticks also carry the stations' link flags into the site. A hidden
// window has nothing to refresh: the timer waits, and the window is refreshed the moment it comes
// up, so it never shows older data than a running timer would have left in it.
void TFormMain::FollowStatusTimer()
{
    const bool shown = FormStatus && FormStatus->isVisible();
    const bool needed = !m_destroyed && FormStatus && (shown || hdlcLink());
    if (needed == TimerUpdateTable.isActive())
        return;
    if (!needed) {
        TimerUpdateTable.stop();
        return;
    }
    if (shown)
        TimerUpdateTableTimer();
    TimerUpdateTable.start();
}

// The mode, then the device of the main window.
void TFormMain::FollowStatusForm()
{
    FollowStatusTimer();
    if (!FormStatus)
        return;
    FormStatus->SetMode(mode());
    if (ModeTable::ipLinkAfterLeaving(mode()))
        FormStatus->SetIpAddress(m_ipStation);
    else if (mode() != modeLcc && mode() != modeMonitorHdlc)
        FormStatus->SetAddress(m_deviceAddress);
}

void TFormMain::OnDeviceUpdate(intptr_t address, intptr_t code)
{
    if (FormStatus && deviceUpdatesReachStatus(mode()))
        FormStatus->UpdateMessage(static_cast<uint8_t>(address), static_cast<int>(code));
}

void TFormMain::OnIpDeviceUpdate(uint32_t message, intptr_t address, intptr_t port)
{
    const int code = ipDeviceUpdateCode(message);
    if (!FormStatus || !deviceUpdatesReachStatus(mode()) || code < 0)
        return;
    const std::string name = ipName(address, port);
    Configuration *settings = Configuration::getInstance();
    const bool broadcast = code == 0x27 || code == 0x2A;
    // The UDP broadcasts come under the multicast address, every other update only for the station
    // on display in the main window.
    if (broadcast && settings->getIPBroadcastMethod() == statusTables::udpBroadcastMethod) {
        if (name == settings->getMulticastAddress())
            FormStatus->UpdateIpMessage(name, code);
        return;
    }
    if (name == m_ipStation)
        FormStatus->UpdateIpMessage(m_ipStation, code);
}

void TFormMain::TimerUpdateTableTimer()
{
    if (!FormStatus || m_destroyed)
        return;
    if (hdlcLink()) {
        // The polled transponders take their stations' link flags; only then are their nodes drawn.
        std::shared_ptr<LCC> lcc = m_lccNumber != 0 ? COBS::getInstance()->getLCC(m_lccNumber) : nullptr;
        if (lcc && m_modes->hdlcDriver()) {
            for (uint8_t address : polledTransponders()) {
                std::shared_ptr<Transponder> transponder = lcc->getTransponder(address);
                const SecondaryStation *station = m_sdlcStations->getEnabledStation(address);
                if (!transponder || !station)
                    continue;
                bool connected = false;
                bool responding = false;
                station->getLinkFlags(connected, responding);
                transponder->setLinkConnected(connected);
                transponder->setLinkResponding(responding);
                FormStatus->UpdateTransponderNodes(transponder.get());
            }
        }
        FormStatus->UpdateLcc(lcc.get());
        return;
    }
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    std::shared_ptr<Transponder> transponder = lcc ? lcc->getTransponder(0) : nullptr;
    if (!transponder)
        return;
    const DynamicSign *device = ModeTable::ipLinkAfterLeaving(mode())
                                    ? transponder->getDynamicSignByName(m_ipStation)
                                    : transponder->getDynamicSign(m_deviceAddress);
    // By the kind of the device on display: a one-part kind refreshes nothing unless the device is
    // of that kind; the two-part kinds and the others keep the message grid current.
    bool shown = false;
    switch (m_deviceKind) {
    case sfEMI:
        if (auto *emi = dynamic_cast<const DynamicEMI *>(device); (shown = emi != nullptr))
            FormStatus->UpdateEmiResults(emi);
        else
            return;
        break;
    case sfEMS:
        if (auto *ems = dynamic_cast<const DynamicEMS *>(device); (shown = ems != nullptr))
            FormStatus->UpdateEmsResults(ems);
        else
            return;
        break;
    case sfVMS:
        if (auto *vms = dynamic_cast<const DynamicVMS *>(device); (shown = vms != nullptr))
            FormStatus->UpdateVmsResults(vms);
        else
            return;
        break;
    case sfEMI94xx:
        if (auto *emi94xx = dynamic_cast<const DynamicEMI94xx *>(device); (shown = emi94xx != nullptr))
            FormStatus->UpdateEmi94xxResults(emi94xx);
        else
            return;
        break;
    case sfMS3:
        if (auto *ms3 = dynamic_cast<const DynamicMS3Normal *>(device)) {
            FormStatus->UpdateMs3Results(ms3);
            shown = true;
        } else if (auto *ms3Int = dynamic_cast<const DynamicMS3Int *>(device)) {
            FormStatus->UpdateMs3IntResults(ms3Int);
            shown = true;
        }
        break;
    case sfMS4:
        if (auto *ms4 = dynamic_cast<const DynamicMS4Normal *>(device)) {
            FormStatus->UpdateMs4Results(ms4);
            shown = true;
        } else if (auto *ms4Int = dynamic_cast<const DynamicMS4Int *>(device)) {
            FormStatus->UpdateMs4IntResults(ms4Int);
            shown = true;
        }
        break;
    default:
        break;
    }
    FormStatus->UpdateMessageGrid(transponder.get());
    if (shown)
        FormStatus->UpdateDynamicData(device);
}
