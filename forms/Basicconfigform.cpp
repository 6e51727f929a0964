#include "forms/Basicconfigform.h"

#include "core/settings/Configuration.h"
#include "core/settings/SettingsChoices.h"
#include "forms/DialogKeys.h"
#include "forms/SettingsDialogSupport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sc = settingsChoices;

TFormBasicConfig::TFormBasicConfig(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Serial Configuration"));
    useSettingsFont(this);
    ComboBoxCommsMode = settingsList(sc::commsModes().entries, this);
    ComboBoxSerialPort = settingsList(sc::serialPorts(), this);
    ComboBoxBaudRate = settingsList(sc::baudRates().entries, this);
    ComboBoxParity = settingsList(sc::parities().entries, this);
    ComboBoxStopBits = settingsList(sc::stopBits().entries, this);
    MaskEditYourName = new QLineEdit(this);
    MaskEditYourName->setMaxLength(sc::nameLength);
    MaskEditTestLocation = new QLineEdit(this);
    MaskEditTestLocation->setMaxLength(sc::testLocationLength);
    addOkCancel(this, OKBtn, CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });

    auto *grid = new QGridLayout;
    const std::pair<const char *, QWidget *> rows[] = {
        {"F2   Comms Mode", ComboBoxCommsMode},       {"F3   Serial Port", ComboBoxSerialPort},
        {"F4   Baud Rate", ComboBoxBaudRate},         {"F5   Parity", ComboBoxParity},
        {"F6   Stop Bits", ComboBoxStopBits},         {"F7   Your Name", MaskEditYourName},
        {"F8   Test Location", MaskEditTestLocation},
    };
    int row = 0;
    for (const auto &[label, control] : rows) {
        if (control == MaskEditYourName)
            addDivider(grid, row++);
        grid->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        grid->addWidget(control, row++, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    keys = new DialogKeys(this);
    int key = Qt::Key_F2;
    for (const auto &[label, control] : rows)
        keys->bind(key++, control);
    enterPressesOk(this, OKBtn);
}

void TFormBasicConfig::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFormBasicConfig::FormShow()
{
    const Configuration *settings = Configuration::getInstance();
    ComboBoxCommsMode->setCurrentIndex(sc::commsModeIndex(settings->getCommsMode()));
    ComboBoxSerialPort->setCurrentIndex(settings->getPort() - 1);
    ComboBoxBaudRate->setCurrentIndex(sc::baudRateIndex(settings->getBaudRate()));
    ComboBoxParity->setCurrentIndex(sc::parityIndex(settings->getParity()));
    ComboBoxStopBits->setCurrentIndex(sc::stopBitsIndex(settings->getStopBits()));
    MaskEditYourName->setText(QString::fromStdString(settings->getName()));
    MaskEditTestLocation->setText(QString::fromStdString(settings->getTestLocation()));
    ComboBoxCommsMode->setFocus(Qt::OtherFocusReason);
}

void TFormBasicConfig::FocusOrStep(QWidget *control)
{
    if (!control->hasFocus())
        control->setFocus(Qt::ShortcutFocusReason);
    else
        stepControl(control);
}

void TFormBasicConfig::OKBtnClick()
{
    Configuration *settings = Configuration::getInstance();
    settings->setCommsMode(
        sc::commsModes().valueOf(ComboBoxCommsMode->currentIndex(), settings->getCommsMode()));
    if (ComboBoxSerialPort->currentIndex() >= 0)
        settings->setPort(ComboBoxSerialPort->currentIndex() + 1);
    settings->setBaudRate(sc::baudRateOf(ComboBoxBaudRate->currentIndex()));
    settings->setParity(static_cast<uint8_t>(sc::parityOf(ComboBoxParity->currentIndex())));
    settings->setStopBits(static_cast<uint8_t>(sc::stopBitsOf(ComboBoxStopBits->currentIndex())));
    settings->setName(MaskEditYourName->text().toStdString());
    settings->setTestLocation(MaskEditTestLocation->text().toStdString());
    settings->save();
    accept();
}
