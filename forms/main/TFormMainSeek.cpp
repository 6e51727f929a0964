#include "forms/main/TFormMain.h"

#include "comms/link/CommsDriver.h"
#include "comms/manager/AddressSeekManager.h"
#include "core/log/LinkType.h"
#include "core/settings/Configuration.h"
#include "forms/common/MessageBox.h"
#include "modes/ModeMachine.h"
#include "widgets/IntegerField.h"

#include <QAction>
#include <QMessageBox>

#include <cstdio>

// The address seek: the seek manager borrows the serial driver of the mode, asks one address
// after another, and reports found, failed or aborted back here.

namespace {

using CM = ControlMatrix;

constexpr int seekIdle = 0;
constexpr int seekRunningTag = 1;

} // namespace

bool TFormMain::seekRunning() const
{
    const auto found = m_actions.find(CM::actSeek);
    return found != m_actions.end() && found->second->data().toInt() == seekRunningTag;
}

int TFormMain::askSeekBox(const char *caption, const std::string &text, bool question)
{
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::NoIcon, QString::fromLatin1(caption),
                    QString::fromLatin1(text.c_str()),
                    question ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Ok,
                    this);
    if (question)
        box.setDefaultButton(QMessageBox::No);
    // When nobody may be there (the program ends on a signal), a question is cancelled.
    return m_services.boxes->showOwn(text, [&box] { return box.exec(); },
                                     question ? int(QMessageBox::Cancel) : int(QMessageBox::Ok));
}

void TFormMain::startSeekAddress(int address)
{
    CommsDriver *driver = m_modes->driver();
    if (!driver)
        return;
    m_seekManager->setDriver(driver);
    driver->setListener(m_seekManager.get());
    // One try per address: a silent address is passed after one reply time-out.
    driver->setRetries(0);
    m_seekManager->start(static_cast<uint8_t>(address));
}

void TFormMain::endSeekAddress()
{
    m_seekEnding = false;
    CommsDriver *driver = m_modes->driver();
    if (!driver)
        return;
    driver->setRetries(Configuration::getInstance()->getSerialRetries());
    driver->setListener(m_modes->manager());
}

void TFormMain::abortSeekAddress()
{
    m_seekManager->abort();
}

void TFormMain::seekAddressAborted()
{
    endSeekAddress();
}

// The seek is offered by the serial sign mode only, whose driver the mode machine owns.
void TFormMain::ActionSeekExecute()
{
    QAction *seek = m_actions[CM::actSeek];
    if (!seekRunning()) {
        if (m_seekEnding || mode() != modeTpr || !m_modes->driver())
            return;
        seek->setData(seekRunningTag);
        seek->setText(QStringLiteral("&STOP"));
        // The seek starts after the address shown; 255 is taken as 1.
        startSeekAddress(iIntegerOutputOctAddress->value() + 1);
        UpdateControls();
        return;
    }
    abortSeekAddress();
    // The driver is given back when the outstanding request has ended (aborted).
    m_seekEnding = true;
    seek->setData(seekIdle);
    seek->setText(QStringLiteral("&SEEK"));
    UpdateControls();
}

void TFormMain::stopSeekOnLeave()
{
    if (!seekRunning() && !m_seekEnding)
        return;
    abortSeekAddress();
    m_actions[CM::actSeek]->setData(seekIdle);
    m_actions[CM::actSeek]->setText(QStringLiteral("&SEEK"));
    // The mode's driver is gone with the mode; nothing is left to give back.
    m_seekManager->setDriver(nullptr);
    m_seekEnding = false;
}

void TFormMain::OnSeekFound(intptr_t address, intptr_t)
{
    // A stopped seek whose outstanding request was answered found a device all the same; a seek
    // of a mode that has been left has nothing more to give back.
    if (!seekRunning() && !m_seekEnding)
        return;
    const int found = static_cast<int>(address & 0xFF);
    char text[96];
    std::snprintf(text, sizeof text,
                  "Device found at address %03o (0x%02X)\n\nDo you want to continue searching?", found,
                  found);
    const int answer = askSeekBox("SEEK SUCCESSFUL!", text, true);
    // The engineer may have left the mode while the box was up.
    if (!seekRunning() && !m_seekEnding)
        return;
    if (answer == QMessageBox::Yes) {
        // Going on after a Stop: the seek runs again, and the button stops it as before.
        const bool wasStopped = !seekRunning();
        m_seekEnding = false;
        m_actions[CM::actSeek]->setData(seekRunningTag);
        m_actions[CM::actSeek]->setText(QStringLiteral("&STOP"));
        startSeekAddress(found + 1);
        if (wasStopped)
            UpdateControls();
        return;
    }
    if (answer == QMessageBox::No)
        setBothAddressFields(found);
    m_actions[CM::actSeek]->setData(seekIdle);
    m_actions[CM::actSeek]->setText(QStringLiteral("&SEEK"));
    endSeekAddress();
    ApplyDeviceAddress(true);
}

void TFormMain::OnSeekFailed(intptr_t, intptr_t)
{
    if (!seekRunning()) {
        OnSeekAborted(0, 0);
        return;
    }
    askSeekBox("SEEK FAILED!", "No devices found", false);
    m_actions[CM::actSeek]->setData(seekIdle);
    m_actions[CM::actSeek]->setText(QStringLiteral("&SEEK"));
    endSeekAddress();
    UpdateControls();
}

void TFormMain::OnSeekAborted(intptr_t, intptr_t)
{
    // Only a seek of this mode that was stopped, or still runs, has a driver to give back.
    if (!m_seekEnding && !seekRunning())
        return;
    m_actions[CM::actSeek]->setData(seekIdle);
    m_actions[CM::actSeek]->setText(QStringLiteral("&SEEK"));
    seekAddressAborted();
    UpdateControls();
}
