// The LCC view of the status window: the tree of the LCC, its transponders and their devices,
// built when the selection changes and updated in place once a second.
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/Utilities.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicVMS.h"
#include "forms/status/TFormStatus.h"
#include "statistics/HDLCStatistics.h"

#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include <algorithm>
#include <string_view>
#include <utility>

using namespace statusTables;

namespace {

constexpr int pictureRole = Qt::UserRole;
constexpr int lowestDevice = 1;
constexpr int highestDevice = 254;
constexpr int links = 4;
constexpr int emsTestResults = 9;
constexpr int plainTestResults = 2;
constexpr const char *statisticsTitle = "Communication Statistics - HDLC Messages";
constexpr const char *dynamicTitle = "Dynamic Data";

// The groups under a device's "Dynamic Data", in order; only an EMI has the fault report.
enum DeviceGroup { dgFaultReport, dgDeviceModification, dgDeviceStatus, dgTestResult };

// The node pictures as small drawings: grey not known, green good, red faulty, the link states in
// blue shades (with a red rim when their device is faulty), statistics and the LCC in their own.
const QIcon &pictureIcon(int picture)
{
    static std::map<int, QIcon> icons;
    auto found = icons.find(picture);
    if (found != icons.end())
        return found->second;
    QColor fill = Qt::gray;
    QColor rim = Qt::black;
    switch (picture) {
    case tpGood:
        fill = Qt::green;
        break;
    case tpFaulty:
        fill = Qt::red;
        break;
    case tpNotConnected:
    case tpNotConnected + tpFaultOffset:
        fill = Qt::darkGray;
        break;
    case tpNotResponding:
    case tpNotResponding + tpFaultOffset:
        fill = Qt::yellow;
        break;
    case tpResponding:
    case tpResponding + tpFaultOffset:
        fill = Qt::cyan;
        break;
    case tpStatistics:
        fill = Qt::blue;
        break;
    case tpLcc:
        fill = Qt::darkBlue;
        break;
    default:
        break;
    }
    if (picture >= tpNotConnected + tpFaultOffset && picture <= tpResponding + tpFaultOffset)
        rim = Qt::red;
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(rim, 2));
    painter.setBrush(fill);
    painter.drawEllipse(2, 2, 10, 10);
    painter.end();
    return icons[picture] = QIcon(pixmap);
}

// A node of the tree that keeps its text and picture itself: the view reads them through data(),
// so a node costs no list of roles and values (an LCC's tree has some 20,000 nodes, all rebuilt
// when the selection changes). The picture is also read under pictureRole.
class TreeNode final : public QTreeWidgetItem {
public:
    TreeNode(QTreeWidgetItem *parent, QString text, int picture)
        : QTreeWidgetItem(QTreeWidgetItem::UserType), m_text(std::move(text)), m_picture(picture)
    {
        if (parent)
            parent->addChild(this);
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return m_text;
            case Qt::DecorationRole:
                return pictureIcon(m_picture);
            case pictureRole:
                return m_picture;
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    // The text and the picture are set through setText and under pictureRole, as on any node; a
    // change repaints the node (the picture is its selected picture too).
    void setData(int column, int role, const QVariant &value) override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            change(m_text, value.toString());
        else if (column == 0 && role == pictureRole)
            change(m_picture, value.toInt());
        else
            QTreeWidgetItem::setData(column, role, value);
    }

private:
    template <typename T> void change(T &kept, T value)
    {
        if (value == kept)
            return;
        kept = std::move(value);
        emitDataChanged();
    }

    QString m_text;
    int m_picture;
};

int pictureOf(const QTreeWidgetItem *node)
{
    return node->data(0, pictureRole).toInt();
}

// A view of a text of plain ASCII (octal digits, the link texts) for appending.
QLatin1String latin1(std::string_view text)
{
    return QLatin1String(text.data(), static_cast<qsizetype>(text.size()));
}

// Appends a UTF-8 text; the usual plain ASCII one without a copy of its own.
void appendUtf8(QString &to, std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        to += latin1(text);
    else
        to += QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QTreeWidgetItem *dynamicData(QTreeWidgetItem *owner)
{
    return owner && owner->childCount() > 0 ? owner->child(owner->childCount() - 1) : nullptr;
}

} // namespace

QTreeWidgetItem *TFormStatus::addNode(QTreeWidgetItem *parent, const std::string &text, int picture)
{
    // The root is built apart from the tree and put in whole: a tree of thousands of devices then
    // costs the view one insertion instead of one per node.
    return new TreeNode(parent, QString::fromStdString(text), picture);
}

void TFormStatus::setPicture(QTreeWidgetItem *node, int picture)
{
    node->setData(0, pictureRole, picture);
}

void TFormStatus::SetNodeStatus(QTreeWidgetItem *node, const std::string &text, int state)
{
    if (!node)
        return;
    node->setText(0, QString::fromStdString(text));
    setPicture(node, statePicture(state));
}

void TFormStatus::recomputeGroup(QTreeWidgetItem *group)
{
    if (!group)
        return;
    std::vector<int> pictures;
    for (int i = 0; i < group->childCount(); ++i)
        pictures.push_back(pictureOf(group->child(i)));
    setPicture(group, groupPicture(pictures));
}

void TFormStatus::writeStatistics(QTreeWidgetItem *statistics, uint64_t received, uint64_t transmitted,
                                  uint64_t noReply)
{
    if (!statistics || statistics->childCount() < 3)
        return;
    statistics->child(0)->setText(0, QStringLiteral("Transmitted: ") + QString::number(transmitted));
    statistics->child(1)->setText(0, QStringLiteral("Received:    ") + QString::number(received));
    statistics->child(2)->setText(0, QStringLiteral("No Reply:  ") + QString::number(noReply));
}

QTreeWidgetItem *TFormStatus::addStatisticsNode(QTreeWidgetItem *parent, const char *noReply)
{
    QTreeWidgetItem *node = addNode(parent, statisticsTitle, tpStatistics);
    for (const char *text : {"Transmitted:", "Received: ", noReply})
        addNode(node, text, tpStatistics);
    return node;
}

void TFormStatus::UpdateLccStatisticsNodes(uint64_t received, uint64_t transmitted, uint64_t noReply)
{
    writeStatistics(m_lccStatistics, received, transmitted, noReply);
}

void TFormStatus::BuildLccTree(const LCC *lcc)
{
    if (!lcc)
        return;
    m_lccNumber = lcc->getNumber();
    if (m_lccNumber == 0)
        return;
    TreeViewLCCTpr->clear();
    m_transponderNodes.clear();
    signID.clear();
    QTreeWidgetItem *root = addNode(nullptr, "LCC " + lcc->getPathText(), tpLcc);
    m_lccStatistics = addStatisticsNode(root, "No Replies: ");
    UpdateLccStatisticsNodes(0, 0, 0);
    for (int address = lowestDevice; address <= highestDevice; ++address) {
        const auto tprAddress = static_cast<uint8_t>(address);
        if (std::find(m_polled.begin(), m_polled.end(), tprAddress) == m_polled.end())
            continue;
        std::shared_ptr<Transponder> transponder = lcc->getTransponder(tprAddress);
        if (!transponder)
            continue;
        QTreeWidgetItem *node = addNode(root, {}, tpNotConnected);
        m_transponderNodes[tprAddress] = node;
        UpdateTransponderNode(transponder.get());
        writeStatistics(addStatisticsNode(node, "No Reply: "), 0, 0, 0);
        QTreeWidgetItem *data = addNode(node, dynamicTitle, tpUnknown);
        AddDeviceNodes(node, transponder.get());
        QTreeWidgetItem *faults = addNode(data, "Fault Report", tpUnknown);
        for (const char *text : {"Mains: Unknown", "Battery Charger: Unknown", "Fan: Unknown",
                                 "Line Hogging: Unknown", "Heater: Unknown"})
            addNode(faults, text, tpUnknown);
        UpdateFaultReportNodes(transponder.get());
        QTreeWidgetItem *station = addNode(data, "Station Status", tpUnknown);
        for (const char *text : {"Program CRC Completed in last 60 seconds: Unknown",
                                 "Program CRC Passed: Unknown", "Outstation Site Data CRC: Unknown",
                                 "Outstation Site Data CRC Completed in last 60 seconds: Unknown",
                                 "Outstation Site Data CRC Passed: Unknown"})
            addNode(station, text, tpUnknown);
        QTreeWidgetItem *retries = addNode(station, "Link Retries", tpUnknown);
        for (int link = 0; link < links; ++link)
            addNode(retries, "Link " + std::to_string(link) + " Retries Exceeded: Unknown", tpUnknown);
        QTreeWidgetItem *counters = addNode(station, "Transmission counters", tpUnknown);
        for (int link = 0; link < links; ++link) {
            addNode(counters, "Link " + std::to_string(link) + " Poll Transmit: Unknown", tpUnknown);
            addNode(counters, "Link " + std::to_string(link) + " Retries: Unknown", tpUnknown);
        }
        for (const char *text : {"Software Modification Number: Unknown", "Stores Type Number: Unknown",
                                 "Engineer Code: Unknown"})
            addNode(station, text, tpUnknown);
        UpdateStationStatusNodes(transponder.get());
    }
    setPicture(root, tpLcc);
    TreeViewLCCTpr->addTopLevelItem(root);
    root->setExpanded(true);
}

void TFormStatus::AddDeviceNodes(QTreeWidgetItem *node, const Transponder *transponder)
{
    // The device nodes follow the transponder's "Dynamic Data". Their own groups (some twenty nodes
    // each) are built only for the selected transponder, which the tick updates, and for one that
    // is opened: a whole LCC would be some 300,000 nodes.
    const bool selected = transponder->getAddress() == m_selectedTransponder;
    for (int address = lowestDevice; address <= highestDevice; ++address) {
        const DynamicSign *device = transponder->getDynamicSign(static_cast<uint8_t>(address));
        if (!device)
            continue;
        // In ascending order: each entry goes at the map's end.
        signID.emplace_hint(signID.end(), std::pair{transponder->getAddress(), static_cast<uint8_t>(address)},
                            addNode(node, {}, tpNotConnected));
        if (selected)
            addDeviceGroups(device);
        else
            UpdateDeviceNode(device);
    }
}

void TFormStatus::addDeviceGroups(const DynamicSign *device)
{
    auto found = signID.find({device->getTransponderAddress(), device->getAddress()});
    if (found == signID.end() || found->second->childCount() > 0)
        return;
    QTreeWidgetItem *data = addNode(found->second, dynamicTitle, tpUnknown);
    auto group = [&](const char *title, int children) {
        QTreeWidgetItem *node = addNode(data, title, tpUnknown);
        for (int i = 0; i < children; ++i)
            addNode(node, {}, tpUnknown);
    };
    if (dynamic_cast<const DynamicEMI *>(device))
        group("Fault Report", 8);
    group("Device Modification", 2);
    group("Device Status", 5);
    group("Test Result", plainTestResults);
    updateDeviceGroups(device);
}

void TFormStatus::transponderExpanded(QTreeWidgetItem *node)
{
    auto owner = std::find_if(m_transponderNodes.begin(), m_transponderNodes.end(),
                              [node](const auto &entry) { return entry.second == node; });
    if (owner == m_transponderNodes.end())
        return;
    const uint8_t address = owner->first;
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(m_lccNumber);
    std::shared_ptr<Transponder> transponder = lcc ? lcc->getTransponder(address) : nullptr;
    if (!transponder)
        return;
    for (auto entry = signID.lower_bound({address, 0});
         entry != signID.end() && entry->first.first == address; ++entry)
        if (const DynamicSign *device = transponder->getDynamicSign(entry->first.second))
            addDeviceGroups(device);
}

void TFormStatus::UpdateTransponderNode(const Transponder *transponder)
{
    auto found = m_transponderNodes.find(transponder->getAddress());
    if (found == m_transponderNodes.end())
        return;
    QTreeWidgetItem *node = found->second;
    const bool connected = transponder->isLinkConnected();
    const bool responding = transponder->isLinkResponding();
    node->setText(0, QStringLiteral("TPR ") + latin1(toOctal3(transponder->getAddress())) +
                         QStringLiteral("; ") + latin1(linkText(connected, responding)));
    // The transponder's "Dynamic Data" is its second child; the device nodes come after it.
    QTreeWidgetItem *data = node->childCount() > 1 ? node->child(1) : nullptr;
    setPicture(node, linkPicture(connected, responding, data && pictureOf(data) == tpFaulty));
}

void TFormStatus::UpdateDeviceNode(const DynamicSign *device)
{
    auto found = signID.find({device->getTransponderAddress(), device->getAddress()});
    if (found == signID.end())
        return;
    std::string mnemonic = "Unknown";
    if (auto *emi = dynamic_cast<const DynamicEMI *>(device))
        mnemonic = emi->getMnemonic();
    else if (auto *ems = dynamic_cast<const DynamicEMS *>(device))
        mnemonic = ems->getMnemonic();
    else if (auto *vms = dynamic_cast<const DynamicVMS *>(device))
        mnemonic = vms->getMnemonic();
    const bool connected = device->isConnected();
    const bool responding = device->isResponding();
    QTreeWidgetItem *node = found->second;
    const std::string_view link = linkText(connected, responding);
    QString text;
    text.reserve(static_cast<qsizetype>(12 + mnemonic.size() + link.size()));
    text += QLatin1String("OS ");
    text += latin1(toOctal3(device->getAddress()));
    text += QLatin1String("; ");
    appendUtf8(text, mnemonic);
    text += QLatin1String("; ");
    text += latin1(link);
    node->setText(0, text);
    QTreeWidgetItem *data = dynamicData(node);
    setPicture(node, linkPicture(connected, responding, data && pictureOf(data) == tpFaulty));
}

void TFormStatus::updateDeviceGroups(const DynamicSign *device)
{
    auto found = signID.find({device->getTransponderAddress(), device->getAddress()});
    if (found == signID.end())
        return;
    QTreeWidgetItem *data = dynamicData(found->second);
    if (!data)
        return;
    auto *emi = dynamic_cast<const DynamicEMI *>(device);
    auto *ems = dynamic_cast<const DynamicEMS *>(device);
    const int offset = emi ? 0 : -1;
    auto groupAt = [&](DeviceGroup which) {
        const int index = which + offset;
        return index >= 0 && index < data->childCount() ? data->child(index) : nullptr;
    };
    auto fill = [&](QTreeWidgetItem *group, const std::vector<std::function<int(std::string &)>> &getters) {
        if (!group)
            return;
        for (int i = 0; i < group->childCount(); ++i) {
            std::string text;
            int state = 2;
            if (i < static_cast<int>(getters.size()))
                state = getters[i](text);
            SetNodeStatus(group->child(i), text, state);
        }
        recomputeGroup(group);
    };
    if (emi)
        fill(groupAt(dgFaultReport), {[emi](std::string &t) { return emi->getAspectFaultText(t); },
                                      [emi](std::string &t) { return emi->getDimmerFaultText(t); },
                                      [emi](std::string &t) { return emi->getAmberFlasherFaultText(t); },
                                      [emi](std::string &t) { return emi->getFlasherSyncFaultText(t); },
                                      [emi](std::string &t) { return emi->getAspectDefinedText(t); },
                                      [emi](std::string &t) { return emi->getRedFlasherFaultText(t); },
                                      [emi](std::string &t) { return emi->getLampFaultText(t); },
                                      [emi](std::string &t) { return emi->getHeaterFaultText(t); }});

    // Device modification: both texts from one call; the group takes the same state.
    if (QTreeWidgetItem *modification = groupAt(dgDeviceModification)) {
        std::string software;
        std::string stores;
        int state = 2;
        if (emi || ems || dynamic_cast<const DynamicVMS *>(device))
            state = device->getDeviceModificationText(software, stores);
        if (modification->childCount() >= 2) {
            SetNodeStatus(modification->child(0), software, state);
            SetNodeStatus(modification->child(1), stores, state);
        }
        setPicture(modification, statePicture(state));
    }

    if (emi) {
        fill(groupAt(dgDeviceStatus), {[emi](std::string &t) { return emi->getSetCorrectlyText(t); },
                                       [emi](std::string &t) { return emi->getAspectAdaptedText(t); },
                                       [emi](std::string &t) { return emi->getDeviceFaultyText(t); },
                                       [emi](std::string &t) { return emi->getSetResultDimBrightText(t); },
                                       [emi](std::string &t) { return emi->getSetResultSacText(t); }});
        fill(groupAt(dgTestResult), {[emi](std::string &t) { return emi->getTestPassText(t); },
                                     [emi](std::string &t) { return emi->getTestSacText(t); }});
    } else if (ems) {
        fill(groupAt(dgDeviceStatus), {[ems](std::string &t) { return ems->getLanternFailureText(t); },
                                       [ems](std::string &t) { return ems->getPixelFailureText(t); },
                                       [ems](std::string &t) { return ems->getMessageFailureText(t); },
                                       [ems](std::string &t) { return ems->getPowerFailureText(t); },
                                       [ems](std::string &t) { return ems->getCrcText(t); }});
        QTreeWidgetItem *tests = groupAt(dgTestResult);
        // The EMS reports nine test results; its group grows to them at the first update.
        while (tests && tests->childCount() == plainTestResults)
            for (int i = plainTestResults; i < emsTestResults; ++i)
                addNode(tests, {}, tpUnknown);
        fill(tests, {[ems](std::string &t) { return ems->getTestPassText(t); },
                     [ems](std::string &t) { return ems->getTestLanternText(t); },
                     [ems](std::string &t) { return ems->getTestLuminanceText(t); },
                     [ems](std::string &t) { return ems->getTestTemperatureAlarmText(t); },
                     [ems](std::string &t) { return ems->getTestWatchdogText(t); },
                     [ems](std::string &t) { return ems->getTestFibreOpticMatrixText(t); },
                     [ems](std::string &t) { return ems->getTestPowerText(t); },
                     [ems](std::string &t) { return ems->getTestCommunicationText(t); },
                     [ems](std::string &t) { return ems->getTestHeaterText(t); }});
    }
    recomputeGroup(data);
    UpdateDeviceNode(device);
}

void TFormStatus::UpdateFaultReportNodes(const Transponder *transponder)
{
    auto found = m_transponderNodes.find(transponder->getAddress());
    if (found == m_transponderNodes.end() || found->second->childCount() < 2)
        return;
    QTreeWidgetItem *data = found->second->child(1);
    QTreeWidgetItem *faults = data->childCount() > 0 ? data->child(0) : nullptr;
    if (!faults || faults->childCount() < 5)
        return;
    const std::vector<int (Transponder::*)(std::string &) const> getters = {
        &Transponder::getMainsText, &Transponder::getBatteryChargerText, &Transponder::getFanText,
        &Transponder::getLineHoggingText, &Transponder::getHeaterText};
    for (size_t i = 0; i < getters.size(); ++i) {
        std::string text;
        const int state = (transponder->*getters[i])(text);
        SetNodeStatus(faults->child(static_cast<int>(i)), text, state);
    }
    recomputeGroup(faults);
    recomputeGroup(data);
    UpdateTransponderNode(transponder);
}

void TFormStatus::UpdateStationStatusNodes(const Transponder *transponder)
{
    auto found = m_transponderNodes.find(transponder->getAddress());
    if (found == m_transponderNodes.end() || found->second->childCount() < 2)
        return;
    QTreeWidgetItem *data = found->second->child(1);
    QTreeWidgetItem *station = data->childCount() > 1 ? data->child(1) : nullptr;
    constexpr int stationChildren = 10;
    if (!station || station->childCount() < stationChildren)
        return;
    using Getter = int (Transponder::*)(std::string &) const;
    auto write = [&](QTreeWidgetItem *node, Getter getter) {
        std::string text;
        const int state = (transponder->*getter)(text);
        SetNodeStatus(node, text, state);
    };
    const Getter first[] = {&Transponder::getProgramCrcCompletedText, &Transponder::getProgramCrcPassedText,
                            &Transponder::getSiteDataCrcText, &Transponder::getSiteDataCrcCompletedText,
                            &Transponder::getSiteDataCrcPassedText};
    for (int i = 0; i < 5; ++i)
        write(station->child(i), first[i]);
    QTreeWidgetItem *retries = station->child(5);
    QTreeWidgetItem *counters = station->child(6);
    for (int link = 0; link < links; ++link) {
        std::string text;
        const int state = transponder->getLinkRetriesExceededText(link, text);
        SetNodeStatus(retries->child(link), text, state);
        recomputeGroup(retries);
        std::string poll;
        const int pollState = transponder->getLinkPollTransmitText(link, poll);
        SetNodeStatus(counters->child(2 * link), poll, pollState);
        recomputeGroup(counters);
        std::string retry;
        const int retryState = transponder->getLinkRetriesText(link, retry);
        SetNodeStatus(counters->child(2 * link + 1), retry, retryState);
        recomputeGroup(counters);
    }
    write(station->child(7), &Transponder::getSoftwareModificationText);
    write(station->child(8), &Transponder::getStoresTypeText);
    write(station->child(9), &Transponder::getEngineerCodeText);
    recomputeGroup(station);
    recomputeGroup(data);
    UpdateTransponderNode(transponder);
}

void TFormStatus::UpdateTransponderNodes(const Transponder *transponder)
{
    if (!transponder || transponder->getAddress() == 0)
        return;
    auto found = m_transponderNodes.find(transponder->getAddress());
    if (found == m_transponderNodes.end())
        return;
    HDLCStatistics *hdlc = HDLCStatistics::getInstance();
    const uint8_t address = transponder->getAddress();
    UpdateTransponderNode(transponder);
    writeStatistics(found->second->child(0), hdlc->getCount(address, HDLCStatistics::FramesReceived),
                    hdlc->getCount(address, HDLCStatistics::FramesTransmitted),
                    hdlc->getCount(address, HDLCStatistics::ReceiveTimeouts));
    // Only the selected transponder's devices are read every tick; the others keep the texts they
    // were built with (at the rebuild, or when their transponder was opened).
    if (address == m_selectedTransponder)
        for (int device = lowestDevice; device <= highestDevice; ++device)
            if (const DynamicSign *sign = transponder->getDynamicSign(static_cast<uint8_t>(device)))
                updateDeviceGroups(sign);
    UpdateFaultReportNodes(transponder);
    UpdateStationStatusNodes(transponder);
}
