/*
 * Drives a three-level choice: a COBS combo, an LCC combo filled from the chosen COBS, and a
 * multi-select transponder list filled from the chosen LCC, all read from the COBS singleton
 * through AddressLists. Each level's change handler first clears every level below it and then
 * refills the next one, so a choice cascades downward. Clearing and filling run under signal
 * blockers, which means the handlers are called explicitly rather than by the widgets. OK is
 * enabled only while at least one transponder is selected. chooseTransponders runs the cycle:
 * reset, preselect the current COBS and LCC, fill, run modally, then collect the LCC and the
 * selected transponder addresses.
 */
#include "forms/signs/TFormAddress.h"

#include "configuration/AddressLists.h"
#include "configuration/COBS.h"
#include "core/settings/Validation.h"
#include "forms/common/DialogKeys.h"
#include "widgets/Fonts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
constexpr int fontPointSize = 8;

QString qt(const std::string &text)
{
    return QString::fromStdString(text);
}

void fill(QComboBox *list, const AddressLists::EntryList &entries)
{
    // Signals stay blocked while filling, so selecting entries.selected does not run the change
    // handler; callers call it themselves when they need the next level.
    const QSignalBlocker quiet(list);
    for (const std::string &entry : entries.entries)
        list->addItem(qt(entry));
    list->setCurrentIndex(entries.selected);
    list->setEnabled(entries.enabled);
}
} // namespace

TFormAddress::TFormAddress(QWidget *parent)
    : QDialog(parent), ComboBoxCOBSAddress(new QComboBox(this)), ComboBoxLCCAddress(new QComboBox(this)),
      ListBoxTPRAddress(new QListWidget(this)), ButtonOK(new QPushButton(QStringLiteral("OK"), this)),
      ButtonCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Select Transponder Addresses"));
    setFont(fonts::design(fontPointSize));
    setFixedSize(clientWidth, clientHeight);
    ListBoxTPRAddress->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ButtonOK->setDefault(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("F2  COBS ADDRESS (OCT):"), this), 0, 0);
    layout->addWidget(ComboBoxCOBSAddress, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("F3  LCC ADDRESS (OCT):"), this), 2, 0);
    layout->addWidget(ComboBoxLCCAddress, 3, 0);
    layout->addWidget(new QLabel(QStringLiteral("F4 TPR ADDRESS (OCT):"), this), 4, 0);
    layout->addWidget(ListBoxTPRAddress, 5, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons, 6, 0);

    connect(ComboBoxCOBSAddress, &QComboBox::currentIndexChanged, this,
            [this] { ComboBoxCOBSAddressChange(); });
    connect(ComboBoxLCCAddress, &QComboBox::currentIndexChanged, this,
            [this] { ComboBoxLCCAddressChange(); });
    connect(ListBoxTPRAddress, &QListWidget::itemSelectionChanged, this,
            [this] { ListBoxTPRAddressClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    keys = new DialogKeys(this);
    keys->bind(Qt::Key_F2, ComboBoxCOBSAddress, [this] { StepList(ComboBoxCOBSAddress); });
    keys->bind(Qt::Key_F3, ComboBoxLCCAddress, [this] { StepList(ComboBoxLCCAddress); });
    keys->bind(Qt::Key_F4, ListBoxTPRAddress, [] {});
    ClearLists();
}

void TFormAddress::SetCobsDataLoaded(bool loaded)
{
    m_cobsDataLoaded = loaded;
}

void TFormAddress::SetAddresses(int cobs, int lcc)
{
    m_cobsAddress = cobs;
    m_lccNumber = lcc;
}

void TFormAddress::ClearLists()
{
    // The clears cascade: COBS clears LCC, which clears the transponders.
    ClearCobsList();
    ButtonOK->setEnabled(false);
}

void TFormAddress::ClearCobsList()
{
    const QSignalBlocker quiet(ComboBoxCOBSAddress);
    ComboBoxCOBSAddress->clear();
    ComboBoxCOBSAddress->setEnabled(false);
    ClearLccList();
}

void TFormAddress::ClearLccList()
{
    const QSignalBlocker quiet(ComboBoxLCCAddress);
    ComboBoxLCCAddress->clear();
    ComboBoxLCCAddress->setEnabled(false);
    ClearTprList();
}

void TFormAddress::ClearTprList()
{
    const QSignalBlocker quiet(ListBoxTPRAddress);
    ListBoxTPRAddress->clear();
    ListBoxTPRAddress->setEnabled(false);
}

void TFormAddress::FillCobsList()
{
    ClearCobsList();
    // Without loaded data every list stays empty and disabled, and OK stays off.
    if (!m_cobsDataLoaded) {
        ClearLists();
        return;
    }
    ComboBoxCOBSAddress->setEnabled(true);
    const int cobs = COBS::getInstance()->getAddress();
    // With a COBS address of 0 the combo is left enabled but empty, and no LCC is offered.
    if (cobs == 0)
        return;
    AddressLists::EntryList entries;
    entries.entries.push_back(AddressLists::cobsEntry(cobs));
    entries.selected = 0;
    entries.enabled = true;
    fill(ComboBoxCOBSAddress, entries);
    // The LCC level is filled at once only when the singleton's COBS matches the preselected
    // address; through chooseTransponders both come from the same getAddress call.
    if (cobs == m_cobsAddress)
        ComboBoxCOBSAddressChange();
}

void TFormAddress::ComboBoxCOBSAddressChange()
{
    ClearLccList();
    // A disabled COBS combo leaves the LCC list empty, but the LCC handler still runs below to
    // clear the transponders and OK.
    if (ComboBoxCOBSAddress->isEnabled()) {
        uint8_t cobs = 0, lcc = 0, transponder = 0, device = 0;
        if (parseElectronicAddress(ComboBoxCOBSAddress->currentText().toStdString(), cobs, lcc, transponder,
                                   device)) {
            m_cobsAddress = cobs;
            // m_lccNumber is passed as the LCC to preselect, so the engineer's current LCC comes
            // up first.
            fill(ComboBoxLCCAddress, AddressLists::lccEntries(COBS::getInstance(), cobs, m_lccNumber));
        } else {
            // An entry that does not parse as an electronic address leaves the LCC list empty.
            m_cobsAddress = 0;
        }
    }
    ComboBoxLCCAddressChange();
}

void TFormAddress::ComboBoxLCCAddressChange()
{
    ClearTprList();
    // The COBS used for the transponder lookup comes from parsing the LCC entry's own text, not
    // from m_cobsAddress.
    uint8_t cobs = 0, lcc = 0, transponder = 0, device = 0;
    if (ComboBoxLCCAddress->isEnabled()) {
        if (parseElectronicAddress(ComboBoxLCCAddress->currentText().toStdString(), cobs, lcc, transponder,
                                   device)) {
            m_lccNumber = lcc;
            const AddressLists::EntryList entries =
                AddressLists::transponderEntries(COBS::getInstance(), cobs, lcc);
            const QSignalBlocker quiet(ListBoxTPRAddress);
            for (const std::string &entry : entries.entries)
                ListBoxTPRAddress->addItem(qt(entry));
            // The new list starts with nothing selected.
            ListBoxTPRAddress->setEnabled(entries.enabled);
        } else {
            m_lccNumber = 0;
        }
    }
    // The transponders chosen before went with the list: OK waits for a new choice.
    ListBoxTPRAddressClick();
}

void TFormAddress::ListBoxTPRAddressClick()
{
    ButtonOK->setEnabled(!ListBoxTPRAddress->selectedItems().isEmpty());
}

int TFormAddress::GetLccNumber() const
{
    return m_lccNumber;
}

void TFormAddress::GetTprAddresses(int *addresses, int &count) const
{
    count = 0;
    // Stops at maxTprAddresses; unselected entries and entries that do not parse are skipped, and
    // only the transponder part of each address is kept.
    for (int row = 0; row < ListBoxTPRAddress->count() && count < maxTprAddresses; ++row) {
        const QListWidgetItem *item = ListBoxTPRAddress->item(row);
        uint8_t cobs = 0, lcc = 0, transponder = 0, device = 0;
        if (item->isSelected() &&
            parseElectronicAddress(item->text().toStdString(), cobs, lcc, transponder, device))
            addresses[count++] = transponder;
    }
}

bool TFormAddress::chooseTransponders(int currentLcc, Choice &choice)
{
    ClearLists();
    SetAddresses(COBS::getInstance()->getAddress(), currentLcc);
    FillCobsList();
    // Cancel or closing the dialog leaves choice untouched.
    if (exec() != QDialog::Accepted)
        return false;
    // Sized to the cap, which is all GetTprAddresses will ever write.
    int addresses[maxTprAddresses];
    int count = 0;
    GetTprAddresses(addresses, count);
    choice.lcc = GetLccNumber();
    choice.transponders.assign(addresses, addresses + count);
    return true;
}

void TFormAddress::StepList(QComboBox *list)
{
    // Wraps around: with three entries index 2 goes to 0, and with no selection (-1) it goes to 0.
    if (list->count() > 0) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex((list->currentIndex() + 1) % list->count());
    }
    // The handler runs even for an empty list, so repeated F2 or F3 still clears the lower levels.
    if (list == ComboBoxCOBSAddress)
        ComboBoxCOBSAddressChange();
    else
        ComboBoxLCCAddressChange();
}

void TFormAddress::FormShow()
{
    ComboBoxCOBSAddress->setFocus(Qt::OtherFocusReason);
}

void TFormAddress::showEvent(QShowEvent *event)
{
    // Focus is set after the base show handling.
    QDialog::showEvent(event);
    FormShow();
}

void TFormAddress::keyPressEvent(QKeyEvent *event)
{
    // Enter chooses, when there is a choice, from whatever control has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Focus moves to OK before the click, so a field being edited loses focus first. When OK
        // is disabled, Enter is swallowed rather than passed to the base dialog.
        if (ButtonOK->isEnabled()) {
            ButtonOK->setFocus(Qt::OtherFocusReason);
            ButtonOK->click();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}
