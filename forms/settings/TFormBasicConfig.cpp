/*
 * Builds and runs the serial dialog. On every show it loads the settings, reads the ports present
 * under m_portsRoot and builds m_portChoices, one entry per port number with its path and
 * presence, then copies their paths into m_shownPaths. Index i of the port list always stands for
 * m_portChoices[i], with the port number held as item data. The Device Path field shows the path
 * of the chosen entry; typing there writes back into that entry and relabels it, and isEdited
 * compares it against the copy. OK turns down relative paths, then stores every field, each edited
 * path and the chosen port, and saves.
 */
#include "forms/settings/TFormBasicConfig.h"

#include "core/settings/Configuration.h"
#include "core/settings/SettingsChoices.h"
#include "forms/common/DialogKeys.h"
#include "forms/common/MessageBox.h"
#include "forms/settings/SettingsDialogSupport.h"
#include "platform/SysfsSerialPorts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace sc = settingsChoices;

namespace {

// The port list's width in characters, and its rows when dropped down; the drop-down is as wide as
// its longest entry plus room for the scroll bar.
constexpr int portListWidth = 44;
constexpr int portListRows = 16;
// Pixels added to the widest entry; an entry 300 px wide gives a drop-down at least 340 px wide.
constexpr int popupMargin = 40;

} // namespace

TFormBasicConfig::TFormBasicConfig(QWidget *parent, MessageBox *boxes) : QDialog(parent), m_boxes(boxes, this)
{
    setWindowTitle(QStringLiteral("Serial Configuration"));
    useSettingsFont(this);
    ComboBoxCommsMode = settingsList(sc::commsModes().entries, this);
    // Starts empty; FormShow fills it on every show.
    ComboBoxSerialPort = settingsList({}, this);
    // Device paths are long: the list keeps a sensible width and its drop-down shows them whole.
    ComboBoxSerialPort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxSerialPort->setMinimumContentsLength(portListWidth);
    ComboBoxSerialPort->setMaxVisibleItems(portListRows);
    // A long path may run past the list's edge; it stands whole in its drop-down, its tip and the
    // Device Path field under it.
    ComboBoxSerialPort->setProperty("quarnelElides", true);
    // Keeps the path field in step with the chosen port. FormShow blocks this signal while it
    // rebuilds the list and then calls the handler itself.
    connect(ComboBoxSerialPort, &QComboBox::currentIndexChanged, this,
            [this] { ComboBoxSerialPortChange(); });
    EditDevicePath = new QLineEdit(this);
    // textEdited fires only for the user's typing, not for setText, so filling the field from the
    // list never comes back into EditDevicePathChange.
    connect(EditDevicePath, &QLineEdit::textEdited, this, [this] { EditDevicePathChange(); });
    ComboBoxBaudRate = settingsList(sc::baudRates().entries, this);
    ComboBoxParity = settingsList(sc::parities().entries, this);
    ComboBoxStopBits = settingsList(sc::stopBits().entries, this);
    MaskEditYourName = new QLineEdit(this);
    MaskEditYourName->setMaxLength(sc::nameLength);
    MaskEditTestLocation = new QLineEdit(this);
    MaskEditTestLocation->setMaxLength(sc::testLocationLength);
    addOkCancel(this, OKBtn, CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });

    // The keys F2..F9 in their order; the path stands under the port it belongs to, and a divider
    // separates the line from the texts.
    const std::pair<const char *, QWidget *> rows[] = {
        {"F2   Comms Mode", ComboBoxCommsMode},       {"F3   Serial Port", ComboBoxSerialPort},
        {"F4   Baud Rate", ComboBoxBaudRate},         {"F5   Parity", ComboBoxParity},
        {"F6   Stop Bits", ComboBoxStopBits},         {"F7   Your Name", MaskEditYourName},
        {"F8   Test Location", MaskEditTestLocation}, {"F9   Device Path", EditDevicePath},
    };
    // The display order as indexes into rows, with -1 for the divider. Index 7 (Device Path) is
    // shown third, under Serial Port, but keeps F9 because the keys follow the order of rows.
    const int shownOrder[] = {0, 1, 7, 2, 3, 4, -1, 5, 6};
    auto *grid = new QGridLayout;
    int line = 0;
    for (const int index : shownOrder) {
        if (index < 0) {
            addDivider(grid, line++);
            continue;
        }
        grid->addWidget(new QLabel(QString::fromLatin1(rows[index].first)), line, 0);
        grid->addWidget(rows[index].second, line++, 1);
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
    // Binds F2 to F9 in the order of rows, not in the order shown.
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
    // Read anew on each show, so a device plugged in while the dialog was closed appears when it
    // opens again.
    const platform::SysfsSerialPorts ports(m_portsRoot);
    m_portChoices = serialPortChoices(*settings, ports.listPresent(), [&ports](const std::string &path) {
        return ports.isPresentPath(path);
    });
    // The snapshot is taken straight after the choices are built, before any typing, so isEdited
    // measures changes made during this showing only.
    m_shownPaths.clear();
    for (const SerialPortChoice &choice : m_portChoices)
        m_shownPaths.push_back(choice.path);
    {
        // Without the blocker, clear and addItem would fire currentIndexChanged against a list
        // still half built.
        const QSignalBlocker quiet(ComboBoxSerialPort);
        ComboBoxSerialPort->clear();
        int widest = 0;
        for (const SerialPortChoice &choice : m_portChoices) {
            // The port number is the item data, so findData below looks a port up by its number,
            // not by its position.
            ComboBoxSerialPort->addItem(QString::fromLocal8Bit(choice.text().c_str()), choice.number);
            // The whole text also goes into the tooltip, since a long entry may be cut short in
            // the closed list.
            ComboBoxSerialPort->setItemData(ComboBoxSerialPort->count() - 1,
                                            ComboBoxSerialPort->itemText(ComboBoxSerialPort->count() - 1),
                                            Qt::ToolTipRole);
            widest = std::max(widest, ComboBoxSerialPort->fontMetrics().horizontalAdvance(
                                          ComboBoxSerialPort->itemText(ComboBoxSerialPort->count() - 1)));
        }
        ComboBoxSerialPort->view()->setMinimumWidth(widest + popupMargin);
        // When the stored port is not among the choices, findData gives -1; nothing is chosen and
        // the handler below clears the path field.
        ComboBoxSerialPort->setCurrentIndex(ComboBoxSerialPort->findData(settings->getPort()));
    }
    ComboBoxSerialPortChange();
    ComboBoxBaudRate->setCurrentIndex(sc::baudRateIndex(settings->getBaudRate()));
    ComboBoxParity->setCurrentIndex(sc::parityIndex(settings->getParity()));
    ComboBoxStopBits->setCurrentIndex(sc::stopBitsIndex(settings->getStopBits()));
    MaskEditYourName->setText(QString::fromStdString(settings->getName()));
    MaskEditTestLocation->setText(QString::fromStdString(settings->getTestLocation()));
    ComboBoxCommsMode->setFocus(Qt::OtherFocusReason);
}

void TFormBasicConfig::ComboBoxSerialPortChange()
{
    const int index = ComboBoxSerialPort->currentIndex();
    // With nothing chosen (-1), the field is emptied.
    if (index < 0 || index >= static_cast<int>(m_portChoices.size())) {
        EditDevicePath->clear();
        return;
    }
    EditDevicePath->setText(QString::fromLocal8Bit(m_portChoices[index].path.c_str()));
    ComboBoxSerialPort->setToolTip(ComboBoxSerialPort->currentText());
}

// The entry shows the path being typed and whether it leads to a device there now, so that the list
// and the field always agree; stepping to another number keeps what was typed for this one.
void TFormBasicConfig::EditDevicePathChange()
{
    // With nothing chosen, typing is not stored in any entry.
    const int index = ComboBoxSerialPort->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_portChoices.size()))
        return;
    SerialPortChoice &choice = m_portChoices[index];
    // Stored trimmed and in the local 8-bit encoding, the same form in which OK compares and
    // writes it.
    choice.path = EditDevicePath->text().trimmed().toLocal8Bit().toStdString();
    // Presence is checked again on every keystroke against the same root that FormShow read.
    choice.present = platform::SysfsSerialPorts(m_portsRoot).isPresentPath(choice.path);
    const QString text = QString::fromLocal8Bit(choice.text().c_str());
    ComboBoxSerialPort->setItemText(index, text);
    ComboBoxSerialPort->setItemData(index, text, Qt::ToolTipRole);
    ComboBoxSerialPort->setToolTip(text);
}

void TFormBasicConfig::FocusOrStep(QWidget *control)
{
    if (!control->hasFocus())
        control->setFocus(Qt::ShortcutFocusReason);
    else
        stepControl(control);
}

bool TFormBasicConfig::isEdited(int index) const
{
    // Both vectors are checked for bounds. A path typed and then set back to its first value
    // counts as not edited, so nothing is written for it.
    return index >= 0 && index < static_cast<int>(m_portChoices.size()) &&
           index < static_cast<int>(m_shownPaths.size()) && m_portChoices[index].path != m_shownPaths[index];
}

void TFormBasicConfig::OKBtnClick()
{
    // A path names a device from the root; anything else would be looked up from wherever the
    // program was started. The path of the chosen number is checked, and every path typed for
    // another number on the way, which OK keeps too.
    const int current = ComboBoxSerialPort->currentIndex();
    const QString path = EditDevicePath->text().trimmed();
    for (int index = 0; index < static_cast<int>(m_portChoices.size()); ++index) {
        const std::string &typed = m_portChoices[index].path;
        // For the chosen entry the field itself is checked, and an empty field is allowed;
        // "dev/ttyUSB0" counts as relative. Other entries count only if edited and not empty.
        const bool relative = index == current ? !path.isEmpty() && !path.startsWith(QLatin1Char('/'))
                                               : isEdited(index) && !typed.empty() && typed.front() != '/';
        if (!relative)
            continue;
        m_boxes.get().show("The device path must begin with /, as /dev/ttyUSB0 or /dev/serial/by-id/... do.",
                           MessageBox::Icon::Error);
        // Choosing the entry refills the field with its path through ComboBoxSerialPortChange; the
        // dialog stays open and nothing has been stored.
        ComboBoxSerialPort->setCurrentIndex(index);
        EditDevicePath->setFocus(Qt::OtherFocusReason);
        return;
    }
    Configuration *settings = Configuration::getInstance();
    settings->setCommsMode(
        sc::commsModes().valueOf(ComboBoxCommsMode->currentIndex(), settings->getCommsMode()));
    // The other numbers come first; the chosen number's path is written from the field below,
    // after them.
    for (int index = 0; index < static_cast<int>(m_portChoices.size()); ++index)
        if (index != current && isEdited(index))
            settings->setPortPath(m_portChoices[index].number, m_portChoices[index].path);
    // With no port chosen, the stored port and its path are left as they are.
    if (current >= 0) {
        const int port = ComboBoxSerialPort->currentData().toInt();
        settings->setPort(port);
        // Written even when unchanged, and even when empty.
        settings->setPortPath(port, path.toLocal8Bit().toStdString());
    }
    settings->setBaudRate(sc::baudRateOf(ComboBoxBaudRate->currentIndex()));
    // The parity and stop-bit values are narrowed to uint8_t for the setters.
    settings->setParity(static_cast<uint8_t>(sc::parityOf(ComboBoxParity->currentIndex())));
    settings->setStopBits(static_cast<uint8_t>(sc::stopBitsOf(ComboBoxStopBits->currentIndex())));
    settings->setName(MaskEditYourName->text().toStdString());
    settings->setTestLocation(MaskEditTestLocation->text().toStdString());
    // The result is not checked; the dialog accepts after any failure box.
    saveSettings(m_boxes.get());
    accept();
}
