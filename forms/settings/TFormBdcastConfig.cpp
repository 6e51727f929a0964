/*
 * Builds and runs the broadcast dialog: switches, intervals, levels and dim/bright lists for the
 * flasher sync and luminance broadcasts, plus the IP broadcast method and the multicast address.
 * Every time the dialog is shown they are loaded from Configuration, and OK stores them back. The
 * two intervals are number fields held within a range, up to seven digits long, each with a
 * spinner. Unlike the other settings dialogs, OKBtnClick only stores and saves; the OK button's
 * handler calls accept after it, so a direct call to OKBtnClick leaves the dialog open.
 */
#include "forms/settings/TFormBdcastConfig.h"

#include "core/settings/Configuration.h"
#include "core/settings/SettingsChoices.h"
#include "forms/common/DialogKeys.h"
#include "forms/settings/SettingsDialogSupport.h"
#include "widgets/Spinner.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace sc = settingsChoices;

namespace {

// The row has no parent until the grid takes it as a layout.
QHBoxLayout *withSpinner(SettingsNumberField *field, Spinner *spinner)
{
    auto *row = new QHBoxLayout;
    row->addWidget(field);
    row->addWidget(spinner);
    row->addStretch();
    return row;
}

} // namespace

TFormBdcastConfig::TFormBdcastConfig(QWidget *parent, MessageBox *boxes)
    : QDialog(parent), m_boxes(boxes, this)
{
    setWindowTitle(QStringLiteral("Broadcast Configuration"));
    useSettingsFont(this);
    ComboBoxLanternSyncBroadcast = settingsList(sc::onOff().entries, this);
    iIntegerOutputFlashSyncInterval =
        new SettingsNumberField(sc::minBroadcastInterval, sc::maxBroadcastInterval, 7, this);
    OvcSpinnerFlashSyncInterval = new Spinner(this);
    ComboBoxLanternSyncDimBright = settingsList(sc::dimBright().entries, this);
    ComboBoxLuminanceBroadcast = settingsList(sc::onOff().entries, this);
    iIntegerOutputLumInterval =
        new SettingsNumberField(sc::minBroadcastInterval, sc::maxBroadcastInterval, 7, this);
    OvcSpinnerLumInterval = new Spinner(this);
    ComboBoxLuminanceBroadcastLevel = settingsList(sc::luminanceLevels().entries, this);
    ComboBoxLumDimBright = settingsList(sc::dimBright().entries, this);
    ComboBoxIpBdcastTxMethod = settingsList(sc::broadcastMethods().entries, this);
    MaskEditMulticastIpAddress = new QLineEdit(this);
    MaskEditMulticastIpAddress->setMaxLength(sc::multicastAddressLength);
    for (SettingsNumberField *field : {iIntegerOutputFlashSyncInterval, iIntegerOutputLumInterval})
        field->setFixedWidth(80);
    attachSpinner(OvcSpinnerFlashSyncInterval, iIntegerOutputFlashSyncInterval);
    attachSpinner(OvcSpinnerLumInterval, iIntegerOutputLumInterval);
    LabelIpBdcastTxMethod = new QLabel(QStringLiteral("F9 IP Broadcast Transmission Method"), this);
    // A click on the label focuses its list, as for any key label; it stores nothing.
    LabelIpBdcastTxMethod->installEventFilter(this);
    addOkCancel(this, OKBtn, CancelBtn);
    // Accept follows the store and save; after a failed save the box is shown and the dialog still
    // closes.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });

    // When shown is set, that layout, which holds the control, goes into the grid in place of the
    // bare control.
    struct Row {
        const char *label;
        QWidget *control;
        QLayout *shown;
    };
    // Nine rows give the keys F2 to F10. The row without a label uses LabelIpBdcastTxMethod, made
    // above, and takes F9.
    const Row rows[] = {
        {"F2  Flasher Sync Broadcast (On/Off)", ComboBoxLanternSyncBroadcast, nullptr},
        {"F3  Flasher Sync Interval (s)", iIntegerOutputFlashSyncInterval,
         withSpinner(iIntegerOutputFlashSyncInterval, OvcSpinnerFlashSyncInterval)},
        {"F4  Flasher Sync (Dim/Bright)", ComboBoxLanternSyncDimBright, nullptr},
        {"F5  Luminance Broadcast (On/Off)", ComboBoxLuminanceBroadcast, nullptr},
        {"F6  Luminance Broadcast Interval (s)", iIntegerOutputLumInterval,
         withSpinner(iIntegerOutputLumInterval, OvcSpinnerLumInterval)},
        {"F7  Luminance Broadcast Level", ComboBoxLuminanceBroadcastLevel, nullptr},
        {"F8  Luminance Broadcast (Dim/Bright)", ComboBoxLumDimBright, nullptr},
        {nullptr, ComboBoxIpBdcastTxMethod, nullptr},
        {"F10  Multicast IP Address && Port Number", MaskEditMulticastIpAddress, nullptr},
    };
    auto *grid = new QGridLayout;
    int at = 0;
    for (const Row &row : rows) {
        // The divider takes a grid row of its own, so the luminance rows move down by one:
        // Luminance Broadcast sits at grid row 4.
        if (row.control == ComboBoxLuminanceBroadcast)
            addDivider(grid, at++);
        // The doubled "&&" in the source text becomes a single "&" before it is shown.
        QLabel *label = row.label ? new QLabel(QString::fromLatin1(row.label).replace(QStringLiteral("&&"),
                                                                                      QStringLiteral("&")))
                                  : LabelIpBdcastTxMethod;
        grid->addWidget(label, at, 0);
        if (row.shown)
            grid->addLayout(row.shown, at++, 1);
        else
            grid->addWidget(row.control, at++, 1);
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
    // Rows with a spinner bind their field with an empty third argument, as the timer field does
    // in the performance dialog.
    for (const Row &row : rows) {
        if (row.shown)
            keys->bind(key++, row.control, [] {});
        else
            keys->bind(key++, row.control);
    }
    enterPressesOk(this, OKBtn);
}

bool TFormBdcastConfig::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on that label is taken, and it is swallowed.
    if (watched == LabelIpBdcastTxMethod && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        ComboBoxIpBdcastTxMethod->setFocus(Qt::MouseFocusReason);
        return true;
    }
    // Everything else goes to the base filter.
    return QDialog::eventFilter(watched, event);
}

void TFormBdcastConfig::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFormBdcastConfig::FormShow()
{
    const Configuration *settings = Configuration::getInstance();
    ComboBoxLanternSyncBroadcast->setCurrentIndex(sc::onOff().indexOf(settings->getFlasherSyncBroadcast()));
    // setValue clamps the stored interval, so a value above the maximum shows as the maximum, and
    // OK would store that clamped value.
    iIntegerOutputFlashSyncInterval->setValue(settings->getFlasherSyncBroadcastInterval());
    ComboBoxLanternSyncDimBright->setCurrentIndex(
        sc::dimBright().indexOf(settings->getFlasherSyncBroadcastDimBright()));
    ComboBoxLuminanceBroadcast->setCurrentIndex(sc::onOff().indexOf(settings->getLuminanceBroadcast()));
    iIntegerOutputLumInterval->setValue(settings->getLuminanceBroadcastInterval());
    // The level list has its own index function rather than a table's indexOf.
    ComboBoxLuminanceBroadcastLevel->setCurrentIndex(
        sc::luminanceLevelIndex(settings->getLuminanceBroadcastLevel()));
    ComboBoxLumDimBright->setCurrentIndex(
        sc::dimBright().indexOf(settings->getLuminanceBroadcastDimBright()));
    ComboBoxIpBdcastTxMethod->setCurrentIndex(
        sc::broadcastMethods().indexOf(settings->getIPBroadcastMethod()));
    MaskEditMulticastIpAddress->setText(QString::fromStdString(settings->getMulticastAddress()));
    ComboBoxLanternSyncBroadcast->setFocus(Qt::OtherFocusReason);
}

void TFormBdcastConfig::FocusOrStep(QWidget *control)
{
    if (!control->hasFocus())
        control->setFocus(Qt::ShortcutFocusReason);
    else
        stepControl(control);
}

void TFormBdcastConfig::OKBtnClick()
{
    Configuration *settings = Configuration::getInstance();
    // Both intervals are committed first, so the values stored below match what the fields show.
    iIntegerOutputFlashSyncInterval->commitTyped();
    iIntegerOutputLumInterval->commitTyped();
    settings->setFlasherSyncBroadcast(sc::onOff().valueOf(ComboBoxLanternSyncBroadcast->currentIndex(),
                                                          settings->getFlasherSyncBroadcast()));
    settings->setFlasherSyncBroadcastInterval(iIntegerOutputFlashSyncInterval->value());
    settings->setFlasherSyncBroadcastDimBright(sc::dimBright().valueOf(
        ComboBoxLanternSyncDimBright->currentIndex(), settings->getFlasherSyncBroadcastDimBright()));
    settings->setLuminanceBroadcast(
        sc::onOff().valueOf(ComboBoxLuminanceBroadcast->currentIndex(), settings->getLuminanceBroadcast()));
    settings->setLuminanceBroadcastInterval(iIntegerOutputLumInterval->value());
    settings->setLuminanceBroadcastLevel(sc::luminanceLevels().valueOf(
        ComboBoxLuminanceBroadcastLevel->currentIndex(), settings->getLuminanceBroadcastLevel()));
    settings->setLuminanceBroadcastDimBright(sc::dimBright().valueOf(
        ComboBoxLumDimBright->currentIndex(), settings->getLuminanceBroadcastDimBright()));
    settings->setIPBroadcastMethod(sc::broadcastMethods().valueOf(ComboBoxIpBdcastTxMethod->currentIndex(),
                                                                  settings->getIPBroadcastMethod()));
    // The address is stored as typed; only its length is limited.
    settings->setMulticastAddress(MaskEditMulticastIpAddress->text().toStdString());
    // The result is not checked; closing is left to the button's handler.
    saveSettings(m_boxes.get());
}
