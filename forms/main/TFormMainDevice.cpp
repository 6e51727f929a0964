/*
 * Handles the main window's choice of device, either by serial address or by IP station name, and
 * keeps the script, terminal, statistics and status windows pointed at it. An address change or a
 * pick in the IP combo both reset m_deviceKind from the configured signs of transponder 0 on LCC
 * 0, then call UpdateControls. AddIpStation turns a configured sign name into a combo entry and an
 * IpSecondaryStation. m_ownedStations owns that station while m_ipStations only indexes it, and
 * removeIpStation undoes both. FillTransponderList builds the transponder combo from
 * m_tprAddresses and ends in ComboBoxTPRAddressChange, which parses the chosen item back into
 * m_tprAddress.
 */
#include "forms/main/TFormMain.h"

#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/link/SettingsEvent.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/Utilities.h"
#include "core/catalogue/SignFamily.h"
#include "core/settings/Configuration.h"
#include "core/settings/Validation.h"
#include "devices/StaticSign.h"
#include "devices/TwoPartStaticSign.h"
#include "forms/common/MessageBox.h"
#include "forms/script/TFormScript.h"
#include "forms/script/TFormTerminal.h"
#include "forms/status/TFormStatistics.h"
#include "forms/status/TFormStatus.h"
#include "modes/DeviceAddress.h"
#include "modes/ModeMachine.h"
#include "script/Processor.h"
#include "widgets/IntegerField.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

// The families the main window tells apart, in the order it asks for them.
constexpr int knownFamilies[] = {sfEMI, sfEMS, sfVMS, sfMS3, sfMS4, sfEMI94xx};

// Unlike linkZeroTransponder, this creates nothing. It yields null when LCC 0 or its transponder 0
// is absent, so callers leave m_deviceKind at sfNone.
std::shared_ptr<Transponder> defaultTransponder()
{
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    return lcc ? lcc->getTransponder(0) : nullptr;
}

// Transponder 0 of LCC 0, made (with its LCC) when missing.
std::shared_ptr<Transponder> linkZeroTransponder()
{
    COBS *site = COBS::getInstance();
    if (!site->getLCC(0))
        site->addLCC(0, Transponder::unknownName);
    // LCC 0 is looked up again after each possible add rather than cached, so each lookup sees an
    // LCC just made.
    if (!site->getLCC(0)->getTransponder(0))
        site->getLCC(0)->addTransponder(0, Transponder::unknownName);
    return site->getLCC(0)->getTransponder(0);
}

// The family of a configured device with a live half, or none.
int familyOf(const StaticSign *sign, bool live)
{
    // Both halves are needed, so a static sign with no dynamic half counts as no device. A family
    // outside knownFamilies also gives sfNone.
    if (!sign || !live)
        return sfNone;
    for (int family : knownFamilies)
        if (sign->getSignFamily() == family)
            return family;
    return sfNone;
}

} // namespace

// With false, this only refreshes the controls. With true, the octal field's value is wrapped and
// narrowed to a byte, the device kind is looked up at that address, and m_configSaved is cleared.
void TFormMain::ApplyDeviceAddress(bool addressChanged)
{
    if (addressChanged) {
        m_deviceAddress = static_cast<uint8_t>(DeviceAddress::wrap(iIntegerOutputOctAddress->value()));
        m_deviceKind = sfNone;
        if (std::shared_ptr<Transponder> tpr = defaultTransponder())
            m_deviceKind =
                familyOf(tpr->getStaticSign(m_deviceAddress), tpr->getDynamicSign(m_deviceAddress));
        m_configSaved = false;
        // Passing false selects the serial-address side of the statistics window; ComboBoxIPChange
        // passes true for the IP side.
        StatisticsDeviceSelected(false);
        FollowStatusForm();
        // The script viewer's statistics and the terminal's DUT follow the address.
        FormScript->SetDeviceAddress(m_deviceAddress);
        FormTerminal->SetDeviceAddress(m_deviceAddress);
        if (ActionFilterOnAddress && ActionFilterOnAddress->isChecked())
            ApplyAddressFilter();
    }
    UpdateControls();
}

void TFormMain::OvcSpinnerOctAddressClick(int step)
{
    // The step is added before any wrapping, so the sum is wrapped by DeviceAddress::wrap inside
    // the change handler.
    iIntegerOutputOctAddressChangeUser(iIntegerOutputOctAddress->value() + step);
}

void TFormMain::OvcSpinnerHexAddressClick(int step)
{
    // The hex spinner reuses the octal handler. Both fields hold the same number, so either value
    // plus the step gives the same new address.
    iIntegerOutputOctAddressChangeUser(iIntegerOutputHexAddress->value() + step);
}

void TFormMain::iIntegerOutputOctAddressChangeUser(int value)
{
    // Both fields are set before ApplyDeviceAddress, which reads the octal one.
    setBothAddressFields(DeviceAddress::wrap(value));
    ApplyDeviceAddress(true);
}

void TFormMain::iIntegerOutputHexAddressChangeUser(int value)
{
    iIntegerOutputOctAddressChangeUser(value);
}

// A station under that name goes: disconnected, stopped, out of the lookup, deleted.
void TFormMain::removeIpStation(const std::string &name)
{
    // An unknown name does nothing.
    IpSecondaryStation *station = m_ipStations->find(name);
    if (!station)
        return;
    // The station is released first, so m_modes drops it before it is stopped and deleted.
    if (m_modes)
        m_modes->releaseIpStation(station);
    station->stop(stopTimeoutMs);
    station->disconnect();
    m_ipStations->removeStation(name);
    // The owning map is keyed by the registration name, which is the sign name for a dual station,
    // so it is searched by pointer. That way a removal through the EMI name also finds the
    // station. Erasing the unique_ptr deletes the station only after the lookup no longer lists
    // it.
    for (auto it = m_ownedStations.begin(); it != m_ownedStations.end(); ++it)
        if (it->second.get() == station) {
            m_ownedStations.erase(it);
            break;
        }
}

// A new station runs at once only in IP mode and when the engineer did not ask for no connection.
void TFormMain::registerIpStation(std::unique_ptr<IpSecondaryStation> station, const std::string &name,
                                  const std::string &secondName)
{
    // An empty second name registers a single station; otherwise the lookup answers to both names.
    if (secondName.empty())
        m_ipStations->addStation(name, station.get());
    else
        m_ipStations->addDualStation(name, secondName, station.get());
    if (!NoConnection->isChecked() && mode() == modeIp) {
        station->start(IpSlaveLookup::normalPriority);
        station->connect();
    }
    // Ownership moves in only after the raw pointer has been handed to the lookup. Any existing
    // entry under this name is replaced, which is why callers remove the old station first.
    m_ownedStations[name] = std::move(station);
    // The device on display got a new station: the IP manager works through that one now.
    if (mode() == modeIp && (name == m_ipStation || secondName == m_ipStation))
        ComboBoxIPChange();
}

bool TFormMain::isMulticastAddress(const std::string &text, const char *refusal)
{
    const Configuration *settings = Configuration::getInstance();
    // Refuses only when the broadcast method is 1 and the text equals the configured multicast
    // address exactly. In every other case it returns false without showing a box.
    if (settings->getIPBroadcastMethod() != 1 || text != settings->getMulticastAddress())
        return false;
    showBox(refusal, static_cast<int>(MessageBox::Icon::Error));
    return true;
}

// Returns false when the text is refused, or when it names no configured sign; in that second case
// any station under that name is removed. It returns true otherwise, including when the entry
// already existed.
bool TFormMain::AddIpStation(const std::string &text)
{
    if (isMulticastAddress(text,
                           "Device IP Address should NOT be the same as the UDP Multicast IP address.\r\n"
                           "Please input again!"))
        return false;
    // Ensures that LCC 0 and its transponder 0 exist before the name lookup below.
    std::shared_ptr<Transponder> tpr = linkZeroTransponder();
    const StaticSign *sign = tpr->getStaticSignByName(text);
    if (!sign) {
        removeIpStation(text);
        return false;
    }
    const auto *twoPart = dynamic_cast<const TwoPartStaticSign *>(sign);
    // Only two-part signs of family MS3 or MS4 get a dual station. A two-part sign of any other
    // family falls through to a single station under text.
    const bool pair = twoPart && (sign->getSignFamily() == sfMS3 || sign->getSignFamily() == sfMS4);
    if (pair) {
        const std::string signName = sign->getName();
        const std::string emiName = twoPart->getEmiName();
        // The sign's own name is listed before the EMI part is checked, so it stays in the combo
        // even when the EMI address is refused.
        if (ComboBoxIP->findText(QString::fromLatin1(signName.c_str())) < 0)
            ComboBoxIP->addItem(QString::fromLatin1(signName.c_str()));
        if (isMulticastAddress(emiName, "EMI part IP Address should NOT be the same as the UDP Multicast IP "
                                        "address.\r\nPlease input again!"))
            return false;
        // An EMI name already in the combo is taken as set up, and no station is rebuilt.
        if (ComboBoxIP->findText(QString::fromLatin1(emiName.c_str())) >= 0)
            return true;
        ComboBoxIP->addItem(QString::fromLatin1(emiName.c_str()));
        IpSecondaryStation *main = m_ipStations->find(signName);
        // The pair is kept as is when the main station exists, the EMI name resolves, and the main
        // station's second address is this EMI name. Otherwise both names are cleared and one dual
        // station is built under both.
        if (main && m_ipStations->find(emiName) && main->getSecondAddress() == emiName)
            return true;
        removeIpStation(signName);
        removeIpStation(emiName);
        registerIpStation(std::make_unique<IpSecondaryStation>(signName, emiName, m_ipProcessor.get(),
                                                               m_driverEvent.get(), m_services.sink.get()),
                          signName, emiName);
        return true;
    }
    if (ComboBoxIP->findText(QString::fromLatin1(text.c_str())) >= 0)
        return true;
    ComboBoxIP->addItem(QString::fromLatin1(text.c_str()));
    IpSecondaryStation *existing = m_ipStations->find(text);
    // A dual station under this name is replaced by a single one, because the sign is not a pair
    // here.
    if (existing && !existing->isDual())
        return true;
    removeIpStation(text);
    registerIpStation(std::make_unique<IpSecondaryStation>(text, m_ipProcessor.get(), m_driverEvent.get(),
                                                           m_services.sink.get()),
                      text, {});
    return true;
}

void TFormMain::ComboBoxIPChange()
{
    // An empty combo selects the name UNKNOWN.
    if (ComboBoxIP->count() == 0) {
        m_ipStation = "UNKNOWN";
    } else {
        m_ipStation = ComboBoxIP->currentText().toLatin1().toStdString();
    }
    IpSecondaryStation *station = m_ipStations->find(m_ipStation);
    m_modes->bindIpStation(station);
    // Only the main half's link decides the label, even for a dual station.
    const bool connected = station && station->isMainConnected();
    stConnectivity->setText(connected ? QStringLiteral("CONNECTED") : QStringLiteral("NOT CONNECTED"));
    stConnectivity->setStyleSheet(connected ? QStringLiteral("color: green") : QStringLiteral("color: red"));
    m_deviceKind = sfNone;
    if (std::shared_ptr<Transponder> tpr = defaultTransponder())
        m_deviceKind =
            familyOf(tpr->getStaticSignByName(m_ipStation), tpr->getDynamicSignByName(m_ipStation));
    StatisticsDeviceSelected(true);
    FollowStatusForm();
    FormScript->SetDeviceIp(m_ipStation);
    if (ActionFilterOnAddress && ActionFilterOnAddress->isChecked())
        ApplyAddressFilter();
    UpdateControls();
}

// The IP / SERIAL choice of the OFF panel: the script viewer follows the open script's side, the
// statistics and status windows the side chosen, unless only the other side has a configuration
// loaded from a file.
void TFormMain::RadioButtonIPConfigClick()
{
    configSideChosen(true);
}

void TFormMain::RadioButtonSerialConfigClick()
{
    configSideChosen(false);
}

void TFormMain::configSideChosen(bool ip)
{
    if (m_processor->isIpScript())
        FormScript->SetDeviceIp(m_ipStation);
    else
        FormScript->SetDeviceAddress(m_deviceAddress);
    // For example, choosing IP while a serial configuration is loaded shows the serial address,
    // even if an IP configuration is loaded too. Choosing SERIAL shows the IP station only if an
    // IP configuration is loaded.
    const bool ipShown = ip ? !m_serialConfigLoaded : m_ipConfigLoaded;
    if (ipShown) {
        FormStatistics->SetIPAddress(m_ipStation);
        FormStatus->SetIpAddress(m_ipStation);
    } else {
        FormStatistics->SetAddress(m_deviceAddress);
        FormStatus->SetAddress(m_deviceAddress);
    }
    UpdateControls();
}

void TFormMain::ConnectClick()
{
    // Does nothing when no station exists for the selected name. A station that is already running
    // is reconnected but not restarted.
    if (IpSecondaryStation *station = m_ipStations->find(m_ipStation)) {
        if (!station->isRunning())
            station->start(IpSlaveLookup::normalPriority);
        station->connect();
    }
}

std::vector<uint8_t> TFormMain::polledTransponders() const
{
    std::vector<uint8_t> polled;
    // Zero, negative and above-255 addresses are skipped, so only nonzero byte-sized addresses are
    // listed.
    for (int32_t address : m_tprAddresses)
        if (address > 0 && address <= UINT8_MAX)
            polled.push_back(static_cast<uint8_t>(address));
    return polled;
}

// Items read "ccc/l/ttt/000": the COBS and the transponder in octal, the LCC in decimal, so that
// the electronic address parser reads them back.
void TFormMain::FillTransponderList()
{
    // An empty list disables the combo and resets m_tprAddress to 0. In either case
    // ComboBoxTPRAddressChange then re-reads the combo.
    ComboBoxTPRAddress->clear();
    if (m_tprAddresses.empty()) {
        ComboBoxTPRAddress->setEnabled(false);
        m_tprAddress = 0;
    } else {
        ComboBoxTPRAddress->setEnabled(true);
        ComboBoxTPRAddress->setFocus();
        COBS *site = COBS::getInstance();
        int selected = 0;
        if (std::shared_ptr<LCC> lcc = site->getLCC(m_lccNumber)) {
            for (uint8_t address : polledTransponders()) {
                // Polled addresses with no transponder in the current LCC are skipped. The index
                // is taken before addItem, so if the second item added matches m_tprAddress,
                // selected becomes 1.
                if (!lcc->getTransponder(address))
                    continue;
                if (address == m_tprAddress)
                    selected = ComboBoxTPRAddress->count();
                const std::string item = toOctal3(site->getAddress()) + "/" + std::to_string(m_lccNumber) +
                                         "/" + toOctal3(address) + "/000";
                ComboBoxTPRAddress->addItem(QString::fromLatin1(item.c_str()));
            }
        }
        // When m_tprAddress is not listed, index 0 stays selected.
        ComboBoxTPRAddress->setCurrentIndex(selected);
    }
    ComboBoxTPRAddressChange();
}

void TFormMain::ComboBoxTPRAddressChange()
{
    uint8_t cobs = 0;
    uint8_t lccPart = 0;
    uint8_t tprPart = 0;
    uint8_t devicePart = 0;
    // A disabled combo skips parsing, so the else branch resets m_tprAddress to 0.
    const bool parsed = ComboBoxTPRAddress->isEnabled() &&
                        parseElectronicAddress(ComboBoxTPRAddress->currentText().toStdString(), cobs, lccPart,
                                               tprPart, devicePart);
    // An item that belongs to another LCC also zeroes the address. A parsed transponder part of 0
    // leaves m_tprAddress unchanged.
    if (parsed && lccPart == m_lccNumber) {
        if (std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(lccPart); lcc && FormStatus)
            FormStatus->BuildLccTree(lcc.get());
        if (tprPart != 0)
            m_tprAddress = tprPart;
    } else {
        m_tprAddress = 0;
    }
    if (FormStatus) {
        const std::vector<uint8_t> polled = polledTransponders();
        FormStatus->SetLccSelection(m_tprAddress, polled.data(), lccPart, static_cast<int>(polled.size()));
        FormStatus->SetAddress(m_tprAddress);
    }
    if (FormStatistics) {
        FormStatistics->SetLCCNumber(static_cast<uint8_t>(m_lccNumber));
        FormStatistics->SetAddress(m_tprAddress);
    }
    if (ActionFilterOnAddress && ActionFilterOnAddress->isChecked())
        ApplyAddressFilter();
    UpdateStatusBar();
}

void TFormMain::showTransponders()
{
    FillTransponderList();
    // The tree is built here as well, because ComboBoxTPRAddressChange builds it only for a parsed
    // item of the current LCC.
    if (std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(m_lccNumber); lcc && FormStatus)
        FormStatus->BuildLccTree(lcc.get());
}
