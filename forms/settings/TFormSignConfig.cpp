/*
 * Edits the configuration of one sign on the first transponder of the first LCC, chosen either by
 * serial electronic address or by an IP-and-port name. FormShow resets the fields and refills the
 * sign-type list from the catalogue. Then, by the mode that SetMode stored, it loads the device
 * named in the main window's address text through ShowDeviceAtAddress or ShowDeviceByName.
 * UpdateControls enables only the widget groups that fit the link and the sign family. OK and
 * Apply build a signConfig::Request from the controls, pass it to signConfig, show any warning or
 * error and write the settings.
 */
#include "forms/settings/TFormSignConfig.h"

#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/SignConfigurator.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/IntelligentIndicator.h"
#include "core/catalogue/MS3Sign.h"
#include "core/catalogue/MS4Sign.h"
#include "core/catalogue/MatrixIndicator.h"
#include "core/catalogue/MessageSign.h"
#include "core/catalogue/SignFamily.h"
#include "core/catalogue/VariMessageSign.h"
#include "core/settings/Configuration.h"
#include "core/settings/Validation.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/StaticTwoPartSign.h"
#include "devices/StaticVMS.h"
#include "forms/common/DialogKeys.h"
#include "forms/common/MessageBox.h"
#include "forms/settings/SettingsDialogSupport.h"
#include "widgets/IntegerField.h"
#include "widgets/Spinner.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The main window's mode codes that decide the view.
bool isSerialMode(int mode)
{
    // Mode codes 0, 5 and 8 select the serial view, 1, 6 and 9 the IP view, and offMode lets the
    // user pick. Any other code selects neither view.
    return mode == 0 || mode == 5 || mode == 8;
}

bool isIpMode(int mode)
{
    return mode == 1 || mode == 6 || mode == 9;
}

constexpr int offMode = 11;

std::shared_ptr<Transponder> siteTransponder()
{
    // Returns null when either the LCC or its transponder is missing. Every lookup below then
    // treats the sign as not configured.
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    return lcc ? lcc->getTransponder(0) : nullptr;
}

bool isTwoPartFamily(int family)
{
    // These two families have a second, EMI part, whose type, address and name get their own
    // controls.
    return family == sfMS3 || family == sfMS4;
}

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// Written into fields as real text as well as used as the placeholder, so "not specified" can
// reach a Request as a value.
const QString notSpecified = QString::fromLatin1(signConfig::notSpecified);

QLabel *keyLabel(const char *caption)
{
    // The captions double their ampersands, and the replace collapses them, so "IP && Port"
    // becomes "IP & Port" before the label gets it.
    return new QLabel(QString::fromLatin1(caption).replace(QStringLiteral("&&"), QStringLiteral("&")));
}

} // namespace

TFormSignConfig::TFormSignConfig(MessageBox &boxes, QWidget *parent) : QDialog(parent), m_boxes(boxes)
{
    setWindowTitle(QStringLiteral("Sign Configuration"));
    useSettingsFont(this);
    ComboBoxSignType = new QComboBox(this);
    // Each address appears twice, once in hex and once in octal. setAddress and setEmiAddress
    // always write both fields of a pair, so reading either one gives the same number.
    iIntegerOutputHexAddress = new IntegerField(16, 2, this);
    OvcSpinnerHexAddress = new Spinner(this);
    iIntegerOutputOctAddress = new IntegerField(8, 3, this);
    ComboBoxConfiguredIPAndPort = new QComboBox(this);
    MaskEditIPandPort = new QLineEdit(this);
    MaskEditGeographicAddress = new QLineEdit(this);
    MaskEditSerialNumber = new QLineEdit(this);
    ComboBoxCIEMode = settingsList(signConfig::cieModes(), this);
    ComboBoxMS3MS4EMIType = settingsList(signConfig::emiTypes(), this);
    iIntegerOutputMS3MS4HexAddr = new IntegerField(16, 2, this);
    OvcSpinnerMS3MS4HexAddr = new Spinner(this);
    iIntegerOutputMS3MS4OctAddr = new IntegerField(8, 3, this);
    MaskEditMS3MS4EMIIPandPort = new QLineEdit(this);
    RadioButtonIPInfo = new QRadioButton(QStringLiteral("IP"), this);
    RadioButtonSerialInfo = new QRadioButton(QStringLiteral("&Serial"), this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonApply = new QPushButton(QStringLiteral("&Apply"), this);
    // The placeholder shows only while a field is empty. The reset and show methods also write the
    // text itself.
    for (QLineEdit *edit :
         {MaskEditIPandPort, MaskEditGeographicAddress, MaskEditSerialNumber, MaskEditMS3MS4EMIIPandPort})
        edit->setPlaceholderText(notSpecified);
    for (IntegerField *field : {iIntegerOutputHexAddress, iIntegerOutputOctAddress,
                                iIntegerOutputMS3MS4HexAddr, iIntegerOutputMS3MS4OctAddr})
        field->setFixedWidth(48);
    ComboBoxSignType->setMinimumWidth(180);

    QLabel *signTypeLabel = keyLabel("F2   Sign Type");
    QLabel *addressLabel = keyLabel("F3   Electronic Address");
    QLabel *hexLabel = keyLabel("Hex");
    QLabel *octLabel = keyLabel("Oct");
    QLabel *configuredLabel = keyLabel("F4  Configured  IP && Port");
    QLabel *ipLabel = keyLabel("F5   IP && Port");
    QLabel *geographicLabel = keyLabel("F6   Geographic Address");
    QLabel *serialLabel = keyLabel("F7   Serial Number");
    QLabel *cieLabel = keyLabel("F8   CIE Mode");
    QLabel *emiTypeLabel = keyLabel("F9    MS3/MS4 (EMI) Type");
    QLabel *emiAddressLabel = keyLabel("F10   MS3/MS4 (EMI) Address");
    QLabel *emiHexLabel = keyLabel("Hex");
    QLabel *emiOctLabel = keyLabel("Oct");
    QLabel *emiIpLabel = keyLabel("F11  MS3/MS4 (EMI) IP && Port");
    QLabel *linkLabel = keyLabel("F12  Link");

    // Builds one address row: the hex field and its spinner, a 12-pixel gap, then the octal field,
    // with the stretch keeping them at the left.
    auto addressRow = [](QLabel *hex, IntegerField *hexField, Spinner *spinner, QLabel *oct,
                         IntegerField *octField) {
        auto *row = new QHBoxLayout;
        row->addWidget(hex);
        row->addWidget(hexField);
        row->addWidget(spinner);
        row->addSpacing(12);
        row->addWidget(oct);
        row->addWidget(octField);
        row->addStretch();
        return row;
    };
    auto *linkRow = new QHBoxLayout;
    linkRow->addWidget(RadioButtonIPInfo);
    linkRow->addWidget(RadioButtonSerialInfo);
    linkRow->addStretch();

    auto *grid = new QGridLayout;
    int row = 0;
    grid->addWidget(signTypeLabel, row, 0);
    grid->addWidget(ComboBoxSignType, row++, 1);
    grid->addWidget(addressLabel, row, 0);
    grid->addLayout(addressRow(hexLabel, iIntegerOutputHexAddress, OvcSpinnerHexAddress, octLabel,
                               iIntegerOutputOctAddress),
                    row++, 1);
    grid->addWidget(configuredLabel, row, 0);
    grid->addWidget(ComboBoxConfiguredIPAndPort, row++, 1);
    grid->addWidget(ipLabel, row, 0);
    grid->addWidget(MaskEditIPandPort, row++, 1);
    grid->addWidget(geographicLabel, row, 0);
    grid->addWidget(MaskEditGeographicAddress, row++, 1);
    grid->addWidget(serialLabel, row, 0);
    grid->addWidget(MaskEditSerialNumber, row++, 1);
    grid->addWidget(cieLabel, row, 0);
    grid->addWidget(ComboBoxCIEMode, row++, 1);
    grid->addWidget(emiTypeLabel, row, 0);
    grid->addWidget(ComboBoxMS3MS4EMIType, row++, 1);
    grid->addWidget(emiAddressLabel, row, 0);
    grid->addLayout(addressRow(emiHexLabel, iIntegerOutputMS3MS4HexAddr, OvcSpinnerMS3MS4HexAddr, emiOctLabel,
                               iIntegerOutputMS3MS4OctAddr),
                    row++, 1);
    grid->addWidget(emiIpLabel, row, 0);
    grid->addWidget(MaskEditMS3MS4EMIIPandPort, row++, 1);
    grid->addWidget(linkLabel, row, 0);
    grid->addLayout(linkRow, row++, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(ButtonApply);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // UpdateControls enables and disables each of these lists as a unit. A widget added to a row
    // must join its group, or it stays enabled in every view.
    m_addressGroup = {addressLabel,
                      hexLabel,
                      octLabel,
                      iIntegerOutputHexAddress,
                      OvcSpinnerHexAddress,
                      iIntegerOutputOctAddress};
    m_ipGroup = {configuredLabel, ComboBoxConfiguredIPAndPort, ipLabel, MaskEditIPandPort};
    m_cieGroup = {cieLabel, ComboBoxCIEMode};
    m_emiTypeGroup = {emiTypeLabel, ComboBoxMS3MS4EMIType};
    m_emiAddressGroup = {emiAddressLabel,
                         emiHexLabel,
                         emiOctLabel,
                         iIntegerOutputMS3MS4HexAddr,
                         OvcSpinnerMS3MS4HexAddr,
                         iIntegerOutputMS3MS4OctAddr};
    m_emiIpGroup = {emiIpLabel, MaskEditMS3MS4EMIIPandPort};
    m_linkGroup = {linkLabel, RadioButtonIPInfo, RadioButtonSerialInfo};

    // Typed edits clamp the value and reload the device. The spinners step with wrap-around
    // instead.
    iIntegerOutputHexAddress->onUserChange = [this](int value) { iIntegerOutputHexAddressChangeUser(value); };
    iIntegerOutputOctAddress->onUserChange = [this](int value) { iIntegerOutputOctAddressChangeUser(value); };
    OvcSpinnerHexAddress->onStep = [this](int delta) { OvcSpinnerHexAddressClick(delta); };
    iIntegerOutputMS3MS4HexAddr->onUserChange = [this](int value) {
        iIntegerOutputMS3MS4HexAddrChangeUser(value);
    };
    iIntegerOutputMS3MS4OctAddr->onUserChange = [this](int value) {
        iIntegerOutputMS3MS4OctAddrChangeUser(value);
    };
    OvcSpinnerMS3MS4HexAddr->onStep = [this](int delta) { OvcSpinnerMS3MS4HexAddrClick(delta); };
    // The arrow keys step and go round; what the fields report themselves is a typed address.
    for (IntegerField *field : {iIntegerOutputHexAddress, iIntegerOutputOctAddress,
                                iIntegerOutputMS3MS4HexAddr, iIntegerOutputMS3MS4OctAddr})
        field->installEventFilter(this);

    // currentIndexChanged also fires on changes made in code, so every selectMnemonic or reset
    // re-runs UpdateControls. The configured list uses activated, which fires only on a user
    // choice, so the index changes made in ListConfiguredIps and FindConfiguredIp do not reload a
    // device.
    connect(ComboBoxSignType, &QComboBox::currentIndexChanged, this, [this] { ComboBoxSignTypeChange(); });
    connect(ComboBoxConfiguredIPAndPort, &QComboBox::activated, this,
            [this] { ComboBoxConfiguredIPAndPortChange(); });
    connect(RadioButtonIPInfo, &QRadioButton::clicked, this, [this] { RadioButtonIPInfoClick(); });
    connect(RadioButtonSerialInfo, &QRadioButton::clicked, this, [this] { RadioButtonSerialInfoClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonApply, &QPushButton::clicked, this, [this] { ButtonApplyClick(); });

    keys = new DialogKeys(this);
    keys->bind(Qt::Key_F2, ComboBoxSignType);
    keys->bind(Qt::Key_F3, iIntegerOutputHexAddress,
               [this] { iIntegerOutputOctAddress->setFocus(Qt::ShortcutFocusReason); });
    // After stepControl moves the list, the handler is called by hand, because only the
    // user-driven activated signal is connected.
    keys->bind(Qt::Key_F4, ComboBoxConfiguredIPAndPort, [this] {
        stepControl(ComboBoxConfiguredIPAndPort);
        UpdateControls();
        ComboBoxConfiguredIPAndPortChange();
    });
    keys->bind(Qt::Key_F5, MaskEditIPandPort);
    keys->bind(Qt::Key_F6, MaskEditGeographicAddress);
    keys->bind(Qt::Key_F7, MaskEditSerialNumber);
    keys->bind(Qt::Key_F8, ComboBoxCIEMode);
    keys->bind(Qt::Key_F9, ComboBoxMS3MS4EMIType);
    keys->bind(Qt::Key_F10, iIntegerOutputMS3MS4HexAddr,
               [this] { iIntegerOutputMS3MS4OctAddr->setFocus(Qt::ShortcutFocusReason); });
    keys->bind(Qt::Key_F11, MaskEditMS3MS4EMIIPandPort);
    // F12 is an action rather than a DialogKeys binding, so UpdateControls can disable it together
    // with the link buttons.
    m_linkAction = new QAction(this);
    m_linkAction->setShortcut(Qt::Key_F12);
    m_linkAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_linkAction, &QAction::triggered, this, [this] { Action12Execute(); });
    addAction(m_linkAction);
    enterPressesOk(this, OKBtn);

    // Gives the dialog a serial link, address 1 and a filled type list before the first showing.
    RadioButtonSerialInfo->setChecked(true);
    setAddress(1);
    fillSignTypes();
}

void TFormSignConfig::SetMode(int mode)
{
    m_mode = mode;
}

// Reads the octal field, which always holds the same number as the hex field. The cast keeps the
// low 8 bits.
uint8_t TFormSignConfig::GetAddress() const
{
    return static_cast<uint8_t>(iIntegerOutputOctAddress->value());
}

void TFormSignConfig::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFormSignConfig::FormShow()
{
    ResetFields();
    fillSignTypes();
    // In OFF mode the IP view is chosen only when the main window's callback is set and returns
    // true; otherwise OFF falls back to the serial view.
    const bool offIp = m_mode == offMode && mainIpConfigChecked && mainIpConfigChecked();
    if (isIpMode(m_mode) || offIp)
        ShowIpConfiguration();
    else if (isSerialMode(m_mode) || m_mode == offMode)
        ShowSerialConfiguration();
    else
        ComboBoxSignType->setCurrentIndex(-1);
    UpdateControls();
    ComboBoxSignType->setFocus(Qt::OtherFocusReason);
}

void TFormSignConfig::ResetFields()
{
    // Sets real text, not just the placeholder, and puts both lists back on their first entries.
    MaskEditIPandPort->setText(notSpecified);
    MaskEditMS3MS4EMIIPandPort->setText(notSpecified);
    ComboBoxSignType->setCurrentIndex(0);
    ComboBoxMS3MS4EMIType->setCurrentIndex(0);
}

void TFormSignConfig::fillSignTypes()
{
    const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    // Index 0 is always the not-configured entry, which showNothingConfigured and selectMnemonic's
    // fallback rely on. Catalogue mnemonics follow in a fixed order: matrix indicators, message
    // signs, VMS, MS3, MS4, intelligent indicators.
    QStringList types{QString::fromLatin1(signConfig::notConfigured)};
    for (int i = 0; i < catalogue->getMatrixIndicatorCount(); ++i)
        types << text(catalogue->getMatrixIndicator(i)->getMnemonic());
    for (int i = 0; i < catalogue->getMessageSignCount(); ++i)
        types << text(catalogue->getMessageSign(i)->getMnemonic());
    for (int i = 0; i < catalogue->getVariMessageSignCount(); ++i)
        types << text(catalogue->getVariMessageSign(i)->getMnemonic());
    for (int i = 0; i < catalogue->getMS3SignCount(); ++i)
        types << text(catalogue->getMS3Sign(i)->getMnemonic());
    for (int i = 0; i < catalogue->getMS4SignCount(); ++i)
        types << text(catalogue->getMS4Sign(i)->getMnemonic());
    for (int i = 0; i < catalogue->getIntelligentIndicatorCount(); ++i)
        types << text(catalogue->getIntelligentIndicator(i)->getMnemonic());
    // The selection is kept by position, not by text. Signals are blocked so the clear and refill
    // do not run UpdateControls. After the refill the list already sits on 0, so the last line
    // fires a change only when the kept index differs. For example, a kept index of 3 with 10
    // entries stays 3, and -1 becomes 0.
    const int kept = ComboBoxSignType->currentIndex();
    ComboBoxSignType->blockSignals(true);
    ComboBoxSignType->clear();
    ComboBoxSignType->addItems(types);
    ComboBoxSignType->blockSignals(false);
    ComboBoxSignType->setCurrentIndex(kept >= 0 && kept < types.size() ? kept : 0);
}

void TFormSignConfig::ShowSerialConfiguration()
{
    RadioButtonSerialInfo->setChecked(true);
    // With no callback set, an empty string goes to addressFromDisplay.
    const std::string display = mainAddressText ? mainAddressText() : std::string();
    ShowDeviceAtAddress(signConfig::addressFromDisplay(display));
}

void TFormSignConfig::ShowIpConfiguration()
{
    RadioButtonIPInfo->setChecked(true);
    ListConfiguredIps();
    const std::string display = mainAddressText ? mainAddressText() : std::string();
    uint32_t ip = 0;
    uint16_t port = 0;
    // When the main window's text is not an IP and port, the first configured entry is shown;
    // ListConfiguredIps has just selected index 0.
    if (!parseIpAddressAndPort(display, ip, port)) {
        ShowDeviceByName(ComboBoxConfiguredIPAndPort->currentText().toStdString());
        return;
    }
    ShowDeviceByName(display);
    if (ComboBoxConfiguredIPAndPort->currentText() == text(display))
        return;
    // FindConfiguredIp leaves the matching entry selected. When nothing matches, it leaves the
    // last entry selected.
    int index = 0;
    if (FindConfiguredIp(text(display), index) || !isTwoPartFamily(m_family))
        return;
    // The display names the EMI part of an MS3 or MS4, which the list holds under the sign's own name.
    std::shared_ptr<Transponder> transponder = siteTransponder();
    const StaticSign *sign = transponder ? transponder->getStaticSignByName(display) : nullptr;
    if (dynamic_cast<const StaticTwoPartSign *>(sign) != nullptr)
        FindConfiguredIp(text(sign->getName()), index);
}

void TFormSignConfig::ListConfiguredIps()
{
    ComboBoxConfiguredIPAndPort->clear();
    if (std::shared_ptr<Transponder> transponder = siteTransponder()) {
        // A two-part sign can be stored under more than one name. Only the entry whose key equals
        // the sign's own name is listed, so each device appears once.
        for (const auto &[name, sign] : transponder->getStaticSignsByName()) {
            if (sign == nullptr)
                continue;
            // An MS3 or MS4 is listed under its own name only.
            if (dynamic_cast<const StaticTwoPartSign *>(sign) != nullptr && sign->getName() != name)
                continue;
            ComboBoxConfiguredIPAndPort->addItem(text(name));
        }
    }
    // The list is never left empty, so index 0 always exists for setCurrentIndex(0) and
    // currentText.
    if (ComboBoxConfiguredIPAndPort->count() == 0)
        ComboBoxConfiguredIPAndPort->addItem(notSpecified);
    ComboBoxConfiguredIPAndPort->setCurrentIndex(0);
}

bool TFormSignConfig::FindConfiguredIp(const QString &wanted, int &index)
{
    for (int i = 0; i < ComboBoxConfiguredIPAndPort->count(); ++i) {
        // Selects each entry while searching. On a match the entry stays selected. On failure the
        // last entry stays selected and index is left unchanged.
        ComboBoxConfiguredIPAndPort->setCurrentIndex(i);
        if (ComboBoxConfiguredIPAndPort->itemText(i) == wanted) {
            index = i;
            return true;
        }
    }
    return false;
}

void TFormSignConfig::selectMnemonic(const std::string &mnemonic)
{
    // Matches exactly and case-sensitively. A mnemonic missing from the catalogue list shows index
    // 0, the not-configured entry.
    const int index = ComboBoxSignType->findText(text(mnemonic), Qt::MatchExactly | Qt::MatchCaseSensitive);
    ComboBoxSignType->setCurrentIndex(index >= 0 ? index : 0);
}

void TFormSignConfig::showNothingConfigured()
{
    // Leaves the address fields and the IP name to the caller, which has already set or will set
    // them.
    ComboBoxSignType->setCurrentIndex(0);
    MaskEditGeographicAddress->setText(notSpecified);
    MaskEditSerialNumber->setText(notSpecified);
    MaskEditMS3MS4EMIIPandPort->setText(notSpecified);
    ComboBoxCIEMode->setCurrentIndex(0);
    ComboBoxMS3MS4EMIType->setCurrentIndex(0);
}

void TFormSignConfig::setAddress(int address)
{
    iIntegerOutputHexAddress->setValue(address);
    iIntegerOutputOctAddress->setValue(address);
}

void TFormSignConfig::setEmiAddress(int address)
{
    iIntegerOutputMS3MS4HexAddr->setValue(address);
    iIntegerOutputMS3MS4OctAddr->setValue(address);
}

// The EMI address starts at signConfig::nextAddress of the main address and is replaced by the
// sign's own EMI address when a two-part sign is found. The lookup truncates the address to
// uint8_t.
void TFormSignConfig::ShowDeviceAtAddress(int address)
{
    setAddress(address);
    setEmiAddress(signConfig::nextAddress(address));
    std::shared_ptr<Transponder> transponder = siteTransponder();
    const StaticSign *sign =
        transponder ? transponder->getStaticSign(static_cast<uint8_t>(address)) : nullptr;
    if (sign == nullptr) {
        showNothingConfigured();
        MaskEditIPandPort->setText(notSpecified);
    } else {
        selectMnemonic(sign->getMnemonic());
        MaskEditGeographicAddress->setText(text(sign->getGeographicAddress()));
        MaskEditSerialNumber->setText(text(sign->getSerialNumber()));
        // The CIE mode comes from the dynamic sign at the same address. It falls back to index 0
        // when that sign is not a DynamicVMSCIE. For other families the list keeps its earlier
        // index.
        if (dynamic_cast<const StaticVMS *>(sign) != nullptr) {
            const auto *cie = dynamic_cast<const DynamicVMSCIE *>(
                transponder->getDynamicSign(static_cast<uint8_t>(address)));
            ComboBoxCIEMode->setCurrentIndex(cie ? cie->getCieMode() : 0);
        }
        if (const auto *twoPart = dynamic_cast<const StaticTwoPartSign *>(sign)) {
            ComboBoxMS3MS4EMIType->setCurrentIndex(twoPart->getEmiTypeIndex());
            setEmiAddress(twoPart->getEmiAddress());
        }
    }
    UpdateControls();
}

void TFormSignConfig::ShowDeviceByName(const std::string &name)
{
    // The requested name is written first, so the field shows it even when nothing is found. When
    // a sign is found, its own name replaces it, which changes the text when the request named an
    // EMI part.
    MaskEditIPandPort->setText(text(name));
    std::shared_ptr<Transponder> transponder = siteTransponder();
    const StaticSign *sign = transponder ? transponder->getStaticSignByName(name) : nullptr;
    if (sign == nullptr) {
        showNothingConfigured();
        ComboBoxConfiguredIPAndPort->setCurrentIndex(0);
    } else {
        selectMnemonic(sign->getMnemonic());
        MaskEditIPandPort->setText(text(sign->getName()));
        MaskEditGeographicAddress->setText(text(sign->getGeographicAddress()));
        MaskEditSerialNumber->setText(text(sign->getSerialNumber()));
        if (dynamic_cast<const StaticVMS *>(sign) != nullptr) {
            const auto *cie = dynamic_cast<const DynamicVMSCIE *>(transponder->getDynamicSignByName(name));
            ComboBoxCIEMode->setCurrentIndex(cie ? cie->getCieMode() : 0);
        }
        if (const auto *twoPart = dynamic_cast<const StaticTwoPartSign *>(sign)) {
            ComboBoxMS3MS4EMIType->setCurrentIndex(twoPart->getEmiTypeIndex());
            MaskEditMS3MS4EMIIPandPort->setText(text(twoPart->getEmiName()));
        }
    }
    UpdateControls();
}

void TFormSignConfig::setGroupEnabled(const std::vector<QWidget *> &group, bool enabled)
{
    for (QWidget *widget : group)
        widget->setEnabled(enabled);
}

void TFormSignConfig::UpdateControls()
{
    const std::string mnemonic = ComboBoxSignType->currentText().toStdString();
    // Stored in m_family for ShowIpConfiguration's two-part check. Every family-dependent group is
    // disabled first, so only the ones re-enabled below end up active.
    m_family = ConfigurationManager::getInstance()->getSignFamily(mnemonic);
    setGroupEnabled(m_cieGroup, false);
    setGroupEnabled(m_emiTypeGroup, false);
    setGroupEnabled(m_emiAddressGroup, false);
    setGroupEnabled(m_emiIpGroup, false);
    // The link follows the mode, but in OFF mode.
    if (isSerialMode(m_mode) || isIpMode(m_mode))
        setGroupEnabled(m_linkGroup, false);
    else if (m_mode == offMode)
        setGroupEnabled(m_linkGroup, true);
    // Keeps F12 in step with the link buttons; Action12Execute checks the same state again.
    m_linkAction->setEnabled(RadioButtonIPInfo->isEnabled());
    const bool ip = RadioButtonIPInfo->isChecked();
    // The serial address row and the IP rows are never enabled together. A two-part family adds
    // its EMI type plus the EMI address or EMI IP, matching the link. A VMS gets the CIE list only
    // when its catalogue record's protocol is 2.
    setGroupEnabled(m_addressGroup, !ip);
    setGroupEnabled(m_ipGroup, ip);
    if (isTwoPartFamily(m_family)) {
        setGroupEnabled(m_emiTypeGroup, true);
        setGroupEnabled(ip ? m_emiIpGroup : m_emiAddressGroup, true);
    } else if (m_family == sfVMS) {
        const auto record = ConfigurationManager::getInstance()->findVariMessageSign(mnemonic);
        if (record && record->getProtocol() == 2)
            setGroupEnabled(m_cieGroup, true);
    }
}

void TFormSignConfig::RadioButtonIPInfoClick()
{
    // The reset runs first, so values from the other link's device do not linger in shared fields
    // such as the type and the EMI list.
    ResetFields();
    ShowIpConfiguration();
    UpdateControls();
}

void TFormSignConfig::RadioButtonSerialInfoClick()
{
    ResetFields();
    ShowSerialConfiguration();
    UpdateControls();
}

void TFormSignConfig::ComboBoxConfiguredIPAndPortChange()
{
    ShowDeviceByName(ComboBoxConfiguredIPAndPort->currentText().toStdString());
}

void TFormSignConfig::ComboBoxSignTypeChange()
{
    UpdateControls();
}

bool TFormSignConfig::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Up steps by +1 and Down by -1. Both fields of a pair step the same address, and
            // returning true keeps the field from also handling the key.
            const int delta = key == Qt::Key_Up ? 1 : -1;
            if (watched == iIntegerOutputHexAddress || watched == iIntegerOutputOctAddress) {
                iIntegerOutputHexAddressKeyDown(delta);
                return true;
            }
            if (watched == iIntegerOutputMS3MS4HexAddr || watched == iIntegerOutputMS3MS4OctAddr) {
                iIntegerOutputMS3MS4HexAddrKeyDown(delta);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormSignConfig::OvcSpinnerHexAddressClick(int delta)
{
    // Moves the focus to the hex field first, so the user sees which address the spinner changed.
    iIntegerOutputHexAddress->setFocus(Qt::OtherFocusReason);
    iIntegerOutputHexAddressKeyDown(delta);
}

void TFormSignConfig::iIntegerOutputHexAddressKeyDown(int delta)
{
    // Steps from the octal value, wraps through signConfig::wrapAddress and reloads the whole
    // device at the new address.
    ShowDeviceAtAddress(signConfig::wrapAddress(iIntegerOutputOctAddress->value() + delta));
}

void TFormSignConfig::iIntegerOutputHexAddressChangeUser(int value)
{
    // Typed values are clamped rather than wrapped, so a number above maxAddress shows the device
    // at maxAddress.
    ShowDeviceAtAddress(std::clamp(value, signConfig::minAddress, signConfig::maxAddress));
}

void TFormSignConfig::iIntegerOutputOctAddressChangeUser(int value)
{
    ShowDeviceAtAddress(std::clamp(value, signConfig::minAddress, signConfig::maxAddress));
}

void TFormSignConfig::OvcSpinnerMS3MS4HexAddrClick(int delta)
{
    iIntegerOutputMS3MS4HexAddr->setFocus(Qt::OtherFocusReason);
    iIntegerOutputMS3MS4HexAddrKeyDown(delta);
}

void TFormSignConfig::iIntegerOutputMS3MS4HexAddrKeyDown(int delta)
{
    // Changes only the EMI fields; unlike the main address, no device is looked up.
    setEmiAddress(signConfig::wrapAddress(iIntegerOutputMS3MS4OctAddr->value() + delta));
}

void TFormSignConfig::iIntegerOutputMS3MS4HexAddrChangeUser(int value)
{
    setEmiAddress(std::clamp(value, signConfig::minAddress, signConfig::maxAddress));
}

void TFormSignConfig::iIntegerOutputMS3MS4OctAddrChangeUser(int value)
{
    setEmiAddress(std::clamp(value, signConfig::minAddress, signConfig::maxAddress));
}

void TFormSignConfig::Action12Execute()
{
    // Does nothing while the link buttons are locked by the mode.
    if (!RadioButtonIPInfo->isEnabled())
        return;
    QRadioButton *next = RadioButtonIPInfo->isChecked() ? RadioButtonSerialInfo : RadioButtonIPInfo;
    next->setFocus(Qt::ShortcutFocusReason);
    next->setChecked(true);
    // setChecked does not emit clicked, so the matching click handler is called directly to reload
    // the fields for the new link.
    if (next == RadioButtonIPInfo)
        RadioButtonIPInfoClick();
    else
        RadioButtonSerialInfoClick();
}

signConfig::Request TFormSignConfig::request() const
{
    signConfig::Request r;
    r.mnemonic = ComboBoxSignType->currentText().toStdString();
    r.family = ConfigurationManager::getInstance()->getSignFamily(r.mnemonic);
    r.geographicAddress = MaskEditGeographicAddress->text().toStdString();
    r.serialNumber = MaskEditSerialNumber->text().toStdString();
    r.emiTypeEnabled = ComboBoxMS3MS4EMIType->isEnabled();
    r.emiType = ComboBoxMS3MS4EMIType->currentText().toStdString();
    // An index of -1, meaning no selection, is sent as 0.
    r.cieMode = std::max(ComboBoxCIEMode->currentIndex(), 0);
    // The address is read from the octal field and the EMI address from the hex field; each pair
    // holds one value.
    r.address = iIntegerOutputOctAddress->value();
    r.emiAddress = iIntegerOutputMS3MS4HexAddr->value();
    r.name = MaskEditIPandPort->text().toStdString();
    // The enabled flags tell signConfig whether the EMI fields apply to this family and link,
    // since UpdateControls enabled them.
    r.emiNameEnabled = MaskEditMS3MS4EMIIPandPort->isEnabled();
    r.emiName = MaskEditMS3MS4EMIIPandPort->text().toStdString();
    return r;
}

bool TFormSignConfig::report(const signConfig::Result &result)
{
    // Warning and error both return false. An error also moves the focus to the configured list.
    // Any other outcome, including nothing, returns true.
    switch (result.outcome) {
    case signConfig::Outcome::warning:
        m_boxes.show(result.message, MessageBox::Icon::Warning);
        return false;
    case signConfig::Outcome::error:
        m_boxes.show(result.message, MessageBox::Icon::Error);
        ComboBoxConfiguredIPAndPort->setFocus(Qt::OtherFocusReason);
        return false;
    default:
        return true;
    }
}

bool TFormSignConfig::ConfigureDeviceAtAddress(int address)
{
    signConfig::Request r = request();
    // The argument overrides the address read from the controls. The name variant below does the
    // same with the name.
    r.address = address;
    return report(signConfig::configureAtAddress(r));
}

bool TFormSignConfig::ConfigureDeviceByName(const std::string &name)
{
    signConfig::Request r = request();
    r.name = name;
    return report(signConfig::configureByName(r));
}

void TFormSignConfig::OKBtnClick()
{
    bool done = true;
    // The serial link configures straight away. The IP link first runs checkIpRequest against the
    // stored broadcast method and multicast address, and only a done outcome goes on to configure.
    if (RadioButtonSerialInfo->isChecked()) {
        done = ConfigureDeviceAtAddress(iIntegerOutputOctAddress->value());
    } else {
        const Configuration *settings = Configuration::getInstance();
        const signConfig::Result checked = signConfig::checkIpRequest(
            request(), settings->getIPBroadcastMethod(), settings->getMulticastAddress());
        if (checked.outcome == signConfig::Outcome::done)
            done = ConfigureDeviceByName(MaskEditIPandPort->text().toStdString());
        else
            done = report(checked);
    }
    // The settings are written whatever the outcome, and the dialog closes only when the configure
    // call succeeded.
    saveSettings(m_boxes);
    if (done)
        accept();
}

void TFormSignConfig::ButtonApplyClick()
{
    bool done = true;
    if (RadioButtonSerialInfo->isChecked()) {
        done = ConfigureDeviceAtAddress(iIntegerOutputOctAddress->value());
    } else {
        // Apply makes the same checks as OK: a device on the multicast address would take every
        // broadcast.
        const Configuration *settings = Configuration::getInstance();
        signConfig::Result checked = signConfig::checkIpRequest(request(), settings->getIPBroadcastMethod(),
                                                                settings->getMulticastAddress());
        // Unlike OK, Apply turns a nothing outcome into an error. An unparsed entry is then
        // refused and the focus moves to the configured list.
        if (checked.outcome == signConfig::Outcome::nothing)
            checked = {signConfig::Outcome::error, "Invalid IP Address, Please input again!"};
        // Configures by name only when the check passed, because && skips the second call once
        // report returns false.
        done = report(checked) && ConfigureDeviceByName(MaskEditIPandPort->text().toStdString());
        if (done) {
            // Rebuilds the list so it includes the new configuration, then selects its last entry
            // and loads that device into the fields.
            ListConfiguredIps();
            ComboBoxConfiguredIPAndPort->setCurrentIndex(ComboBoxConfiguredIPAndPort->count() - 1);
            ShowDeviceByName(ComboBoxConfiguredIPAndPort->currentText().toStdString());
        }
    }
    saveSettings(m_boxes);
    // After a refusal the focus stays where the message put it, for the correction.
    if (!done)
        return;
    // On success the focus returns to the first field of the current link, ready for the next
    // device.
    if (RadioButtonSerialInfo->isChecked())
        iIntegerOutputHexAddress->setFocus(Qt::OtherFocusReason);
    else
        ComboBoxSignType->setFocus(Qt::OtherFocusReason);
}
