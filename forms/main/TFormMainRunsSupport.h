#pragma once
// What the run commands of the main window share (TFormMainRuns*.cpp only).
#include "forms/main/TFormMain.h"

#include "comms/hdlc/HDLCDriver.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "devices/DynamicSign.h"
#include "devices/StaticSign.h"
#include "forms/script/TFormTestSequence.h"
#include "modes/CommandChoices.h"
#include "modes/ModeTable.h"
#include "script/DynamicFunctionsManager.h"

#include <memory>
#include <string>

namespace mainruns {

using CM = ControlMatrix;

// Transponder 0 of LCC 0, where the tester configuration lives; null when either is missing.
inline std::shared_ptr<Transponder> defaultTransponder()
{
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    return lcc ? lcc->getTransponder(0) : nullptr;
}

// The operator text split into the sign's lines and encoded as multi-message pages; an empty text
// gives the blank message (a 0 byte and an ETX per page).
inline std::string encodeText(int lines, const std::string &text)
{
    return commandChoices::multiMessageData(text, lines);
}

// The package function bound to the button runs in the diagnostic and test modes; true when the
// press was taken that way.
inline bool runPackageCommand(TFormMain &window, int index)
{
    const int m = window.mode();
    if (m != modeDiagnostic && m != modeTest)
        return false;
    window.m_busy = true;
    const std::string script =
        DynamicFunctionsManager::getInstance()->getFunctionScript(window.m_deviceKind, index);
    if (!window.RunPackageFunction(script))
        window.releaseCommand();
    return true;
}

// The device records of the device on display: by address in the serial mode, by name in IP mode.
struct Records {
    std::shared_ptr<Transponder> transponder;
    StaticSign *description = nullptr;
    DynamicSign *device = nullptr;
    std::string signType = "UNKNOWN";
};

inline Records recordsOnDisplay(bool ip, uint8_t address, const std::string &name)
{
    Records r;
    r.transponder = defaultTransponder();
    if (!r.transponder)
        return r;
    r.description = ip ? r.transponder->getStaticSignByName(name) : r.transponder->getStaticSign(address);
    r.device = ip ? r.transponder->getDynamicSignByName(name) : r.transponder->getDynamicSign(address);
    if (r.description)
        r.signType = r.description->getMnemonic();
    return r;
}

// The LCC requests to the transponder on display: transponder, LCC, 0 and the driver's sequence
// number come first, then the request's own data.
template <typename Build> void sendHdlcRequest(HDLCDriver *driver, int lcc, uint8_t transponder, Build build)
{
    if (!driver)
        return;
    ByteSequence message;
    ByteSequence logCopy;
    if (build(message, logCopy, transponder, static_cast<uint8_t>(lcc), uint8_t{0},
              static_cast<uint8_t>(driver->getSequenceNumber())))
        driver->sendMessage(lcc, message, logCopy, transponder);
}

// Stage count of test 2 for a catalogue record (1 when the type is not in the catalogue); the
// engineer's choice is kept in the record for the rest of the run.
template <typename Record>
bool chooseStages(TFormTestSequence &dialog, const std::shared_ptr<Record> &record, int &stages)
{
    dialog.setValue(record ? record->getTest2Stages() : 1);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    stages = dialog.value();
    if (record)
        record->setTest2Stages(stages);
    return true;
}

} // namespace mainruns
