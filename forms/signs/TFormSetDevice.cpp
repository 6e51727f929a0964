#include "forms/signs/TFormSetDevice.h"

#include "configuration/AddressLists.h"
#include "configuration/COBS.h"
#include "forms/common/AlwaysOnTop.h"
#include "forms/common/DialogKeys.h"
#include "widgets/Fonts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
constexpr int fontPointSize = 8;

QLabel *sunkenText(QWidget *parent)
{
    auto *text = new QLabel(parent);
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return text;
}
} // namespace

TFormSetDevice::TFormSetDevice(QWidget *parent)
    : QDialog(parent), ComboBoxDeviceAddress(new QComboBox(this)), stDevType(sunkenText(this)),
      stElecAddr(sunkenText(this)), stGeogAddr(sunkenText(this)), stSerialNum(sunkenText(this)),
      ButtonOK(new QPushButton(QStringLiteral("OK"), this)),
      ButtonCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Device Address Selection"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setFont(fonts::design(fontPointSize));
    setFixedSize(clientWidth, clientHeight);
    ButtonOK->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(new QLabel(QStringLiteral("F2  DEVICE ADDRESS:"), this));
    layout->addWidget(ComboBoxDeviceAddress);
    auto *group = new QGroupBox(QStringLiteral(" DEVICE INFORMATION "), this);
    auto *information = new QFormLayout(group);
    information->setLabelAlignment(Qt::AlignRight);
    information->setHorizontalSpacing(4);
    information->setContentsMargins(2, 4, 2, 4);
    information->addRow(QStringLiteral("SIGN TYPE:"), stDevType);
    information->addRow(QStringLiteral("ELEC ADDR:"), stElecAddr);
    information->addRow(QStringLiteral("GEOG ADDR:"), stGeogAddr);
    information->addRow(QStringLiteral("SER NO:"), stSerialNum);
    layout->addWidget(group);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    connect(ComboBoxDeviceAddress, &QComboBox::currentIndexChanged, this,
            [this] { ComboBoxDeviceAddressChange(); });
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    keys = new DialogKeys(this);
    keys->bind(Qt::Key_F2, ComboBoxDeviceAddress, [this] { ActionF2Execute(); });
    addAlwaysOnTopItem(this);
    ComboBoxDeviceAddress->setEnabled(false);
    ComboBoxDeviceAddressChange();
}

void TFormSetDevice::FillDeviceList(int cobs, int lcc, int transponder, int preselect)
{
    const AddressLists::EntryList list =
        AddressLists::deviceEntries(COBS::getInstance(), cobs, lcc, transponder, preselect);
    {
        const QSignalBlocker quiet(ComboBoxDeviceAddress);
        ComboBoxDeviceAddress->clear();
        for (const std::string &entry : list.entries)
            ComboBoxDeviceAddress->addItem(QString::fromStdString(entry));
        ComboBoxDeviceAddress->setCurrentIndex(list.selected);
        ComboBoxDeviceAddress->setEnabled(list.enabled);
    }
    ComboBoxDeviceAddressChange();
}

int TFormSetDevice::GetDeviceAddress() const
{
    if (ComboBoxDeviceAddress->currentIndex() < 0)
        return AddressLists::allDevices;
    return AddressLists::deviceAddressOf(ComboBoxDeviceAddress->currentText().toStdString());
}

std::string TFormSetDevice::GetDeviceType() const
{
    return stDevType->text().toStdString();
}

void TFormSetDevice::ComboBoxDeviceAddressChange()
{
    // Looked up afresh each time: the site may have been reloaded since the list was filled.
    const AddressLists::DeviceInformation shown =
        AddressLists::deviceInformation(COBS::getInstance(), ComboBoxDeviceAddress->isEnabled(),
                                        ComboBoxDeviceAddress->currentText().toStdString());
    stDevType->setText(QString::fromStdString(shown.type));
    QPalette palette = stDevType->palette();
    palette.setColor(QPalette::WindowText, shown.typeUnknown ? Qt::red : Qt::black);
    stDevType->setPalette(palette);
    stElecAddr->setText(QString::fromStdString(shown.electronicAddress));
    stGeogAddr->setText(QString::fromStdString(shown.geographicAddress));
    stSerialNum->setText(QString::fromStdString(shown.serialNumber));
}

void TFormSetDevice::ActionF2Execute()
{
    if (!ComboBoxDeviceAddress->hasFocus()) {
        ComboBoxDeviceAddress->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (ComboBoxDeviceAddress->count() > 0) {
        const QSignalBlocker quiet(ComboBoxDeviceAddress);
        ComboBoxDeviceAddress->setCurrentIndex((ComboBoxDeviceAddress->currentIndex() + 1) %
                                               ComboBoxDeviceAddress->count());
    }
    ComboBoxDeviceAddressChange();
}

void TFormSetDevice::FormShow()
{
    ComboBoxDeviceAddress->setFocus(Qt::OtherFocusReason);
    ComboBoxDeviceAddressChange();
}

void TFormSetDevice::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}
