/*
 * Builds the frameless, always-on-top start-up window: a raised panel fills the fixed client area
 * and stacks the title, version label, status label and percent meter in one vertical layout. The
 * version label, status label and meter are public members that the owning window fills in while
 * it starts up. The stretch keeps the title and version at the top and the status and meter at the
 * bottom.
 */
#include "forms/main/TSplashDialog.h"

#include "widgets/Fonts.h"
#include "widgets/Meter.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int titlePixels = 29;
constexpr int textPixels = 11;
constexpr int meterHeight = 16;

QFont pixelFont(int pixels, bool bold)
{
    QFont font = fonts::design();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}
} // namespace

TSplashDialog::TSplashDialog(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
{
    setFixedSize(clientWidth, clientHeight);
    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setGeometry(0, 0, clientWidth, clientHeight);

    auto *title = new QLabel(QStringLiteral("Quarnel"), panel);
    title->setFont(pixelFont(titlePixels, true));
    VersionLabel = new QLabel(panel);
    VersionLabel->setFont(pixelFont(textPixels, false));
    LabelStatus = new QLabel(panel);
    LabelStatus->setFont(pixelFont(textPixels, true));
    OvcMeterPercent = new Meter(panel);
    // The meter is two pixels narrower than the panel to match the layout's one-pixel left and
    // right margins, so it spans the panel's inside width exactly.
    OvcMeterPercent->setFixedSize(clientWidth - 2, meterHeight);

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 8, 1, 1);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(VersionLabel, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addWidget(LabelStatus, 0, Qt::AlignHCenter);
    layout->addWidget(OvcMeterPercent);
}
