/*
 * Keeps track of the device on display and of the list of IP stations. A change in the octal or
 * hex address field is wrapped, written to both fields and stored as an 8-bit address. That
 * address then selects the device family from transponder 0 of LCC 0, stored in m_deviceKind and
 * read by UpdateControls and the command handlers. Each IP station added is listed in the combo
 * box, made once, registered in the station lookup by its text and owned by m_ownedStations.
 * ComboBoxIPChange picks the station by name, shows whether it is connected and finds its family
 * by name.
 */
#include "forms/Mainform.h"

#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/link/SettingsEvent.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/SignFamily.h"
#include "core/settings/Configuration.h"
#include "devices/StaticSign.h"
#include "forms/MessageBox.h"
#include "modes/DeviceAddress.h"
#include "modes/ModeMachine.h"
#include "widgets/IntegerField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

// The families the main window tells apart, in the order it asks for them.
constexpr int knownFamilies[] = {sfEMI, sfEMS, sfVMS, sfMS3, sfMS4, sfEMI94xx};

std::shared_ptr<Transponder> defaultTransponder()
{
    // Null when LCC 0 is missing or has no transponder 0; AddIpStation creates both when missing.
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    return lcc ? lcc->getTransponder(0) : nullptr;
}

// The family of a configured device with a live half, or none.
int familyOf(const StaticSign *sign, bool live)
{
    // With no static record or no dynamic half the device counts as none. A family outside
    // knownFamilies, such as sfAMS, also gives sfNone here.
    if (!sign || !live)
        return sfNone;
    for (int family : knownFamilies)
        if (sign->getSignFamily() == family)
            return family;
    return sfNone;
}

} // namespace

void TFormMain::ApplyDeviceAddress(bool addressChanged)
{
    if (addressChanged) {
        // The field value is wrapped by DeviceAddress before the 8-bit cast, and the stored kind
        // is reset to none before the lookup.
        m_deviceAddress = static_cast<uint8_t>(DeviceAddress::wrap(iIntegerOutputOctAddress->value()));
        m_deviceKind = sfNone;
        if (std::shared_ptr<Transponder> tpr = defaultTransponder())
            m_deviceKind =
                familyOf(tpr->getStaticSign(m_deviceAddress), tpr->getDynamicSign(m_deviceAddress));
        // Each address change marks the configuration as not saved.
        m_configSaved = false;
    }
    UpdateControls();
}

void TFormMain::OvcSpinnerOctAddressClick(int step)
{
    // The step is added to the octal field's value; the hex spinner below does the same with the
    // hex field's value.
    iIntegerOutputOctAddressChangeUser(iIntegerOutputOctAddress->value() + step);
}

void TFormMain::OvcSpinnerHexAddressClick(int step)
{
    iIntegerOutputOctAddressChangeUser(iIntegerOutputHexAddress->value() + step);
}

void TFormMain::iIntegerOutputOctAddressChangeUser(int value)
{
    // The wrapped value is written to both fields before ApplyDeviceAddress reads it back from the
    // octal field.
    setBothAddressFields(DeviceAddress::wrap(value));
    ApplyDeviceAddress(true);
}

void TFormMain::iIntegerOutputHexAddressChangeUser(int value)
{
    // The hex field yields a plain integer, so it takes the same path as the octal field.
    iIntegerOutputOctAddressChangeUser(value);
}

bool TFormMain::AddIpStation(const std::string &text)
{
    const Configuration *settings = Configuration::getInstance();
    // With broadcast method 1 the entry is refused when its text equals the multicast address
    // exactly.
    if (settings->getIPBroadcastMethod() == 1 && text == settings->getMulticastAddress()) {
        showBox("Device IP Address should NOT be the same as the UDP Multicast IP address.\r\nPlease input "
                "again!",
                static_cast<int>(MessageBox::Icon::Error));
        return false;
    }
    uint32_t address = 0;
    uint16_t port = 0;
    // Text that does not parse is refused, and nothing is added.
    if (!ParseIpAddress(text, address, port))
        return false;
    COBS *site = COBS::getInstance();
    // LCC 0 and transponder 0 are created when missing, so the station's records have somewhere to
    // live.
    if (!site->getLCC(0))
        site->addLCC(0, Transponder::unknownName);
    if (!site->getLCC(0)->getTransponder(0))
        site->getLCC(0)->addTransponder(0, Transponder::unknownName);
    const QString item = QString::fromLatin1(text.c_str());
    // Text already in the list returns true without adding a second entry or a second station.
    if (ComboBoxIP->findText(item) >= 0)
        return true;
    ComboBoxIP->addItem(item);
    // The lookup gets a raw pointer while m_ownedStations holds the object under the same text, so
    // the pointer stays valid as long as the map entry does.
    if (!m_ipStations->find(text)) {
        auto station = std::make_unique<IpSecondaryStation>(text, m_ipProcessor.get(), m_driverEvent.get(),
                                                            m_services.sink.get());
        m_ipStations->addStation(text, station.get());
        // The new station is started and connected at once only in IP mode with NoConnection
        // unchecked; otherwise ConnectClick starts it later.
        if (!NoConnection->isChecked() && mode() == modeIp) {
            station->start(IpSlaveLookup::normalPriority);
            station->connect();
        }
        m_ownedStations[text] = std::move(station);
    }
    return true;
}

void TFormMain::ComboBoxIPChange()
{
    if (ComboBoxIP->count() == 0) {
        m_ipStation = "UNKNOWN";
    } else {
        m_ipStation = ComboBoxIP->currentText().toLatin1().toStdString();
    }
    IpSecondaryStation *station = m_ipStations->find(m_ipStation);
    // A station counts as connected only when it exists in the lookup and reports its main
    // connection up.
    const bool connected = station && station->isMainConnected();
    stConnectivity->setText(connected ? QStringLiteral("CONNECTED") : QStringLiteral("NOT CONNECTED"));
    stConnectivity->setStyleSheet(connected ? QStringLiteral("color: green") : QStringLiteral("color: red"));
    m_deviceKind = sfNone;
    if (std::shared_ptr<Transponder> tpr = defaultTransponder())
        m_deviceKind =
            familyOf(tpr->getStaticSignByName(m_ipStation), tpr->getDynamicSignByName(m_ipStation));
    UpdateControls();
}

void TFormMain::ConnectClick()
{
    // A name not in the lookup does nothing; a station already running is only asked to connect
    // again.
    if (IpSecondaryStation *station = m_ipStations->find(m_ipStation)) {
        if (!station->isRunning())
            station->start(IpSlaveLookup::normalPriority);
        station->connect();
    }
}
