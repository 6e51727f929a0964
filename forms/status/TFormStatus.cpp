// The status window's frame: construction, the three views, the device on display, the dispatch
// of device-changed notifications, the message page and the broadcast edits.
#include "forms/status/TFormStatus.h"

#include "components/TBS4730LookUp.h"
#include "components/TEMI94xxMimic.h"
#include "components/TEMIMimic.h"
#include "components/TEMSMimic.h"
#include "components/TMS3IntMimic.h"
#include "components/TMS3Mimic.h"
#include "components/TMS4IntMimic.h"
#include "components/TMS4Mimic.h"
#include "components/TVMSMimic.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/settings/Configuration.h"
#include "core/threads/DateTimestamp.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMI94xx.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicMS3Int.h"
#include "devices/DynamicMS3Normal.h"
#include "devices/DynamicMS4Int.h"
#include "devices/DynamicMS4Normal.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/DynamicVMSMM.h"
#include "devices/DynamicVMSSET.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMI94xx.h"
#include "devices/StaticEMS.h"
#include "devices/StaticMS3Int.h"
#include "devices/StaticMS3Normal.h"
#include "devices/StaticMS4Int.h"
#include "devices/StaticMS4Normal.h"
#include "devices/StaticVMS.h"
#include "forms/common/MessageBox.h"
#include "forms/status/TFormStatusText.h"
#include "modes/DeviceAddress.h"
#include "modes/ModeTable.h"
#include "statistics/HDLCStatistics.h"
#include "widgets/IntegerField.h"
#include "widgets/Lamp.h"
#include "widgets/Spinner.h"
#include "widgets/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <QVBoxLayout>

#include <algorithm>

using namespace statusTables;

namespace {

constexpr int clientWidth = 709;
constexpr int clientHeight = 581;
constexpr const char *undefinedText = "UNDEFINED";
constexpr const char *unknownText = "UNKNOWN";
constexpr const char *notApplicable = "N/A";
constexpr const char *lccCaption = "LCC - Transponders - Information Viewer";
// The gap between characters and between lines of the MS3 pictures, which gives them their
// 464 x 183 at 18 characters on 3 lines.
constexpr int ms3LineAndCharGap = 3;

// The panel prefixes of the broadcast edits, by panel.
constexpr const char *panelPrefix[TFormStatus::panelCount] = {"EMI", "EMS",    "VMS",    "MS3",
                                                              "MS4", "MS3Int", "MS4Int", "EMI94xx"};

// The panel of a live device, or panelCount for none.
int panelOf(const DynamicSign *device)
{
    if (TFormStatus::as<DynamicEMI>(device))
        return TFormStatus::pnEmi;
    if (TFormStatus::as<DynamicEMS>(device))
        return TFormStatus::pnEms;
    if (TFormStatus::as<DynamicVMS>(device))
        return TFormStatus::pnVms;
    if (TFormStatus::as<DynamicMS3Normal>(device))
        return TFormStatus::pnMs3;
    if (TFormStatus::as<DynamicMS4Normal>(device))
        return TFormStatus::pnMs4;
    if (TFormStatus::as<DynamicMS3Int>(device))
        return TFormStatus::pnMs3Int;
    if (TFormStatus::as<DynamicMS4Int>(device))
        return TFormStatus::pnMs4Int;
    if (TFormStatus::as<DynamicEMI94xx>(device))
        return TFormStatus::pnEmi94xx;
    return TFormStatus::panelCount;
}

int panelOf(const StaticSign *sign)
{
    if (TFormStatus::as<StaticEMI>(sign))
        return TFormStatus::pnEmi;
    if (TFormStatus::as<StaticEMS>(sign))
        return TFormStatus::pnEms;
    if (TFormStatus::as<StaticVMS>(sign))
        return TFormStatus::pnVms;
    if (TFormStatus::as<StaticMS3Normal>(sign))
        return TFormStatus::pnMs3;
    if (TFormStatus::as<StaticMS4Normal>(sign))
        return TFormStatus::pnMs4;
    if (TFormStatus::as<StaticMS3Int>(sign))
        return TFormStatus::pnMs3Int;
    if (TFormStatus::as<StaticMS4Int>(sign))
        return TFormStatus::pnMs4Int;
    if (TFormStatus::as<StaticEMI94xx>(sign))
        return TFormStatus::pnEmi94xx;
    return TFormStatus::panelCount;
}

} // namespace

std::shared_ptr<Transponder> TFormStatus::transponderZero()
{
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    return lcc ? lcc->getTransponder(0) : nullptr;
}

TFormStatus::TFormStatus(QWidget *owner, const TMS4FontLookUp *ms4Font,
                         const TPictogramLookup *smallPictograms, const TPictogramLookup *largePictograms,
                         const TBS4730LookUp *bs4730, const TAspectLookup *aspects, MessageBox *boxes)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), m_boxes(boxes)
{
    setObjectName(QStringLiteral("FormStatus"));
    setWindowTitle(QStringLiteral("Status Form"));
    setFixedSize(clientWidth, clientHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(4);
    auto *area = new QWidget;
    layout->addWidget(area, 1);
    buildPanels(area);
    // The MS3 pictures take the window's design values before it is laid out around them.
    for (TMS3Mimic *picture : {MS3MimicSet, static_cast<TMS3Mimic *>(MS3IntMimicSet)})
        picture->storeFormValues(ms3LineAndCharGap);
    auto *strip = new QWidget;
    layout->addWidget(strip);
    buildAddressStrip(strip);

    SetLookups(ms4Font, smallPictograms, largePictograms, bs4730, aspects);
    MS3IntMimicSet->SetActualAspectEnabled(true);
    MS4IntMimicSet->SetActualAspectEnabled(true);
    EMI94xxMimicSet->SetActualAspectEnabled(true);
    // The status picture shows each reported aspect at once.
    EMI94xxMimicStatus->SetCountDownEnabled(false);

    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { ApplyPendingRefreshes(); });

    AddAlwaysOnTopItem();
    ResetDisplay();
    SetMode(modeOff);
    // The site model's resets reach the window through the status-view interface; the window
    // owns itself, so the installed pointer does not.
    m_installed = std::shared_ptr<StatusView>(static_cast<StatusView *>(this), [](StatusView *) {});
    StatusView::setInstance(m_installed);
}

// The pictures draw from the main window's lookups; they hold them without owning them.
void TFormStatus::SetLookups(const TMS4FontLookUp *ms4Font, const TPictogramLookup *smallPictograms,
                             const TPictogramLookup *largePictograms, const TBS4730LookUp *bs4730,
                             const TAspectLookup *aspects)
{
    for (TEMIMimic *picture : {EMIMimicSet, EMIMimicStatus})
        picture->SetAspectLookup(aspects);
    for (TEMIMimic *picture :
         {static_cast<TEMIMimic *>(EMI94xxMimicSet), static_cast<TEMIMimic *>(EMI94xxMimicStatus)})
        picture->SetAspectLookup(aspects);
    MS3MimicSet->SetAspectLookup(aspects);
    MS3IntMimicSet->SetAspectLookup(aspects);
    for (TMS4Mimic *picture : {MS4MimicSet, static_cast<TMS4Mimic *>(MS4IntMimicSet)}) {
        picture->SetAspectLookup(aspects);
        picture->SetLPLookup(largePictograms);
        picture->SetSPLookup(smallPictograms);
        picture->SetMS4FontLookup(ms4Font);
    }
    EMSMimic->SetBS4730Lookup(bs4730);
    VMSMimicSet->SetBS4730Lookup(bs4730);
    VMSMimicStatus->SetBS4730Lookup(bs4730);
    MS3MimicSet->SetBS4730Lookup(bs4730);
    MS3IntMimicSet->SetBS4730Lookup(bs4730);
}

TFormStatus::~TFormStatus()
{
    if (StatusView::getInstance() == m_installed)
        StatusView::setInstance(nullptr);
}

void TFormStatus::buildAddressStrip(QWidget *strip)
{
    auto *layout = new QGridLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(2);
    LabelAddress = new QLabel(QStringLiteral("Address"));
    iIntegerOutputOctAddress = new IntegerField(8, 3);
    iIntegerOutputOctAddress->setObjectName(QStringLiteral("iIntegerOutputOctAddress"));
    iIntegerOutputOctAddress->setValue(1);
    iIntegerOutputOctAddress->setFixedWidth(40);
    // Typing selects exactly the address typed, a value outside 1..255 becoming the nearest bound;
    // the arrow keys step round 1..254.
    iIntegerOutputOctAddress->onUserChange = [this](int value) {
        iIntegerOutputOctAddressChangeUser(std::clamp<int>(value, DeviceAddress::lowest, broadcastAddress));
    };
    iIntegerOutputOctAddress->onArrowKey = [this](int step) { iIntegerOutputOctAddressKeyDown(step); };
    OvcSpinnerAddress = new Spinner;
    OvcSpinnerAddress->setObjectName(QStringLiteral("OvcSpinnerAddress"));
    OvcSpinnerAddress->setFixedSize(16, 22);
    OvcSpinnerAddress->onStep = [this](int step) { OvcSpinnerAddressClick(step); };
    StaticTextHexAddress = new QLabel(QString::fromStdString(hexAddressText(1)));
    StaticTextHexAddress->setObjectName(QStringLiteral("StaticTextHexAddress"));
    ComboBoxIPAddress = new QComboBox;
    ComboBoxIPAddress->setObjectName(QStringLiteral("ComboBoxIPAddress"));
    // Wide enough for the longest station name, 255.255.255.255:65535.
    ComboBoxIPAddress->setMinimumContentsLength(21);
    ComboBoxIPAddress->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxIPAddress->hide();
    QObject::connect(ComboBoxIPAddress, &QComboBox::activated, this, [this] { ComboBoxIPAddressChange(); });
    StaticTextType = new QLabel(QString::fromLatin1(undefinedText));
    StaticTextType->setObjectName(QStringLiteral("StaticTextType"));
    StaticTextIPPort = new QLabel(QString::fromLatin1(undefinedText));
    StaticTextIPPort->setObjectName(QStringLiteral("StaticTextIPPort"));
    iLedRoundConnectivity = new Lamp(nullptr, QColor(0x00, 0xFF, 0x00), Qt::red);
    iLedRoundConnectivity->setObjectName(QStringLiteral("iLedRoundConnectivity"));
    iLedRoundConnectivity->setFixedSize(15, 15);
    LabelConnectivity = new QLabel(QStringLiteral("CONNECTED"));
    iLedRoundConnectivity->hide();
    LabelConnectivity->hide();
    RadioButtonMsgList = new QRadioButton(QStringLiteral("MESSAGE &LIST"));
    RadioButtonSignInfo = new QRadioButton(QStringLiteral("&SIGN INFO"));
    RadioButtonMsgList->setChecked(true);
    RadioButtonSignInfo->setEnabled(false);
    QObject::connect(RadioButtonMsgList, &QRadioButton::clicked, this, [this] { RadioButtonMsgListClick(); });
    QObject::connect(RadioButtonSignInfo, &QRadioButton::clicked, this,
                     [this] { RadioButtonSignInfoClick(); });
    // A label without a buddy shows "&" as it is: no doubling as in the captions of buttons and groups.
    auto *ipPort = new QLabel(QStringLiteral("IP & Port Address"));
    ipPort->setObjectName(QStringLiteral("LabelIPPort"));
    auto *type = new QLabel(QStringLiteral("Type"));
    type->setObjectName(QStringLiteral("LabelType"));
    // Two rows: the device chosen and its type, then its station and link; the view choice at
    // the right of both.
    auto *address = new QHBoxLayout;
    address->setSpacing(2);
    for (QWidget *widget : std::initializer_list<QWidget *>{iIntegerOutputOctAddress, OvcSpinnerAddress,
                                                            StaticTextHexAddress, ComboBoxIPAddress})
        address->addWidget(widget);
    address->addStretch();
    auto *link = new QHBoxLayout;
    link->setSpacing(4);
    link->addWidget(iLedRoundConnectivity);
    link->addWidget(LabelConnectivity);
    link->addStretch();
    layout->addWidget(LabelAddress, 0, 0);
    layout->addLayout(address, 0, 1);
    layout->addWidget(type, 0, 2);
    layout->addWidget(StaticTextType, 0, 3);
    layout->addLayout(link, 1, 1);
    layout->addWidget(ipPort, 1, 2);
    layout->addWidget(StaticTextIPPort, 1, 3);
    layout->addWidget(RadioButtonMsgList, 0, 4);
    layout->addWidget(RadioButtonSignInfo, 1, 4);
    layout->setColumnStretch(3, 1);
}

QLineEdit *TFormStatus::edit(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

Lamp *TFormStatus::lamp(const char *name) const
{
    return findChild<Lamp *>(QString::fromLatin1(name));
}

QLabel *TFormStatus::label(const char *name) const
{
    return findChild<QLabel *>(QString::fromLatin1(name));
}

StringGrid *TFormStatus::grid(const char *name) const
{
    return findChild<StringGrid *>(QString::fromLatin1(name));
}

std::vector<int> TFormStatus::pictures(const char *gridName, int row, int column) const
{
    auto grid = m_pictures.find(gridName);
    if (grid == m_pictures.end())
        return {};
    auto cell = grid->second.find({row, column});
    return cell == grid->second.end() ? std::vector<int>{} : cell->second;
}

void TFormStatus::reportPictureFailure(const std::string &message)
{
    // The live refresh runs every second: a box for every tick would stack up modal boxes. A
    // hidden window reports nothing (the main window refreshes it before its lookups are loaded).
    if (!m_boxes || !isVisible() || !m_reportedFailures.insert(message).second)
        return;
    m_boxes->show(message, MessageBox::Icon::Information);
}

// View choice -------------------------------------------------------------------------------------

void TFormStatus::SetMode(int mode)
{
    // The view is read afresh; a change held back from before belongs to the old view.
    dropPendingRefreshes();
    if (mode != m_mode) {
        m_previousMode = m_mode;
        m_mode = mode;
    }
    m_view = viewFor(m_mode, m_previousMode);
    RefreshView();
}

void TFormStatus::SetAddress(uint8_t address)
{
    m_address = address;
    m_view.ip = false;
    iIntegerOutputOctAddress->setValue(address);
    StaticTextHexAddress->setText(QString::fromStdString(hexAddressText(iIntegerOutputOctAddress->value())));
    RefreshView();
}

void TFormStatus::SetIpAddress(const std::string &name)
{
    m_name = name;
    m_view.ip = true;
    StaticTextIPPort->setText(QString::fromStdString(name));
    FillIpAddressCombo();
    RefreshView();
    if (Configuration::getInstance()->getIPBroadcastMethod() != udpBroadcastMethod) {
        UpdateIpLuminance(name);
        UpdateIpFlasherSync(name);
    }
}

void TFormStatus::iIntegerOutputOctAddressChangeUser(int value)
{
    StaticTextHexAddress->setText(QString::fromStdString(hexAddressText(value)));
    SetAddress(static_cast<uint8_t>(value));
}

void TFormStatus::iIntegerOutputOctAddressKeyDown(int step)
{
    // An arrow key steps the address as the spinner does.
    OvcSpinnerAddressClick(step);
}

void TFormStatus::OvcSpinnerAddressClick(int step)
{
    const int value = DeviceAddress::wrap(iIntegerOutputOctAddress->value() + step);
    iIntegerOutputOctAddress->setValue(value);
    iIntegerOutputOctAddressChangeUser(value);
}

void TFormStatus::ComboBoxIPAddressChange()
{
    SetIpAddress(ComboBoxIPAddress->currentText().toStdString());
}

void TFormStatus::RadioButtonMsgListClick()
{
    if (!RadioButtonMsgList->isChecked())
        return;
    PanelMsg->show();
    for (QWidget *panel : m_panels)
        panel->hide();
    RadioButtonSignInfo->setChecked(false);
}

void TFormStatus::RadioButtonSignInfoClick()
{
    if (!RadioButtonSignInfo->isChecked()) {
        RadioButtonSignInfo->setChecked(true);
        return;
    }
    RefreshView();
    RadioButtonMsgList->setChecked(false);
}

// There is no system menu here: the entry is a checked action of the window's context menu.
void TFormStatus::AddAlwaysOnTopItem()
{
    m_alwaysOnTopItem = new QAction(QStringLiteral("&Always On Top"), this);
    m_alwaysOnTopItem->setCheckable(true);
    m_alwaysOnTopItem->setChecked(true);
    addAction(m_alwaysOnTopItem);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    QObject::connect(m_alwaysOnTopItem, &QAction::triggered, this, [this] { ToggleAlwaysOnTop(); });
}

void TFormStatus::ToggleAlwaysOnTop()
{
    m_alwaysOnTop = !m_alwaysOnTop;
    m_alwaysOnTopItem->setChecked(m_alwaysOnTop);
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, m_alwaysOnTop);
    if (visible)
        show();
    if (m_view.lcc)
        if (std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(m_lccNumber))
            BuildLccTree(lcc.get());
}

void TFormStatus::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormStatus::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_view.ip)
        ComboBoxIPAddress->setFocus();
    else
        iIntegerOutputOctAddress->setFocus();
    // The MS3 pictures follow their SET edits: all text only when nothing of the EMI part is set.
    auto allText = [this](const std::string &prefix) {
        const std::string aspect = edit(("Edit" + prefix + "SetAspect").c_str())->text().toStdString();
        const QString amber = edit(("Edit" + prefix + "SetAmber").c_str())->text();
        const QString red = edit(("Edit" + prefix + "SetRed").c_str())->text();
        return aspect.rfind("OFF", 0) == 0 && amber == QLatin1String("OFF") &&
               (red == QLatin1String("OFF") || red == QLatin1String("NOT PRESENT"));
    };
    if (m_panels[pnMs3]->isVisible())
        MS3MimicSet->SetMS3State(allText("MS3") ? TMS3Mimic::MS3AllText : TMS3Mimic::MS3Both);
    else if (m_panels[pnMs3Int]->isVisible())
        MS3IntMimicSet->SetMS3IntState(allText("MS3Int") ? TMS3IntMimic::MS3IntAllText
                                                         : TMS3IntMimic::MS3IntBoth);
}

void TFormStatus::SetLccSelection(uint8_t selectedTransponder, const uint8_t *polledAddresses,
                                  uint8_t lccNumber, int count)
{
    constexpr int mostPolled = 50;
    count = std::clamp(count, 0, mostPolled);
    m_polled.assign(polledAddresses, polledAddresses + (polledAddresses ? count : 0));
    m_selectedTransponder = selectedTransponder;
    m_lccNumber = lccNumber;
    if (m_view.lcc)
        if (std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(lccNumber))
            BuildLccTree(lcc.get());
}

void TFormStatus::UpdateLcc(const LCC *lcc)
{
    if (!lcc || lcc->getNumber() == 0)
        return;
    if (lcc->getNumber() != m_lccNumber) {
        BuildLccTree(lcc);
        return;
    }
    HDLCStatistics *hdlc = HDLCStatistics::getInstance();
    UpdateLccStatisticsNodes(hdlc->getTotal(HDLCStatistics::FramesReceived),
                             hdlc->getTotal(HDLCStatistics::FramesTransmitted),
                             hdlc->getTotal(HDLCStatistics::ReceiveTimeouts));
}

// Device on display -------------------------------------------------------------------------------

bool TFormStatus::onDisplay(uint8_t address, const std::string &name) const
{
    // An IP device has no serial address (it reads 0, which no serial device has) and a serial one
    // no name: each view compares only its own key.
    if (m_view.ip)
        return name == m_name || name == m_companionNames[0] || name == m_companionNames[1];
    return address != 0 &&
           (address == m_address || address == m_companionAddresses[0] || address == m_companionAddresses[1]);
}

void TFormStatus::ShowSignPanel(const StaticSign *sign)
{
    const bool mayShow = RadioButtonSignInfo->isChecked() && !m_view.lcc;
    const int which = panelOf(sign);
    for (int i = 0; i < panelCount; ++i)
        m_panels[i]->setVisible(i == which && mayShow);
    QString caption = which < panelCount ? QString::fromStdString(sign->getMnemonic() + " Status")
                                         : QStringLiteral("Status");
    PanelMsg->setVisible(!RadioButtonSignInfo->isChecked() && !m_view.lcc);
    PanelCobsTpr->setVisible(m_view.lcc);
    setWindowTitle(caption + (m_view.ip ? QStringLiteral(" (IP)") : QStringLiteral(" (RS485)")));
}

void TFormStatus::UpdateStaticData(const StaticSign *sign)
{
    ShowSignPanel(sign);
    if (!sign) {
        InitMessageGrids();
        return;
    }
    if (!onDisplay(sign->getAddress(), sign->getName()))
        return;
    if (panelOf(sign) < panelCount)
        showConfiguration(sign);
    else
        InitMessageGrids();
}

void TFormStatus::UpdateDynamicData(const DynamicSign *device)
{
    if (!device) {
        InitMessageGrids();
        return;
    }
    if (!onDisplay(device->getAddress(), device->getName()))
        return;
    if (m_view.ip)
        UpdateDeviceModification(m_name);
    else
        UpdateDeviceModification(m_address);

    if (auto *emi = as<DynamicEMI>(device)) {
        showEmiSet(emi);
        showEmiStatus(emi);
        UpdateEmiResults(emi);
    } else if (auto *ems = as<DynamicEMS>(device)) {
        ShowEmsMultiMessage(ems);
        showEmsStatus(ems);
        UpdateEmsResults(ems);
    } else if (auto *mm = as<DynamicVMSMM>(device)) {
        ShowVmsMultiMessage(mm);
        showVmsStatus(mm);
        UpdateVmsResults(mm);
    } else if (auto *vms = as<DynamicVMS>(device)) {
        UpdateSetCommand(device);
        showVmsStatus(vms);
        UpdateVmsResults(vms);
    } else if (auto *ms3 = as<DynamicMS3Normal>(device)) {
        showMs3Set(ms3);
        ShowMs3MultiMessage(ms3);
        UpdateStatusReply(device);
        UpdateMs3Results(ms3);
    } else if (auto *ms4 = as<DynamicMS4Normal>(device)) {
        showMs4Set(ms4);
        ShowMs4MultiMessage(ms4);
        UpdateStatusReply(device);
        UpdateMs4Results(ms4);
    } else if (auto *ms3Int = as<DynamicMS3Int>(device)) {
        countDownStep(ms3Int, pnMs3Int, MS3IntMimicSet, false);
        ShowMs3IntMultiMessage(ms3Int);
        UpdateStatusReply(device);
        UpdateMs3IntResults(ms3Int);
    } else if (auto *ms4Int = as<DynamicMS4Int>(device)) {
        countDownStep(ms4Int, pnMs4Int, MS4IntMimicSet, false);
        ShowMs4IntMultiMessage(ms4Int);
        UpdateStatusReply(device);
        UpdateMs4IntResults(ms4Int);
    } else if (auto *emi94xx = as<DynamicEMI94xx>(device)) {
        countDownStep(emi94xx, pnEmi94xx, EMI94xxMimicSet, true);
        showEmi94xxStatus(emi94xx);
        UpdateEmi94xxResults(emi94xx);
    } else {
        InitMessageGrids();
    }
}

// The refresh of the whole view ---------------------------------------------------------------------

void TFormStatus::RefreshView()
{
    m_reportedFailures.clear();
    if (m_view.lcc)
        refreshLccView();
    else
        refreshDeviceView();
}

void TFormStatus::refreshLccView()
{
    for (QWidget *panel : m_panels)
        panel->hide();
    PanelMsg->hide();
    PanelCobsTpr->show();
    setWindowTitle(QString::fromLatin1(lccCaption));
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(m_lccNumber);
    const bool found = lcc && m_selectedTransponder != 0 && lcc->getTransponder(m_address);
    StaticTextType->setText(QString::fromLatin1(found ? "TRANSPONDER" : undefinedText));
    RadioButtonMsgList->setEnabled(false);
    RadioButtonSignInfo->setEnabled(false);
    StaticTextIPPort->setText(QString::fromLatin1(undefinedText));
    LabelAddress->setText(QStringLiteral("Address"));
}

namespace {

struct Found {
    const StaticSign *configured = nullptr;
    const DynamicSign *live = nullptr;
};

// The configured and live device at the address or name, when both are of one known kind.
Found findDevice(const Transponder &transponder, bool ip, uint8_t address, const std::string &name)
{
    Found found;
    found.configured = ip ? transponder.getStaticSignByName(name) : transponder.getStaticSign(address);
    found.live = ip ? transponder.getDynamicSignByName(name) : transponder.getDynamicSign(address);
    auto both = [&](auto *s, auto *d) { return s != nullptr && d != nullptr; };
    const bool match =
        both(TFormStatus::as<StaticEMI>(found.configured), TFormStatus::as<DynamicEMI>(found.live)) ||
        both(TFormStatus::as<StaticEMS>(found.configured), TFormStatus::as<DynamicEMS>(found.live)) ||
        both(TFormStatus::as<StaticVMS>(found.configured), TFormStatus::as<DynamicVMS>(found.live)) ||
        both(TFormStatus::as<StaticMS3>(found.configured), TFormStatus::as<DynamicMS3>(found.live)) ||
        both(TFormStatus::as<StaticMS4>(found.configured), TFormStatus::as<DynamicMS4>(found.live)) ||
        both(TFormStatus::as<StaticEMI94xx>(found.configured), TFormStatus::as<DynamicEMI94xx>(found.live));
    return match ? found : Found{};
}

} // namespace

void TFormStatus::refreshDeviceView()
{
    LabelAddress->setText(m_view.ip ? QStringLiteral("IP Address") : QStringLiteral("Address"));
    InitMessageGrids();
    RadioButtonMsgList->setEnabled(true);
    RadioButtonSignInfo->setEnabled(true);
    m_companionAddresses = {0, 0};
    m_companionNames = {undefinedText, undefinedText};
    std::string station = undefinedText;
    std::string type = undefinedText;

    std::shared_ptr<Transponder> transponder = transponderZero();
    const Found found = transponder ? findDevice(*transponder, m_view.ip, m_address, m_name) : Found{};
    if (found.configured) {
        if (auto *twoPart = dynamic_cast<const StaticTwoPartSign *>(found.configured)) {
            const bool ms3 = as<StaticMS3>(found.configured) != nullptr;
            const std::string mnemonic = found.configured->getMnemonic();
            bool emiPart = false;
            bool textPart = false;
            if (m_view.ip) {
                m_companionNames = {twoPart->getEmiName(), twoPart->getEmsName()};
                emiPart = m_name == twoPart->getEmiName();
                textPart = m_name == twoPart->getEmsName();
                if (emiPart || textPart)
                    station = m_name;
            } else {
                m_companionAddresses = {twoPart->getEmiAddress(), twoPart->getEmsAddress()};
                emiPart = m_address == twoPart->getEmiAddress();
                textPart = m_address == twoPart->getEmsAddress();
            }
            if (emiPart)
                type = mnemonic + " (EMI)";
            else if (textPart)
                type = mnemonic + (ms3 ? " (EMS)" : " (TEXT)");
        } else {
            type = found.configured->getMnemonic();
            station = found.configured->getName();
        }
        m_connected = found.live->isConnected();
        RadioButtonSignInfo->setChecked(true);
        RadioButtonMsgList->setChecked(false);
        UpdateStaticData(found.configured);
        UpdateDynamicData(found.live);
    } else {
        m_connected = false;
        RadioButtonMsgList->setChecked(true);
        RadioButtonSignInfo->setChecked(false);
        RadioButtonMsgList->setEnabled(false);
        RadioButtonSignInfo->setEnabled(false);
        UpdateStaticData(nullptr);
        if (transponder)
            UpdateMessageGrid(transponder.get());
    }
    StaticTextType->setText(QString::fromStdString(type));
    showAddressControls();
    if (m_view.ip) {
        StaticTextIPPort->setText(QString::fromStdString(station));
        iLedRoundConnectivity->setLit(m_connected);
        const int index = ComboBoxIPAddress->findText(QString::fromStdString(station));
        ComboBoxIPAddress->setCurrentIndex(index >= 0 ? index : 0);
    } else {
        StaticTextIPPort->setText(QString::fromLatin1(undefinedText));
    }
}

void TFormStatus::showAddressControls()
{
    ComboBoxIPAddress->setVisible(m_view.ip);
    StaticTextHexAddress->setVisible(!m_view.ip);
    iIntegerOutputOctAddress->setVisible(!m_view.ip);
    OvcSpinnerAddress->setVisible(!m_view.ip);
    iLedRoundConnectivity->setVisible(m_view.ip);
    LabelConnectivity->setVisible(m_view.ip);
}

void TFormStatus::FillIpAddressCombo()
{
    ComboBoxIPAddress->clear();
    if (std::shared_ptr<Transponder> transponder = transponderZero())
        for (const auto &[name, sign] : transponder->getStaticSignsByName())
            if (sign)
                ComboBoxIPAddress->addItem(QString::fromStdString(name));
    if (ComboBoxIPAddress->count() == 0)
        ComboBoxIPAddress->addItem(QString::fromLatin1(undefinedText));
    ComboBoxIPAddress->setCurrentIndex(0);
}

// Notifications -----------------------------------------------------------------------------------

template <class Key> void TFormStatus::applyRefreshes(const std::vector<Refresh> &refreshes, const Key &key)
{
    for (Refresh refresh : refreshes)
        switch (refresh) {
        case Refresh::FlasherSync:
            UpdateFlasherSync();
            break;
        case Refresh::Luminance:
            UpdateLuminance();
            break;
        case Refresh::IpFlasherSync:
            if constexpr (std::is_same_v<Key, std::string>)
                UpdateIpFlasherSync(key);
            break;
        case Refresh::IpLuminance:
            if constexpr (std::is_same_v<Key, std::string>)
                UpdateIpLuminance(key);
            break;
        case Refresh::SetCommand:
            UpdateSetCommand(key);
            break;
        case Refresh::StatusReply:
            UpdateStatusReply(key);
            break;
        case Refresh::MultiMessage:
            UpdateMultiMessage(key);
            break;
        case Refresh::DeviceModification:
            UpdateDeviceModification(key);
            break;
        }
}

bool TFormStatus::holdBack(const PendingRefresh &refresh)
{
    const bool recent = m_lastRefresh.isValid() && m_lastRefresh.elapsed() < refreshIntervalMs;
    if (!m_refreshTimer.isActive() && !recent) {
        m_lastRefresh.start();
        return false;
    }
    if (std::find(m_pendingRefreshes.begin(), m_pendingRefreshes.end(), refresh) == m_pendingRefreshes.end())
        m_pendingRefreshes.push_back(refresh);
    if (!m_refreshTimer.isActive()) {
        const qint64 left = refreshIntervalMs - m_lastRefresh.elapsed();
        m_refreshTimer.start(static_cast<int>(std::clamp<qint64>(left, 1, refreshIntervalMs)));
    }
    return true;
}

void TFormStatus::ApplyPendingRefreshes()
{
    m_refreshTimer.stop();
    std::vector<PendingRefresh> pending;
    pending.swap(m_pendingRefreshes);
    if (pending.empty())
        return;
    m_lastRefresh.start();
    for (const PendingRefresh &refresh : pending)
        if (refresh.ip)
            showIpMessage(refresh.name, refresh.controlCode);
        else
            showMessage(refresh.address, refresh.controlCode);
}

void TFormStatus::dropPendingRefreshes()
{
    m_refreshTimer.stop();
    m_pendingRefreshes.clear();
}

void TFormStatus::UpdateMessage(uint8_t address, int controlCode)
{
    if (!holdBack({false, address, {}, controlCode}))
        showMessage(address, controlCode);
}

void TFormStatus::UpdateIpMessage(const std::string &name, int controlCode)
{
    if (!holdBack({true, 0, name, controlCode}))
        showIpMessage(name, controlCode);
}

void TFormStatus::showMessage(uint8_t address, int controlCode)
{
    applyRefreshes(serialRefresh(address, controlCode, onDisplay(address, {})), address);
}

void TFormStatus::showIpMessage(const std::string &name, int controlCode)
{
    Configuration *settings = Configuration::getInstance();
    const bool multicast =
        settings->getIPBroadcastMethod() == udpBroadcastMethod && name == settings->getMulticastAddress();
    applyRefreshes(ipRefresh(multicast, controlCode, m_view.ip && onDisplay(0, name)), name);
}

// Message page ------------------------------------------------------------------------------------

void TFormStatus::InitMessageGrids()
{
    StringGridModel &messages = grid("AdvStringGridMsg")->cells();
    StringGrid *ipGrid = grid("AdvStringGridIpMsg");
    const std::vector<MessageRow> rows = messageRows(m_view.ip);
    messages.setSize(static_cast<int>(rows.size()) + 1, statusText::messageColumns);
    for (int column = 0; column < statusText::messageColumns; ++column)
        messages.setCell(0, column, QString::fromLatin1(statusText::messageTitles[column]));
    ipGrid->setVisible(m_view.ip);
    if (m_view.ip) {
        for (int column = 0; column < statusText::ipColumns; ++column)
            ipGrid->cells().setCell(0, column, QString::fromLatin1(statusText::ipTitles[column]));
        for (const MessageRow &row : ipGridRows()) {
            ipGrid->cells().setCell(row.ipGridRow, 0, QString::fromLatin1(row.title));
            for (int column = 1; column < statusText::ipColumns; ++column)
                ipGrid->cells().setCell(row.ipGridRow, column, QString::fromLatin1(unknownText));
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        messages.setCell(row, 0, QString::fromLatin1(rows[i].title));
        for (int column = 1; column < statusText::messageColumns; ++column)
            messages.setCell(row, column, QString::fromLatin1(unknownText));
    }
    fitMessageGrids();
}

void TFormStatus::UpdateMessageGrid(const Transponder *transponder)
{
    if (!transponder)
        return;
    Configuration *settings = Configuration::getInstance();
    const bool udp = settings->getIPBroadcastMethod() == udpBroadcastMethod;
    StringGridModel &messages = grid("AdvStringGridMsg")->cells();
    StringGridModel &ipGrid = grid("AdvStringGridIpMsg")->cells();
    auto write = [](StringGridModel &cells, int row, const std::vector<std::string> &texts) {
        for (size_t i = 0; i < texts.size(); ++i)
            cells.setCell(row, static_cast<int>(i) + 1, QString::fromStdString(texts[i]));
    };
    auto unknown = [](int count) { return std::vector<std::string>(count, unknownText); };
    auto isBroadcast = [](int code) { return code == ccFlasherSync || code == ccLuminance; };

    const std::vector<MessageRow> rows = messageRows(m_view.ip);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int code = rows[i].code;
        const int row = static_cast<int>(i) + 1;
        bool valid = false;
        uint8_t data1 = 0;
        uint8_t data2 = 0;
        DateTimestamp time;
        if (m_view.ip) {
            const std::string key = isBroadcast(code) && udp ? settings->getMulticastAddress() : m_name;
            transponder->isIpMessageValid(key, static_cast<uint8_t>(code), valid);
            if (valid) {
                transponder->getIpMessageData1(key, static_cast<uint8_t>(code), data1);
                transponder->getIpMessageData2(key, static_cast<uint8_t>(code), data2);
                transponder->getIpMessageTime(key, static_cast<uint8_t>(code), time);
            }
        } else {
            const uint8_t key = isBroadcast(code) ? broadcastAddress : m_address;
            transponder->isMessageValid(key, static_cast<uint8_t>(code), valid);
            if (valid) {
                transponder->getMessageData1(key, static_cast<uint8_t>(code), data1);
                transponder->getMessageData2(key, static_cast<uint8_t>(code), data2);
                transponder->getMessageTime(key, static_cast<uint8_t>(code), time);
            }
        }
        write(messages, row,
              valid ? messageCells(data1, data2, time) : unknown(statusText::messageColumns - 1));
    }
    if (!m_view.ip)
        return;
    for (const MessageRow &row : ipGridRows()) {
        bool valid = false;
        const uint8_t code = static_cast<uint8_t>(row.code);
        transponder->isIpMessageValid(m_name, code, valid);
        if (!valid) {
            write(ipGrid, row.ipGridRow, unknown(statusText::ipColumns - 1));
            continue;
        }
        std::string payload;
        DateTimestamp time;
        transponder->getIpMessagePayload(m_name, code, payload);
        transponder->getIpMessageTime(m_name, code, time);
        write(ipGrid, row.ipGridRow, {ipBytesText(payload), time.getTimeText()});
    }
}

// Reset -------------------------------------------------------------------------------------------

void TFormStatus::ResetDisplay()
{
    dropPendingRefreshes();
    TreeViewLCCTpr->clear();
    m_transponderNodes.clear();
    signID.clear();
    m_lccStatistics = nullptr;
    for (const char *prefix : panelPrefix) {
        const std::vector<statusText::Field> fields = statusText::broadcastFields(prefix);
        edit(fields[0].name)->setText(QString::fromLatin1(notApplicable));
        for (size_t i = 1; i < fields.size(); ++i)
            edit(fields[i].name)->setText(QString::fromLatin1(unknownText));
    }
    StringGridModel &broadcast = grid("AdvStringGridBroadcast")->cells();
    broadcast.setSize(2, statusText::broadcastColumns);
    for (int column = 0; column < statusText::broadcastColumns; ++column)
        broadcast.setCell(0, column, QString::fromLatin1(statusText::broadcastTitles[column]));
    broadcast.setCell(1, 0, QString::fromLatin1(notApplicable));
    broadcast.setCell(1, 1, QString::fromLatin1(unknownText));
    broadcast.setCell(1, 2, QString::fromLatin1(unknownText));
    InitMessageGrids();
    for (const char *name :
         {"EditMMCRC", "EditCalculatedCRC", "EditMsgLanterns", "EditVMSMMCRC", "EditMS3MMCRC",
          "EditMS3CalcCRC", "EditMS3MsgLanterns", "EditMS4MMCRC", "EditMS4CalcCRC", "EditMS4MsgLanterns",
          "EditMS3IntMMCRC", "EditMS3IntCalcCRC", "EditMS3IntMsgLanterns", "EditMS4IntMMCRC",
          "EditMS4IntCalcCRC", "EditMS4IntMsgLanterns"})
        edit(name)->setText(QString::fromLatin1(unknownText));
    edit("EditVMSFaceCode")->setText(QStringLiteral("0"));
    edit("EditVMSMsgLanterns")->setText(QStringLiteral("OFF"));
}

// Broadcasts and device modification ----------------------------------------------------------------

namespace {
enum BroadcastEdit { beLevel, beLumDimBright, beSyncDimBright };
}

void TFormStatus::writeBroadcast(int column, const std::string &text, int panel)
{
    const QString value = QString::fromStdString(text);
    auto writePanel = [&](int which) {
        edit(statusText::broadcastFields(panelPrefix[which])[column].name)->setText(value);
    };
    if (panel < panelCount)
        writePanel(panel);
    else
        for (int which = 0; which < panelCount; ++which)
            writePanel(which);
}

void TFormStatus::UpdateLuminance()
{
    std::shared_ptr<Transponder> transponder = transponderZero();
    if (!transponder)
        return;
    const std::string level = transponder->getLuminanceLevelText();
    const std::string dimBright = transponder->getLuminanceText();
    writeBroadcast(beLevel, level, panelCount);
    writeBroadcast(beLumDimBright, dimBright, panelCount);
    grid("AdvStringGridBroadcast")->cells().setCell(1, 0, QString::fromStdString(level));
    grid("AdvStringGridBroadcast")->cells().setCell(1, 1, QString::fromStdString(" " + dimBright));
}

void TFormStatus::UpdateFlasherSync()
{
    std::shared_ptr<Transponder> transponder = transponderZero();
    if (!transponder)
        return;
    const std::string dimBright = transponder->getFlasherSyncText();
    writeBroadcast(beSyncDimBright, dimBright, panelCount);
    grid("AdvStringGridBroadcast")->cells().setCell(1, 2, QString::fromStdString(" " + dimBright));
}

void TFormStatus::UpdateIpLuminance(const std::string &name)
{
    std::shared_ptr<Transponder> transponder = transponderZero();
    if (!transponder)
        return;
    const std::string level = transponder->getIpLuminanceLevelText(name);
    const std::string dimBright = transponder->getIpLuminanceText(name);
    if (name == m_name) {
        grid("AdvStringGridBroadcast")->cells().setCell(1, 0, QString::fromStdString(level));
        grid("AdvStringGridBroadcast")->cells().setCell(1, 1, QString::fromStdString(" " + dimBright));
    }
    const int which = panelOf(transponder->getDynamicSignByName(name));
    if (which < panelCount) {
        writeBroadcast(beLevel, level, which);
        writeBroadcast(beLumDimBright, dimBright, which);
    }
}

void TFormStatus::UpdateIpFlasherSync(const std::string &name)
{
    std::shared_ptr<Transponder> transponder = transponderZero();
    if (!transponder)
        return;
    const std::string dimBright = transponder->getIpFlasherSyncText(name);
    if (name == m_name)
        grid("AdvStringGridBroadcast")->cells().setCell(1, 2, QString::fromStdString(" " + dimBright));
    const int which = panelOf(transponder->getDynamicSignByName(name));
    if (which < panelCount)
        writeBroadcast(beSyncDimBright, dimBright, which);
}

void TFormStatus::UpdateDeviceModification(uint8_t address)
{
    if (std::shared_ptr<Transponder> transponder = transponderZero())
        ShowDeviceModification(transponder->getDynamicSign(address));
}

void TFormStatus::UpdateDeviceModification(const std::string &name)
{
    if (std::shared_ptr<Transponder> transponder = transponderZero())
        ShowDeviceModification(transponder->getDynamicSignByName(name));
}

void TFormStatus::ShowDeviceModification(const DynamicSign *device)
{
    const int which = panelOf(device);
    if (which >= panelCount)
        return;
    const std::vector<statusText::Field> fields = statusText::broadcastFields(panelPrefix[which]);
    const bool valid = device->isDeviceModificationValid();
    edit(fields[3].name)
        ->setText(QString::fromStdString(valid ? deviceModificationText(device->getSoftwareModification())
                                               : unknownText));
    edit(fields[4].name)
        ->setText(QString::fromStdString(valid ? deviceModificationText(device->getStoresTypeCode())
                                               : unknownText));
}
