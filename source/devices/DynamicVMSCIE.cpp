/*
 * Models a CIE sign from the Sets it accepts and the status replies it sends. acceptCommand copies
 * a decoded Set into the m_set fields, marks it pending and awaits its face. handleStatusReply
 * reads the reply in the way m_cieMode selects, compares it with that Set, clears pending and
 * settles the face the sign reported. reset restores the Set, the status and the shared VMS state
 * under m_lock.
 */
#include "devices/DynamicVMSCIE.h"

#include "comms/codec/Rs485Decoder.h"
#include "core/threads/Lock.h"
#include "devices/Result.h"
#include "statistics/VMSStatistics.h"

DynamicVMSCIE::DynamicVMSCIE(SignHost *transponder, uint8_t address) : DynamicVMS(transponder, address) {}

DynamicVMSCIE::DynamicVMSCIE(SignHost *transponder, const std::string &name, bool connected)
    : DynamicVMS(transponder, name, connected)
{
}

DynamicVMSCIE::~DynamicVMSCIE() = default;

void DynamicVMSCIE::clearSet()
{
    m_setLanterns = 0;
    m_setAmber = 0;
    // A cleared Set has bright 1, the member's initial value, so a reset sign and a new one hold
    // the same Set.
    m_setBright = 1;
    m_setFace = 0;
}

void DynamicVMSCIE::clearStatus()
{
    m_statusLanternsFailed = 0;
    m_statusFlasherSyncFailed = 0;
    m_statusBright = 0;
    m_statusLanternsSet = 0;
    m_statusFace = 0;
}

void DynamicVMSCIE::reset()
{
    Lock lock(m_lock);
    m_setPending = 0;
    clearSet();
    clearStatus();
    resetVmsState();
}

bool DynamicVMSCIE::keepsCommand(int code) const
{
    return code == CF_SET;
}

void DynamicVMSCIE::acceptCommand(int code, bool ip)
{
    if (code != CF_SET)
        return;
    const Rs485Decoder command = decodeLastCommand(ip);
    clearSet();
    bool lanterns = false;
    bool amber = false;
    // The decoder fills bright and face directly; lanterns and amber come back as bools and are
    // stored as 0 or 1.
    command.getSetCommand(lanterns, amber, m_setBright, m_setFace);
    m_setLanterns = lanterns ? 1 : 0;
    m_setAmber = amber ? 1 : 0;
    m_setPending = 1;
    awaitFace(m_setFace);
    notify(ip, command.getAddress(), CF_SET);
}

void DynamicVMSCIE::handleStatusReply(const Rs485Decoder &decoder, bool ip)
{
    clearStatus();
    bool failed = false;
    bool flasherSyncFailed = false;
    bool lanternsFailed = false;
    if (m_cieMode == cieModeDecode) {
        bool lanternsSet = false;
        decoder.getCieDecodeModeStatus(m_statusFace, m_statusBright, lanternsSet, flasherSyncFailed);
        m_statusLanternsSet = lanternsSet ? 1 : 0;
        // DECODE fails on a flasher sync fault or on any difference from the Set: with face 4,
        // bright 1 and lanterns on set, a reply with face 4 and bright 0 is a failure.
        failed = flasherSyncFailed || m_statusFace != m_setFace || m_statusBright != m_setBright ||
                 m_statusLanternsSet != m_setLanterns;
    } else if (m_cieMode == cieModeNmcs1) {
        decoder.getCieNmcs1ModeStatus(m_statusFace, lanternsFailed, flasherSyncFailed);
        m_statusLanternsFailed = lanternsFailed ? 1 : 0;
        // NMCS1 does not report bright or lanterns set, so only the face is compared with the Set,
        // besides the two fault flags.
        failed = flasherSyncFailed || lanternsFailed || m_statusFace != m_setFace;
    }
    // In TRANS mode (and any other) nothing is read and the reported face counts as without failure.
    m_statusFlasherSyncFailed = flasherSyncFailed ? 1 : 0;
    m_setPending = 0;
    // The result goes to the face the sign reports, not the one set; in TRANS mode clearStatus has
    // left that face at 0, so face 0 is settled as without failure.
    setFaceResult(m_statusFace, failed);

    const uint8_t address = decoder.getAddress();
    // lanternsFailed is only read in NMCS1 mode, so in DECODE mode only flasher sync faults are
    // listed for counting.
    const CountedFailure failures[] = {
        {flasherSyncFailed, VMSStatistics::FlasherSynchFailures},
        {lanternsFailed, VMSStatistics::LanternDimBrightFailures},
    };
    countFailures<VMSStatistics>(ip, address, failures);
    notify(ip, address, CF_STATUS_REPLY);
}

std::string DynamicVMSCIE::getSetFaceText() const
{
    return std::to_string(readLocked(m_setFace));
}

std::string DynamicVMSCIE::getSetLanternsText() const
{
    return readLocked(m_setLanterns) != 0 ? "ON" : "OFF";
}

std::string DynamicVMSCIE::getCieModeText() const
{
    switch (getCieMode()) {
    case cieModeDecode:
        return "DECODE";
    case cieModeNmcs1:
        return "NMCS1";
    case cieModeTrans:
        return "TRANS";
    default:
        return "UNKNOWN";
    }
}

void DynamicVMSCIE::setCieMode(int mode)
{
    Lock lock(m_lock);
    m_cieMode = mode;
}
