/*
 * Holds the statistics window's state and builds its pages from the `statisticspages` functions.
 * `setMode`, `setAddress` and `setIpAddress` pick the page set, the addressing and the selected
 * device. `updateDeviceType` looks that device up on the local transponder and stores an MS3/MS4
 * pair's part addresses and names in the selection, which the MS3 and MS4 pages read. `fill`
 * builds one page's rows and, for the Comms page, records the attempt row count. `rowReleased`
 * needs that count to find the failures and illegal rows, so the Comms page must be filled before
 * its rows are released.
 */
#include "modes/StatisticsWindowState.h"

#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/settings/Configuration.h"
#include "devices/SignKind.h"
#include "devices/StaticSign.h"
#include "devices/TwoPartStaticSign.h"
#include "modes/DeviceAddress.h"
#include "modes/ModeTable.h"
#include "statistics/CommsStatistics.h"
#include "statistics/EMI94xxStatistics.h"
#include "statistics/EMIStatistics.h"
#include "statistics/EMSStatistics.h"
#include "statistics/HDLCStatistics.h"
#include "statistics/MS3Statistics.h"
#include "statistics/MS4Statistics.h"
#include "statistics/TPRStatistics.h"
#include "statistics/VMSStatistics.h"

#include <memory>

namespace pages = statisticspages;

namespace {

constexpr const char *undefined = StatisticsSelection::undefined;
constexpr const char *transponderType = "TRANPONDER";
// Keeps the low 8 bits of an int address, e.g. 300 & 0xFF gives 44.
constexpr uint8_t addressMask = 0xFF;

// The device pages read signs from transponder 0 of LCC 0; yields null when that LCC is absent.
std::shared_ptr<Transponder> localTransponder()
{
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    return lcc ? lcc->getTransponder(0) : nullptr;
}

bool lccPagesFor(int mode)
{
    return ModeTable::hdlcLinkAfterLeaving(mode);
}

bool ipAddressingFor(int mode)
{
    return ModeTable::ipLinkAfterLeaving(mode);
}

// The list row of the pages with an aspect list.
struct ListPage {
    int page;
    int listRow;
    bool (*counts)(const StatisticsSelection &);
};

// Each list row is the last row of its page without the list, e.g. EMI's is emiRows - 1 = 10.
constexpr ListPage listPages[] = {
    {StatisticsWindowState::pageEmi, pages::emiRows - 1, pages::emiListCounts},
    {StatisticsWindowState::pageMs3, pages::ms3Rows - 1, pages::ms3ListCounts},
    {StatisticsWindowState::pageMs4, pages::ms4Rows - 1, pages::ms4ListCounts},
    {StatisticsWindowState::pageEmi94xx, pages::emi94xxRows - 1, pages::emi94xxListCounts},
};

} // namespace

// The previous page set is saved so that `display()` can tell when the window switches between LCC
// and link pages.
void StatisticsWindowState::setMode(int mode)
{
    m_previousMode = m_mode;
    m_mode = mode;
    m_previousLccPages = m_lccPages;
    // OFF (and the unused code 10) keeps the page set and addressing of the mode before it.
    const int deciding = (mode == modeOff || mode == modeOff - 1) ? m_previousMode : mode;
    m_selection.ipAddressing = ipAddressingFor(deciding);
    m_lccPages = lccPagesFor(deciding);
}

void StatisticsWindowState::setLccNumber(uint8_t number)
{
    // A zero LCC number is taken as 1.
    m_lccNumber = number == 0 ? 1 : number;
}

void StatisticsWindowState::setAddress(uint8_t address)
{
    // A zero address is taken as 1, and choosing a serial address turns IP addressing off.
    m_selection.address = address == 0 ? 1 : address;
    m_selection.ipAddressing = false;
}

void StatisticsWindowState::setIpAddress(const std::string &name)
{
    m_selection.ipName = name;
    m_selection.ipAddressing = true;
}

StatisticsWindowState::Display StatisticsWindowState::display() const
{
    // Exactly one page set is visible: the three LCC pages when `m_lccPages` is set, otherwise
    // every other page.
    Display shown;
    for (int page = 0; page < pageCount; ++page) {
        const bool lccPage = page == pageHdlcDriver || page == pageHdlcFrameStats || page == pageTransponder;
        shown.visible[page] = lccPage == m_lccPages;
    }
    if (m_lccPages) {
        // A page is activated only when the page set changes, e.g. leaving the LCC set activates
        // the Comms page; otherwise `activate` keeps its default.
        if (!m_previousLccPages)
            shown.activate = pageHdlcDriver;
        shown.caption = "LCC - Transponder Statistics";
    } else {
        if (m_previousLccPages)
            shown.activate = pageComStats;
        shown.caption = m_selection.ipAddressing ? "IP Statistics" : "COMMS Statistics";
    }
    return shown;
}

// Records both parts of an MS3/MS4 pair in the selection and labels the shown type after the part
// the selection matches. The EMI part is checked first, and if neither part matches, `shown` is
// left as it was.
void StatisticsWindowState::selectPair(bool ms4, int emiAddress, int signAddress, const std::string &emiName,
                                       const std::string &signName, const std::string &mnemonic,
                                       DeviceType &shown)
{
    const char *ownPart = ms4 ? " (TEXT)" : " (EMS)";
    bool emi = false;
    bool own = false;
    if (m_selection.ipAddressing) {
        m_selection.msEmiName = emiName;
        m_selection.msSignName = signName;
        emi = m_selection.ipName == emiName;
        own = !emi && m_selection.ipName == signName;
    } else {
        // Part addresses are cut to 8 bits to compare with the 8-bit selected address.
        m_selection.msEmiAddress = static_cast<uint8_t>(emiAddress & addressMask);
        m_selection.msSignAddress = static_cast<uint8_t>(signAddress & addressMask);
        emi = m_selection.address == m_selection.msEmiAddress;
        own = !emi && m_selection.address == m_selection.msSignAddress;
    }
    if (emi) {
        shown.type = mnemonic + " (EMI)";
        shown.ipPort = emiName;
    } else if (own) {
        shown.type = mnemonic + ownPart;
        shown.ipPort = signName;
    }
}

StatisticsWindowState::DeviceType StatisticsWindowState::updateDeviceType()
{
    // On the LCC pages only the type can change: it reads as transponder when LCC `m_lccNumber`
    // has a transponder at the selected address, and the labels stay undefined.
    DeviceType shown{"", undefined, undefined};
    if (m_lccPages) {
        std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(m_lccNumber);
        if (lcc && lcc->getTransponder(m_selection.address))
            shown.type = transponderType;
        return shown;
    }
    shown.addressLabel = m_selection.ipAddressing ? "IP Address" : "Address";

    // The transponder is held while its device is read.
    std::shared_ptr<Transponder> tpr = localTransponder();
    const StaticSign *sign = nullptr;
    if (tpr)
        sign = m_selection.ipAddressing ? tpr->getStaticSignByName(m_selection.ipName)
                                        : tpr->getStaticSign(m_selection.address);
    const SignKind kind = signKindOf(sign);
    const auto *pair = dynamic_cast<const TwoPartStaticSign *>(sign);
    // A sign of MS3 or MS4 kind takes the pair path only when it really is a `TwoPartStaticSign`,
    // since the part addresses come from that type.
    if ((kind == SignKind::MS3 || kind == SignKind::MS4) && pair) {
        selectPair(kind == SignKind::MS4, pair->getEmiAddress(), pair->getEmsAddress(), pair->getEmiName(),
                   sign->getName(), sign->getMnemonic(), shown);
    } else {
        // Any other device clears the pair fields back to 1 and undefined, so the MS pages no
        // longer hold the parts of a previously selected pair.
        m_selection.msEmiAddress = m_selection.msSignAddress = 1;
        m_selection.msEmiName = m_selection.msSignName = undefined;
        if (kind == SignKind::EMI || kind == SignKind::EMS || kind == SignKind::VMS ||
            kind == SignKind::EMI94xx) {
            shown.type = sign->getMnemonic();
            shown.ipPort = sign->getName();
        }
    }
    // The IP name is shown only under IP addressing; a serial selection always shows undefined
    // here.
    if (!m_selection.ipAddressing)
        shown.ipPort = undefined;
    return shown;
}

std::vector<std::string> StatisticsWindowState::ipDeviceList()
{
    std::vector<std::string> items;
    if (std::shared_ptr<Transponder> tpr = localTransponder()) {
        // A two-part sign may be listed under more than one name; only its own name and its EMI
        // part's name are kept, so each part appears once. Null entries are skipped.
        for (const auto &[name, sign] : tpr->getStaticSignsByName()) {
            if (!sign)
                continue;
            const SignKind kind = signKindOf(sign);
            const auto *pair = dynamic_cast<const TwoPartStaticSign *>(sign);
            if ((kind == SignKind::MS3 || kind == SignKind::MS4) && pair && name != sign->getName() &&
                name != pair->getEmiName())
                continue;
            items.push_back(name);
        }
    }
    // An empty list still gets one entry, undefined, so a selector always has an item.
    if (items.empty())
        items.push_back(undefined);
    return items;
}

int StatisticsWindowState::steppedAddress(int value, int step)
{
    // The stepped value is wrapped by `DeviceAddress::wrap` instead of running out of the address
    // range.
    return DeviceAddress::wrap(value + step);
}

uint8_t StatisticsWindowState::typedAddress(int value)
{
    return static_cast<uint8_t>(value & addressMask);
}

StatisticsPage StatisticsWindowState::fill(int page)
{
    switch (page) {
    case pageComStats: {
        const Configuration *settings = Configuration::getInstance();
        // The attempt row count follows the retries of the link in use, and `rowReleased` later
        // uses it to find the Comms rows.
        m_attemptCount = pages::attemptRows(m_selection.ipAddressing ? settings->getIPRetries()
                                                                     : settings->getSerialRetries());
        return pages::comms(m_selection, m_attemptCount, m_comms);
    }
    case pageMsgStats:
        return pages::messages(m_selection);
    case pageHdlcDriver:
        return pages::hdlcDriver(m_selection.address);
    case pageHdlcFrameStats:
        return pages::hdlcMessages(m_selection.address);
    case pageEmi:
        return pages::emi(m_selection, m_emiAspectsExpanded);
    case pageEms:
        return pages::ems(m_selection);
    case pageVms:
        return pages::vms(m_selection);
    case pageMs3:
        return pages::ms3(m_selection, m_ms3AspectsExpanded);
    case pageMs4:
        return pages::ms4(m_selection, m_ms4AspectsExpanded);
    case pageEmi94xx:
        return pages::emi94xx(m_selection, m_emi94xxAspectsExpanded);
    case pageTransponder:
        return pages::transponder(m_selection);
    default:
        return {};
    }
}

bool *StatisticsWindowState::aspectListMember(int page)
{
    switch (page) {
    case pageEmi:
        return &m_emiAspectsExpanded;
    case pageMs3:
        return &m_ms3AspectsExpanded;
    case pageMs4:
        return &m_ms4AspectsExpanded;
    case pageEmi94xx:
        return &m_emi94xxAspectsExpanded;
    default:
        return nullptr;
    }
}

bool StatisticsWindowState::aspectListOpen(int page) const
{
    // The cast only reaches the lookup, which returns a pointer without writing through it.
    const bool *member = const_cast<StatisticsWindowState *>(this)->aspectListMember(page);
    return member && *member;
}

// Toggles the block or list whose opening row was released and returns true, or returns false for
// any other row. On the Comms page the successes row is fixed, while the failures and illegal rows
// move with the attempt count and the blocks already open. The illegal block and the aspect lists
// toggle only when their row counts something.
bool StatisticsWindowState::rowReleased(int page, int row)
{
    if (page == pageComStats) {
        if (row == pages::successesRow) {
            m_comms.successes = !m_comms.successes;
            return true;
        }
        if (row == pages::failuresRow(m_attemptCount, m_comms)) {
            m_comms.failures = !m_comms.failures;
            return true;
        }
        if (row == pages::illegalRow(m_attemptCount, m_comms) && pages::illegalCounts(m_selection)) {
            m_comms.illegal = !m_comms.illegal;
            return true;
        }
        return false;
    }
    for (const ListPage &list : listPages)
        if (list.page == page && row == list.listRow && list.counts(m_selection)) {
            // Not null here, because every page in `listPages` has a member in `aspectListMember`.
            bool *member = aspectListMember(page);
            *member = !*member;
            return true;
        }
    return false;
}

void StatisticsWindowState::resetStatistics()
{
    // All blocks and lists are closed before the counters are zeroed, since an emptied list could
    // not open again.
    m_comms = {};
    m_emiAspectsExpanded = m_ms3AspectsExpanded = m_ms4AspectsExpanded = m_emi94xxAspectsExpanded = false;
    CommsStatistics::getInstance()->reset();
    HDLCStatistics::getInstance()->reset();
    EMIStatistics::getInstance()->reset();
    EMSStatistics::getInstance()->reset();
    VMSStatistics::getInstance()->reset();
    MS3Statistics::getInstance()->reset();
    MS4Statistics::getInstance()->reset();
    EMI94xxStatistics::getInstance()->reset();
    TPRStatistics::getInstance()->reset();
}
