#include "forms/signs/TFormVMSProgress.h"

#include "comms/manager/VmsProgressSteps.h"
#include "core/settings/Signaller.h"
#include "widgets/Fonts.h"
#include "widgets/Meter.h"

#include <QLabel>

namespace {
constexpr int fontPoints = 8;
}

TFormVMSProgress::TFormVMSProgress(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormVMSProgress"));
    setWindowTitle(QStringLiteral("VMS Progress"));
    setFont(fonts::design(fontPoints));
    setFixedSize(clientWidth, clientHeight);
    setModal(false);

    Label1 = new QLabel(QStringLiteral("Setting Face"), this);
    Label1->setGeometry(16, 16, 237, 18);
    ProgressBar = new Meter(this, QColor(0, 0, 255));
    ProgressBar->setGeometry(16, 44, 237, 20);
    // The part not yet filled is in the window colour.
    QPalette rest = ProgressBar->palette();
    rest.setColor(QPalette::Button, rest.color(QPalette::Window));
    ProgressBar->setPalette(rest);

    m_end.setSingleShot(true);
    connect(&m_step, &QTimer::timeout, this, &TFormVMSProgress::StepTimer);
    connect(&m_end, &QTimer::timeout, this, &TFormVMSProgress::ProgressTimer);
}

void TFormVMSProgress::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormVMSProgress::FormShow()
{
    if (QWidget *owner = parentWidget())
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    // Only this showing's own triggers run.
    stopTriggers();
    ProgressBar->setPosition(0);
    m_running = true;
    m_elapsed.start();
    m_step.start(vmsProgressSteps::stepInterval(m_interval));
    m_end.start(vmsProgressSteps::effectiveInterval(m_interval));
}

void TFormVMSProgress::StepTimer()
{
    if (!m_running)
        return;
    ProgressBar->setPosition(vmsProgressSteps::percentDone(m_elapsed.elapsed(), m_interval));
}

void TFormVMSProgress::ProgressTimer()
{
    // Once per showing: a late trigger after the end or after a close from outside does nothing.
    if (!m_running)
        return;
    stopTriggers();
    ProgressBar->setPosition(vmsProgressSteps::stepsPerInterval);
    Signaller::getInstance()->signalVmsProgressElapsed();
    close();
}

void TFormVMSProgress::stopTriggers()
{
    m_running = false;
    m_step.stop();
    m_end.stop();
}

void TFormVMSProgress::hideEvent(QHideEvent *event)
{
    stopTriggers();
    QDialog::hideEvent(event);
}
