#include "Fifoform.h"

#include "widgets/Fonts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

constexpr int kClientWidth = 365;
constexpr int kClientHeight = 175;
constexpr int kListWidth = 85;
constexpr int kMargin = 4;
constexpr int kFontPoints = 8;
constexpr int kUartTickInterval = 1;
constexpr int kUartPageStep = 1;
constexpr int kLatencyTickInterval = 16;
constexpr int kLatencyPageStep = 10;

const char *const kUnsupportedText = "This COM Port is attached to an unsupported converter type.";
// A value the port does not offer, or that could not be read.
const char *const kNotAvailableText = "N/A";
const std::string kRulesNotUsedText = "The settings kept for the ports' next starts are not used: ";
const char *const kReceiveCaption = "Receive Buffer:";
// Room for the widest value text, so that a value label never cuts its text.
const char *const kWidestValueText = "0000";

QSlider *makeSlider(QWidget *parent, int first, int last)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(first, last);
    slider->setValue(first);
    slider->setTickPosition(QSlider::TicksBelow);
    return slider;
}

// A caption with its value label beside it.
QHBoxLayout *captionRow(QLabel *caption, QLabel *value)
{
    auto *row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(value);
    row->addStretch();
    return row;
}

} // namespace

TFormPellvane::TFormPellvane(std::filesystem::path root, UartIoctl &ioctl, PortMessages &messages,
                             QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_tree(std::move(root)), m_ioctl(ioctl),
      m_messages(messages)
{
    setWindowTitle(QStringLiteral("Port Control"));
    setFont(fonts::design(kFontPoints));
    setFixedSize(kClientWidth, kClientHeight);

    ListBox1 = new QListWidget(this);
    ListBox1->setFixedWidth(kListWidth);
    CheckBoxUseFIFOBuffer = new QCheckBox(QStringLiteral("Use FIFO buffer (16550 compatible UART)"), this);
    LabelRxBuffer = new QLabel(QString::fromLatin1(kReceiveCaption), this);
    Label3 = new QLabel(this);
    Label3->setMinimumWidth(Label3->fontMetrics().horizontalAdvance(QString::fromLatin1(kWidestValueText)));
    TrackBarRxBuffer = makeSlider(this, PortSettings::firstPosition(PortSetting::ReceiveTrigger),
                                  PortSettings::lastPosition(PortSetting::ReceiveTrigger));
    LabelTxBuffer = new QLabel(QStringLiteral("Transmit Buffer:"), this);
    Label4 = new QLabel(this);
    Label4->setMinimumWidth(Label3->minimumWidth());
    TrackBarTxBuffer = makeSlider(this, PortSettings::firstPosition(PortSetting::TransmitFifo),
                                  PortSettings::lastPosition(PortSetting::TransmitFifo));
    ButtonEnumerate = new QPushButton(QStringLiteral("Enumerate"), this);
    ButtonEnumerate->setVisible(false);
    ButtonSet = new QPushButton(QStringLiteral("Set"), this);
    ButtonSet->setEnabled(false);
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    LabelKeptSettings = new QLabel(this);
    LabelKeptSettings->setWordWrap(true);
    // The room between the settings and the buttons is the text's.
    LabelKeptSettings->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelKeptSettings->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    auto *settings = new QVBoxLayout;
    settings->setSpacing(2);
    settings->addWidget(CheckBoxUseFIFOBuffer);
    settings->addLayout(captionRow(LabelRxBuffer, Label3));
    settings->addWidget(TrackBarRxBuffer);
    settings->addLayout(captionRow(LabelTxBuffer, Label4));
    settings->addWidget(TrackBarTxBuffer);
    settings->addWidget(LabelKeptSettings);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonEnumerate);
    buttons->addStretch();
    buttons->addWidget(ButtonSet);
    buttons->addWidget(ButtonClose);
    settings->addLayout(buttons);
    auto *window = new QHBoxLayout(this);
    window->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    window->addWidget(ListBox1);
    window->addLayout(settings);

    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(CheckBoxUseFIFOBuffer, &QCheckBox::clicked, this, &TFormPellvane::CheckBoxUseFIFOBufferClick);
    connect(TrackBarRxBuffer, &QSlider::valueChanged, this, &TFormPellvane::TrackBarRxBufferChange);
    connect(TrackBarTxBuffer, &QSlider::valueChanged, this, &TFormPellvane::TrackBarTxBufferChange);
    connect(ButtonEnumerate, &QPushButton::clicked, this, [this] { ButtonEnumerateClick(); });
    connect(ButtonSet, &QPushButton::clicked, this, [this] { ButtonSetClick(); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
}

void TFormPellvane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // Once the window is on the screen, so that a message of the first port's comes over it.
        QMetaObject::invokeMethod(this, &TFormPellvane::FormShow, Qt::QueuedConnection);
    }
}

void TFormPellvane::FormShow()
{
    // The ports are shown with the values they hold now when the rules file cannot be used.
    showRulesProblem();
    ButtonEnumerateClick();
    // Selecting the first port shows it (ListBox1Click).
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

void TFormPellvane::ButtonEnumerateClick()
{
    ListBox1->clear();
    for (const std::string &port : m_tree.listPorts())
        ListBox1->addItem(QString::fromLatin1(port.c_str()));
    ButtonEnumerate->setEnabled(false);
    ButtonSet->setEnabled(true);
}

void TFormPellvane::showRulesProblem()
{
    const std::string problem = m_tree.rulesProblem();
    LabelKeptSettings->setText(problem.empty() ? QString()
                                               : QString::fromStdString(kRulesNotUsedText + problem + "."));
}

void TFormPellvane::enableSettings(bool enabled)
{
    for (QWidget *control :
         std::initializer_list<QWidget *>{CheckBoxUseFIFOBuffer, TrackBarRxBuffer, TrackBarTxBuffer,
                                          LabelRxBuffer, LabelTxBuffer, ButtonSet})
        control->setEnabled(enabled);
}

void TFormPellvane::ListBox1Click()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item)
        return;
    const std::string port = item->text().toLatin1().toStdString();
    m_settings = PortSettings(m_tree.readPort(port), m_setForNow.contains(port));
    enableSettings(true);
    switch (m_settings.reading().kind) {
    case PortKind::StandardUart:
        showUart();
        break;
    case PortKind::UsbConverter:
        showLatencyTimer();
        break;
    case PortKind::Unsupported:
        // Back to the window's first look, every setting disabled.
        showFifoLayout();
        enableSettings(false);
        Label3->clear();
        Label4->clear();
        m_messages.showMessage(kUnsupportedText);
        break;
    }
}

PortSetting TFormPellvane::receiveSetting() const
{
    return m_settings.reading().kind == PortKind::UsbConverter ? PortSetting::LatencyTimer
                                                               : PortSetting::ReceiveTrigger;
}

void TFormPellvane::setSlider(QSlider *slider, QLabel *label, PortSetting setting)
{
    const QSignalBlocker quiet(slider);
    slider->setRange(PortSettings::firstPosition(setting), PortSettings::lastPosition(setting));
    // A value off the scale keeps its own text; the slider stands at the nearest position.
    const std::optional<int> value = m_settings.shown(setting);
    slider->setValue(value ? PortSettings::positionOf(setting, *value) : slider->minimum());
    label->setText(value ? QString::number(*value) : QString::fromLatin1(kNotAvailableText));
}

// The captions, scales and rows of a UART, which are also the window's first look.
void TFormPellvane::showFifoLayout()
{
    LabelRxBuffer->setText(QString::fromLatin1(kReceiveCaption));
    TrackBarRxBuffer->setTickInterval(kUartTickInterval);
    TrackBarRxBuffer->setPageStep(kUartPageStep);
    showTransmitRow(true);
    setSlider(TrackBarTxBuffer, Label4, PortSetting::TransmitFifo);
    setSlider(TrackBarRxBuffer, Label3, PortSetting::ReceiveTrigger);
}

void TFormPellvane::showUart()
{
    showFifoLayout();
    CheckBoxUseFIFOBuffer->setChecked(m_settings.fifoInUse());
    CheckBoxUseFIFOBuffer->setEnabled(m_settings.reading().transmitFifo ||
                                      m_settings.reading().receiveTrigger);
    updateFifoSliders();
}

void TFormPellvane::showTransmitRow(bool visible)
{
    for (QWidget *control : std::initializer_list<QWidget *>{LabelTxBuffer, Label4, TrackBarTxBuffer})
        control->setVisible(visible);
}

void TFormPellvane::updateFifoSliders()
{
    // The sizes of an unused FIFO are one byte each; a value the port does not offer stays put.
    const bool inUse = m_settings.fifoInUse();
    TrackBarTxBuffer->setEnabled(inUse && m_settings.reading().transmitFifo.has_value());
    TrackBarRxBuffer->setEnabled(inUse && m_settings.reading().receiveTrigger.has_value());
}

void TFormPellvane::showLatencyTimer()
{
    CheckBoxUseFIFOBuffer->setEnabled(false);
    CheckBoxUseFIFOBuffer->setChecked(false);
    LabelRxBuffer->setText(QStringLiteral("Latency Timer:"));
    TrackBarRxBuffer->setTickInterval(kLatencyTickInterval);
    TrackBarRxBuffer->setPageStep(kLatencyPageStep);
    showTransmitRow(false);
    TrackBarTxBuffer->setEnabled(false);
    setSlider(TrackBarRxBuffer, Label3, PortSetting::LatencyTimer);
    TrackBarRxBuffer->setEnabled(m_settings.reading().latencyTimer.has_value());
}

void TFormPellvane::CheckBoxUseFIFOBufferClick(bool checked)
{
    m_settings.chooseFifoInUse(checked);
    updateFifoSliders();
}

void TFormPellvane::TrackBarRxBufferChange(int position)
{
    const PortSetting setting = receiveSetting();
    m_settings.choosePosition(setting, position);
    Label3->setText(QString::number(PortSettings::valueAt(setting, position)));
}

void TFormPellvane::TrackBarTxBufferChange(int position)
{
    m_settings.choosePosition(PortSetting::TransmitFifo, position);
    Label4->setText(QString::number(PortSettings::valueAt(PortSetting::TransmitFifo, position)));
}

void TFormPellvane::ButtonSetClick()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item)
        return;
    const std::string port = item->text().toLatin1().toStdString();
    const SetFailures failures = m_settings.apply(port, m_tree, m_ioctl);
    // Whether the settings were kept is the window's to say; a setting the port refused gets a box.
    // A port set for now no longer holds what its rule keeps; one that every write reached and whose
    // rule keeps what it holds does again.
    if (failures.notKept.empty()) {
        showRulesProblem();
        if (failures.writes.empty())
            m_setForNow.erase(port);
    } else {
        LabelKeptSettings->setText(QString::fromStdString(failures.notKept));
        m_setForNow.insert(port);
    }
    if (!failures.writes.empty()) {
        std::string text;
        for (const std::string &failure : failures.writes)
            text += (text.empty() ? "" : "\n") + failure;
        m_messages.showMessage(text);
    }
    // Show what the port holds now: the kernel may round a value, and a failed write left the old one.
    ListBox1Click();
}

void TFormPellvane::ButtonCloseClick()
{
    close();
}
