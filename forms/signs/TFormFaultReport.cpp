/*
 * Collects a fault report to clear through four linked lists: device type, device address, fault
 * type and fault data. Changing a list refills the ones after it. The device type selects the
 * fault types and the devices found in the site for the transponder from setTransponder. The
 * address gives the sign type, and the fault type decides whether the data list holds that sign's
 * aspects. Each show reinitialises the lists, so setTransponder must come before show.
 * getSelection turns the four texts into codes through FaultReportChoice::select and reports
 * whether the selection is complete.
 */
#include "forms/signs/TFormFaultReport.h"

#include "configuration/COBS.h"
#include "configuration/FaultReportChoice.h"
#include "forms/common/DialogKeys.h"
#include "widgets/Fonts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
constexpr int fontPointSize = 8;

// Signals are blocked while the list is rebuilt, so no handler runs here and callers run the next
// step themselves. The first entry is chosen, or -1 on an empty list.
void refill(QComboBox *list, const std::vector<std::string> &entries)
{
    const QSignalBlocker quiet(list);
    list->clear();
    for (const std::string &entry : entries)
        list->addItem(QString::fromStdString(entry));
    list->setCurrentIndex(entries.empty() ? -1 : 0);
}

std::string textOf(const QComboBox *list)
{
    return list->currentText().toStdString();
}
} // namespace

TFormFaultReport::TFormFaultReport(QWidget *parent)
    : QDialog(parent), ComboBoxDeviceType(new QComboBox(this)), ComboBoxDeviceAddress(new QComboBox(this)),
      ComboBoxFaultType(new QComboBox(this)), ComboBoxFaultData(new QComboBox(this)),
      ButtonOK(new QPushButton(QStringLiteral("OK"), this)),
      ButtonCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Clear Fault Report"));
    setFont(fonts::design(fontPointSize));
    ButtonOK->setDefault(true);

    auto *layout = new QGridLayout(this);
    // Each caption names the function key that is bound to its list below.
    const std::pair<const char *, QComboBox *> rows[] = {
        {"F2  Device Type:", ComboBoxDeviceType},
        {"F3  Device Address:", ComboBoxDeviceAddress},
        {"F4  FaultType:", ComboBoxFaultType},
        {"F5  Fault Data:", ComboBoxFaultData},
    };
    int row = 0;
    for (const auto &[caption, list] : rows) {
        layout->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        list->setMinimumWidth(150);
        layout->addWidget(list, row++, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons, row, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The index argument is dropped; each handler reads the lists' current texts.
    connect(ComboBoxDeviceType, &QComboBox::currentIndexChanged, this,
            [this] { ComboBoxDeviceTypeChange(); });
    connect(ComboBoxDeviceAddress, &QComboBox::currentIndexChanged, this,
            [this] { ComboBoxDeviceAddressChange(); });
    connect(ComboBoxFaultType, &QComboBox::currentIndexChanged, this, [this] { ComboBoxFaultTypeChange(); });
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    keys = new DialogKeys(this);
    keys->bind(Qt::Key_F2, ComboBoxDeviceType, [this] { ActionF2Execute(); });
    keys->bind(Qt::Key_F3, ComboBoxDeviceAddress, [this] { ActionF3Execute(); });
    keys->bind(Qt::Key_F4, ComboBoxFaultType, [this] { ActionF4Execute(); });
    keys->bind(Qt::Key_F5, ComboBoxFaultData, [this] { ActionF5Execute(); });
    // Runs with whatever transponder the members hold at construction; FormShow repeats it once
    // setTransponder has been called.
    initialise();
}

void TFormFaultReport::setTransponder(int lccNumber, int transponderAddress)
{
    m_lccNumber = lccNumber;
    m_transponderAddress = transponderAddress;
}

void TFormFaultReport::initialise()
{
    m_signType = FaultReportChoice::unknownSignType;
    refill(ComboBoxDeviceType, FaultReportChoice::deviceTypes());
    refill(ComboBoxDeviceAddress, {});
    refill(ComboBoxFaultType, {});
    // Fault data starts with the single no-data entry; the call below fills addresses and fault
    // types for the first device type.
    refill(ComboBoxFaultData, {FaultReportChoice::noFaultData});
    ComboBoxDeviceTypeChange();
}

void TFormFaultReport::ComboBoxDeviceTypeChange()
{
    const std::string deviceType = textOf(ComboBoxDeviceType);
    // A device type code of 0 marks a type without site devices, whose address list holds just the
    // not-applicable entry.
    const bool listed = FaultReportChoice::deviceTypeCode(deviceType) != 0;
    std::vector<std::string> addresses;
    if (listed) {
        for (const FaultReportChoice::Device &device : FaultReportChoice::listDevices(
                 COBS::getInstance(), m_lccNumber, m_transponderAddress, deviceType))
            addresses.push_back(device.entry);
        // The placeholder keeps the address list from being empty when the transponder has no
        // device of this type.
        if (addresses.empty())
            addresses.push_back(FaultReportChoice::noDevice);
    } else {
        addresses.push_back(FaultReportChoice::notApplicable);
    }
    refill(ComboBoxDeviceAddress, addresses);
    refill(ComboBoxFaultType, FaultReportChoice::faultTypes(deviceType));
    // Run by hand, since refill blocked the signal that would otherwise start it.
    ComboBoxDeviceAddressChange();
}

void TFormFaultReport::ComboBoxDeviceAddressChange()
{
    // The aspects offered are those of the device chosen, looked up again in the site.
    m_signType = FaultReportChoice::signTypeOf(COBS::getInstance(), m_lccNumber, m_transponderAddress,
                                               textOf(ComboBoxDeviceType), textOf(ComboBoxDeviceAddress));
    ComboBoxFaultTypeChange();
}

void TFormFaultReport::ComboBoxFaultTypeChange()
{
    // Only an aspect-failed fault carries data: the aspects of m_signType, which
    // ComboBoxDeviceAddressChange set just before.
    if (textOf(ComboBoxFaultType) == FaultReportChoice::aspectFailed)
        refill(ComboBoxFaultData, FaultReportChoice::listAspects(m_signType));
    else
        refill(ComboBoxFaultData, {FaultReportChoice::noFaultData});
}

bool TFormFaultReport::getSelection(int &deviceType, int &deviceAddress, int &faultType, int &faultData) const
{
    // The device is looked up again: the site may have been reloaded while the dialog was open.
    const std::string signType =
        FaultReportChoice::signTypeOf(COBS::getInstance(), m_lccNumber, m_transponderAddress,
                                      textOf(ComboBoxDeviceType), textOf(ComboBoxDeviceAddress));
    const FaultReportChoice::Selection selection =
        FaultReportChoice::select(textOf(ComboBoxDeviceType), textOf(ComboBoxDeviceAddress),
                                  textOf(ComboBoxFaultType), textOf(ComboBoxFaultData), signType);
    deviceType = selection.deviceType;
    deviceAddress = selection.deviceAddress;
    faultType = selection.faultType;
    faultData = selection.faultData;
    return selection.complete;
}

// ComboBoxFaultData has no lists after it, so it runs no handler.
void TFormFaultReport::runChange(QComboBox *list)
{
    if (list == ComboBoxDeviceType)
        ComboBoxDeviceTypeChange();
    else if (list == ComboBoxDeviceAddress)
        ComboBoxDeviceAddressChange();
    else if (list == ComboBoxFaultType)
        ComboBoxFaultTypeChange();
}

void TFormFaultReport::selectOrStep(QComboBox *list)
{
    // The first press of a key only focuses its list; later presses step through it.
    if (!list->hasFocus()) {
        list->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (list->count() > 0) {
        const QSignalBlocker quiet(list);
        // Steps with wrap-around: with 3 entries, index 2 goes to 0, and -1 also goes to 0. The
        // blocker plus runChange make the handler run exactly once per press.
        list->setCurrentIndex((list->currentIndex() + 1) % list->count());
    }
    // Runs even on an empty list, so the lists after it are rebuilt anyway.
    runChange(list);
}

void TFormFaultReport::ActionF2Execute()
{
    selectOrStep(ComboBoxDeviceType);
}
void TFormFaultReport::ActionF3Execute()
{
    selectOrStep(ComboBoxDeviceAddress);
}
void TFormFaultReport::ActionF4Execute()
{
    selectOrStep(ComboBoxFaultType);
}
void TFormFaultReport::ActionF5Execute()
{
    selectOrStep(ComboBoxFaultData);
}

void TFormFaultReport::FormShow()
{
    // Every show starts again from the first device type, dropping any earlier choice.
    initialise();
    ComboBoxDeviceType->setFocus(Qt::OtherFocusReason);
}

void TFormFaultReport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}
