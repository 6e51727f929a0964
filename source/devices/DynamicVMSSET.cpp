/*
 * Models a sign of the SET kind from the Set commands it accepts and its status replies.
 * processSetCommand stores the decoded Set, marks the status expired and awaits the Set's face.
 * handleStatusReply stores the whole status block, judges it against the Set, clears the expired
 * flag, settles the Set's face and lists each reported fault for the VMS statistics. reset clears
 * both blocks and the shared VMS state under m_lock.
 */
#include "devices/DynamicVMSSET.h"

#include "comms/codec/Rs485Decoder.h"
#include "core/threads/Lock.h"
#include "devices/Result.h"
#include "statistics/VMSStatistics.h"

DynamicVMSSET::DynamicVMSSET(SignHost *transponder, uint8_t address) : DynamicVMS(transponder, address) {}

DynamicVMSSET::DynamicVMSSET(SignHost *transponder, const std::string &name, bool connected)
    : DynamicVMS(transponder, name, connected)
{
}

DynamicVMSSET::~DynamicVMSSET() = default;

void DynamicVMSSET::reset()
{
    Lock lock(m_lock);
    m_statusExpired = false;
    m_setCommand = VmsSetCommand{};
    m_status = VmsSetStatus{};
    resetVmsState();
}

bool DynamicVMSSET::keepsCommand(int code) const
{
    return code == CF_SET;
}

void DynamicVMSSET::acceptCommand(int code, bool ip)
{
    if (code == CF_SET)
        processSetCommand(ip);
}

void DynamicVMSSET::processSetCommand(bool ip)
{
    const Rs485Decoder command = decodeLastCommand(ip);
    // Cleared first so no field of an earlier Set survives a decode.
    m_setCommand = VmsSetCommand{};
    // The decoder's verdict on bits 7 and 6 both set does not matter to this kind.
    command.getSetCommand(m_setCommand.lanterns, m_setCommand.bit6, m_setCommand.bright, m_setCommand.face);
    // The status stays expired until the next status reply arrives.
    m_statusExpired = true;
    awaitFace(m_setCommand.face);
    notify(ip, command.getAddress(), CF_SET);
}

void DynamicVMSSET::handleStatusReply(const Rs485Decoder &decoder, bool ip)
{
    // Cleared first so a flag of the previous reply cannot carry over.
    m_status = VmsSetStatus{};
    VmsSetStatus &s = m_status;
    decoder.getVmsSetStatusReply(s.face, s.flasherSyncFailure, s.lanternFailure, s.messageFailure,
                                 s.lightingFailure, s.dataFailure, s.heaterFailure, s.dimmerFault,
                                 s.maintenanceMode, s.lanterns);
    // Set face 2 with lanterns on and a reply of face 2 with lanterns off and no faults is not as
    // set; maintenance mode never marks it.
    bool notAsSet = s.flasherSyncFailure || s.lanternFailure || s.messageFailure || s.lightingFailure ||
                    s.dataFailure || s.heaterFailure || s.face != m_setCommand.face ||
                    s.lanterns != m_setCommand.lanterns;
    // Over IP a dimmer fault also marks the face as not as set; on the serial line it does not.
    if (ip && s.dimmerFault)
        notAsSet = true;
    m_statusExpired = false;
    // The result always goes to the face that was set, whatever face the sign reports.
    setFaceResult(m_setCommand.face, notAsSet);

    const uint8_t address = decoder.getAddress();
    // Dimmer fault and maintenance mode are listed on both links, even where they do not mark the
    // face as not as set.
    const CountedFailure failures[] = {
        {s.flasherSyncFailure, VMSStatistics::FlasherSynchFailures},
        {s.lanternFailure, VMSStatistics::LanternDimBrightFailures},
        {s.messageFailure, VMSStatistics::MessageFaceFailures},
        {s.lightingFailure, VMSStatistics::LightingFailures},
        {s.dataFailure, VMSStatistics::DataStatusFailures},
        {s.heaterFailure, VMSStatistics::HeaterFanFailures},
        {s.dimmerFault, VMSStatistics::DimmerFailures},
        {s.maintenanceMode, VMSStatistics::MaintenanceModeFailures},
    };
    countFailures<VMSStatistics>(ip, address, failures);
    notify(ip, address, CF_STATUS_REPLY);
}

std::string DynamicVMSSET::getSetFaceText() const
{
    return std::to_string(readLocked(m_setCommand.face));
}

std::string DynamicVMSSET::getSetLanternsText() const
{
    return readLocked(m_setCommand.lanterns) ? "ON" : "OFF";
}
