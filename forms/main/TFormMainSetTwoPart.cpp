/*
 * Sets and tests MS3 and MS4 two-part signs. SetTwoPartSign finds the sign's configured and live
 * descriptions in transponder 0 of LCC 0 and loads them into the Normal or Int set dialog. It then
 * asks FormSelect which part to set, captions and runs that dialog, records the chosen display
 * state and hands off to an MS3 or MS4 sender for the part. Each sender reads the dialog into
 * small structs (Ms3Text, Ms4Text, IndicatorAspect, Sac) and passes one call to the serial or IP
 * manager through toManager. TestTwoPartSign uses the sign on display and offers either a test
 * stage for the text part or the dialog's test for the indicator. The dialogs are shared window
 * members, so each must be prepared and captioned before it runs and read only after OK.
 */
#include "forms/main/TFormMainSetCalls.h"

#include "components/TMS3IntMimic.h"
#include "components/TMS3Mimic.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MS3Sign.h"
#include "core/catalogue/MS4Sign.h"
#include "devices/DynamicMS3Int.h"
#include "devices/DynamicMS3Normal.h"
#include "devices/DynamicMS4Int.h"
#include "devices/DynamicMS4Normal.h"
#include "devices/StaticMS3Int.h"
#include "devices/StaticMS3Normal.h"
#include "devices/StaticMS4Int.h"
#include "devices/StaticMS4Normal.h"
#include "forms/script/TFormSelect.h"
#include "forms/signs/TFormSetMS3.h"
#include "forms/signs/TFormSetMS3Int.h"
#include "forms/signs/TFormSetMS4.h"
#include "forms/signs/TFormSetMS4Int.h"
#include "forms/status/TFormStatus.h"
#include "modes/CommandChoices.h"

#include <QCheckBox>

// SET and TEST on the two-part signs (MS3, MS4): which part, then the sign's own set dialog.

using namespace setcalls;
namespace choices = commandChoices;

namespace {

// The sign on display as the SET finds it: a Normal pair at the address, an Int pair there, then
// the same two under the name; the first hit wins.
struct FoundSign {
    // A non-null configured and live are set together only by pairOf, and only after both casts
    // succeed.
    const StaticTwoPartSign *configured = nullptr;
    DynamicSign *live = nullptr;
    // True when the Int variant matched; this picks the Int or Normal set dialog and the SAC or
    // aspect senders.
    bool intKind = false;
    // True when the match came from the name lookup; prepareForm passes it to the dialog as its IP
    // mode.
    bool byName = false;
};

// Both casts must succeed. A configured Normal sign with a live Int device fails here, so findSign
// goes on to its next try.
template <class Static, class Dynamic>
bool pairOf(const StaticSign *configured, DynamicSign *live, bool intKind, bool byName, FoundSign &found)
{
    const auto *s = dynamic_cast<const Static *>(configured);
    if (!s || !dynamic_cast<Dynamic *>(live))
        return false;
    // Overwrites every field, so a found reused from an earlier try keeps nothing stale.
    found = {s, live, intKind, byName};
    return true;
}

// All four lookups are made before any test. The address pair is tried before the name pair, so a
// sign at the address wins over one with the name, whatever the window's mode.
template <class NormalStatic, class NormalDynamic, class IntStatic, class IntDynamic>
bool findSign(Transponder &t, uint8_t address, const std::string &name, FoundSign &found)
{
    const StaticSign *atAddress = t.getStaticSign(address);
    DynamicSign *liveAtAddress = t.getDynamicSign(address);
    const StaticSign *byName = t.getStaticSignByName(name);
    DynamicSign *liveByName = t.getDynamicSignByName(name);
    return pairOf<NormalStatic, NormalDynamic>(atAddress, liveAtAddress, false, false, found) ||
           pairOf<IntStatic, IntDynamic>(atAddress, liveAtAddress, true, false, found) ||
           pairOf<NormalStatic, NormalDynamic>(byName, liveByName, false, true, found) ||
           pairOf<IntStatic, IntDynamic>(byName, liveByName, true, true, found);
}

bool accepted(QDialog *dialog)
{
    // Runs the dialog modally; any result other than Accepted, including closing it, counts as
    // Cancel.
    return dialog->exec() == QDialog::Accepted;
}

// Must run before the dialog is shown. test switches the dialog between SET and TEST, and byName
// gives it IP mode.
template <class Form> void prepareForm(Form *form, const FoundSign &found, bool test)
{
    form->SetTestMode(test);
    form->SetIpMode(found.byName);
    form->LoadStaticSign(found.configured);
    form->LoadDynamicSign(found.live);
}

} // namespace

int TFormMain::SetMs3DialogCaption(int choice, bool intKind)
{
    // false selects the MS3 captions. The part returned is what the switch in SetTwoPartSign
    // dispatches on.
    const choices::TwoPartCaption c = choices::twoPartCaption(choice, false);
    // The title goes on whichever of the two MS3 dialogs SetTwoPartSign is about to run.
    QDialog *form = intKind ? static_cast<QDialog *>(FormSetMS3Int) : FormSetMS3;
    form->setWindowTitle(QString::fromLatin1(c.caption.c_str()));
    return c.part;
}

int TFormMain::SetMs4DialogCaption(int choice, bool intKind)
{
    // true selects the MS4 captions; otherwise this matches SetMs3DialogCaption.
    const choices::TwoPartCaption c = choices::twoPartCaption(choice, true);
    QDialog *form = intKind ? static_cast<QDialog *>(FormSetMS4Int) : FormSetMS4;
    form->setWindowTitle(QString::fromLatin1(c.caption.c_str()));
    return c.part;
}

void TFormMain::SetMs3MimicPart(int displayState, bool intKind)
{
    // Without a status window there is no mimic to update.
    if (!FormStatus)
        return;
    // Any display state other than the three parts leaves the mimic off.
    TMS3Mimic::MS3State state = TMS3Mimic::MS3Off;
    switch (displayState) {
    case choices::partBoth:
        state = TMS3Mimic::MS3Both;
        break;
    case choices::partText:
        state = TMS3Mimic::MS3AllText;
        break;
    case choices::partIndicator:
        state = TMS3Mimic::MS3PartEMI;
        break;
    default:
        break;
    }
    if (intKind) {
        // The Int mimic gets the same state value cast to its own state type.
        if (FormStatus->MS3IntMimicSet)
            FormStatus->MS3IntMimicSet->SetMS3IntState(static_cast<TMS3IntMimic::MS3IntState>(state));
    } else if (FormStatus->MS3MimicSet) {
        FormStatus->MS3MimicSet->SetMS3State(state);
    }
}

// The window is already locked and busy (SET); false releases it.
bool TFormMain::SetTwoPartSign(bool ms4)
{
    // No site means no sign to set. false hands the window back, as the comment above says.
    std::shared_ptr<Transponder> t = siteTransponder(0, 0);
    if (!t)
        return false;
    FoundSign found;
    // The same search for both sign types; only the Static and Dynamic classes tried differ.
    const bool any = ms4 ? findSign<StaticMS4Normal, DynamicMS4Normal, StaticMS4Int, DynamicMS4Int>(
                               *t, m_deviceAddress, m_ipStation, found)
                         : findSign<StaticMS3Normal, DynamicMS3Normal, StaticMS3Int, DynamicMS3Int>(
                               *t, m_deviceAddress, m_ipStation, found);
    if (!any)
        return false;
    // Fixed here for the rest of the method, so the dialog loaded, captioned, run and read is
    // always the same one.
    const bool intKind = found.intKind;
    QDialog *form = nullptr;
    if (ms4) {
        if (intKind)
            prepareForm(FormSetMS4Int, found, false);
        else
            prepareForm(FormSetMS4, found, false);
        form = intKind ? static_cast<QDialog *>(FormSetMS4Int) : FormSetMS4;
    } else {
        if (intKind)
            prepareForm(FormSetMS3Int, found, false);
        else
            prepareForm(FormSetMS3, found, false);
        form = intKind ? static_cast<QDialog *>(FormSetMS3Int) : FormSetMS3;
    }
    // found.configured is not null, because findSign succeeded.
    const StaticTwoPartSign &sign = *found.configured;
    const std::string mnemonic = sign.getMnemonic();
    const std::string emiMnemonic = sign.getEmiMnemonic();
    // The part addresses are narrowed to uint8_t for the serial manager; in IP mode only the names
    // are used.
    const SignPart own{static_cast<uint8_t>(sign.getEmsAddress()), sign.getEmsName()};
    const SignPart emi{static_cast<uint8_t>(sign.getEmiAddress()), sign.getEmiName()};

    // FormSelect is shared, so Reset clears items left from its last use before the SET part list
    // is added.
    FormSelect->Reset();
    FormSelect->SetCaption("Select Set Device Type");
    for (const std::string &item : choices::partItems(ms4, true))
        FormSelect->AddItem(item);
    if (!accepted(FormSelect))
        return false;
    const int choice = FormSelect->GetSelectedIndex();
    // The caption has to be set before the dialog runs on the next line, which is why the part is
    // chosen first.
    const int part = ms4 ? SetMs4DialogCaption(choice, intKind) : SetMs3DialogCaption(choice, intKind);
    if (!accepted(form))
        return false;

    // The display state reaches the live device only after OK, and before anything is sent. MS3
    // also updates the status mimic.
    if (ms4) {
        const int display = intKind ? FormSetMS4Int->GetDisplayState() : FormSetMS4->GetDisplayState();
        if (auto *sign4 = dynamic_cast<DynamicMS4 *>(found.live))
            sign4->setDisplayState(display);
    } else {
        const int display = intKind ? FormSetMS3Int->GetDisplayState() : FormSetMS3->GetDisplayState();
        SetMs3MimicPart(display, intKind);
        if (auto *sign3 = dynamic_cast<DynamicMS3 *>(found.live))
            sign3->setDisplayState(display);
    }

    // Text goes to the sign's own part and the indicator to the EMI part. Both parts go in one
    // call that carries both. An unknown part sends nothing and releases the window.
    switch (part) {
    case choices::partText:
        return ms4 ? SendMs4Message(own, mnemonic, intKind)
                   : SendMs3Message(own, mnemonic, sign.getEmsMnemonic(), intKind);
    case choices::partIndicator:
        if (ms4)
            SendMs4Indicator(emi, intKind);
        else
            SendMs3Indicator(emi, intKind);
        // The indicator senders report no failure, so this case always returns true.
        return true;
    case choices::partBoth:
        return ms4 ? SendMs4Both(mnemonic, emiMnemonic, own, emi, intKind)
                   : SendMs3Both(mnemonic, emiMnemonic, own, emi, intKind);
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The MS3 senders

namespace {

// What the MS3 set dialog gives for the text part: a stored message to recall, or multi-message data.
struct Ms3Text {
    // True only when the recall selection names a stored message; otherwise data is sent.
    bool recall = false;
    uint8_t code = 0;
    bool lanterns = false;
    std::string data;
};

// In the recall branch a code past ms3RecallLimit is sent as blank multi-message data of lines
// lines, and this always returns true. In the message branch it returns false when the dialog
// gives no message.
bool readMs3Text(const TFormSetMS3Base &form, int lines, Ms3Text &out)
{
    uint8_t lanterns = 0;
    if (form.isRecallMsgChecked()) {
        form.GetRecallSelection(lanterns, out.code);
        out.lanterns = lanterns != 0;
        out.recall = choices::recallsStoredMessage(out.code, choices::ms3RecallLimit);
        // Beyond the stored messages the text part is blanked.
        if (!out.recall)
            out.data = choices::multiMessageData({}, lines);
        return true;
    }
    std::string text;
    if (!form.GetMessageSelection(lanterns, text))
        return false;
    out.lanterns = lanterns != 0;
    // The text is laid out for the sign type's line count, looked up by the caller.
    out.data = choices::multiMessageData(text, lines);
    return true;
}

// The indicator setting of the Normal dialogs. The Int dialogs give a SAC instead.
struct IndicatorAspect {
    bool amber = false;
    bool red = false;
    int bright = 0;
    uint8_t driveCode = 0;
};

template <class Form> IndicatorAspect aspectOf(const Form &form)
{
    uint8_t amber = 0;
    uint8_t red = 0;
    int bright = 0;
    int driveCode = 0;
    form.GetAspectSelection(amber, red, bright, driveCode);
    // Nonzero flags become true. driveCode is narrowed to uint8_t, so a value above 255 wraps.
    return {amber != 0, red != 0, bright, static_cast<uint8_t>(driveCode)};
}

// The SAC code and countdown from an Int dialog. Only sendSetData takes the countdown.
struct Sac {
    uint8_t code = 0;
    int countDown = 0;
};

template <class Form> Sac sacOf(Form &form)
{
    int sac = 0;
    int delay = 0;
    form.GetSacSelection(sac, delay);
    // The SAC is narrowed to uint8_t; the delay is passed through as is.
    return {static_cast<uint8_t>(sac), delay};
}

int ms3Lines(const std::string &mnemonic)
{
    // The catalogue lookup is by the sign's mnemonic. It returns -1 when the type is unknown, and
    // both MS3 callers then send nothing.
    std::shared_ptr<MS3Sign> type = ConfigurationManager::getInstance()->findMS3Sign(mnemonic);
    return type ? type->getLines() : -1;
}

} // namespace

// Lines come from the sign mnemonic. textMnemonic, the EMS mnemonic passed by SetTwoPartSign, is
// the text type given to the manager.
bool TFormMain::SendMs3Message(const SignPart &own, const std::string &mnemonic,
                               const std::string &textMnemonic, bool intKind)
{
    const int lines = ms3Lines(mnemonic);
    if (lines < 0)
        return false;
    // Both MS3 dialogs share TFormSetMS3Base, so one reader serves the Normal and Int kinds.
    const TFormSetMS3Base &form =
        intKind ? static_cast<const TFormSetMS3Base &>(*FormSetMS3Int) : *FormSetMS3;
    Ms3Text text;
    if (!readMs3Text(form, lines, text))
        return false;
    const bool autoStatus = form.m_autoStatus;
    // In IP mode the IP manager gets own.name, otherwise the serial manager gets own.address. The
    // lambda is generic so it compiles against both manager types.
    toManager(*m_modes, mode() == modeIp, own, [&](auto &manager, const auto &to) {
        if (text.recall)
            manager.sendRecallMessage(to, textMnemonic, text.code, text.lanterns, autoStatus);
        else
            manager.sendMultiMessage(to, textMnemonic, text.data, text.lanterns, autoStatus);
    });
    return true;
}

// An Int indicator gets sendSetData with its SAC and countdown, a Normal one sendSet with its
// aspect. The auto-status flag is read from the same dialog as the values.
void TFormMain::SendMs3Indicator(const SignPart &emi, bool intKind)
{
    const bool ip = mode() == modeIp;
    if (intKind) {
        const Sac sac = sacOf(*FormSetMS3Int);
        const bool autoStatus = FormSetMS3Int->m_autoStatus;
        toManager(*m_modes, ip, emi, [&](auto &manager, const auto &to) {
            manager.sendSetData(to, sac.code, autoStatus, sac.countDown);
        });
        return;
    }
    const IndicatorAspect a = aspectOf(*FormSetMS3);
    const bool autoStatus = FormSetMS3->m_autoStatus;
    toManager(*m_modes, ip, emi, [&](auto &manager, const auto &to) {
        manager.sendSet(to, a.red, a.amber, a.bright, a.driveCode, autoStatus);
    });
}

// Sends both parts in one call, with the sign's own part as the target and the EMI part as the
// indicator. The text is read once and then combined with the Int dialog's SAC or the Normal
// dialog's aspect.
bool TFormMain::SendMs3Both(const std::string &mnemonic, const std::string &emiMnemonic, const SignPart &own,
                            const SignPart &emi, bool intKind)
{
    const int lines = ms3Lines(mnemonic);
    if (lines < 0)
        return false;
    const TFormSetMS3Base &form =
        intKind ? static_cast<const TFormSetMS3Base &>(*FormSetMS3Int) : *FormSetMS3;
    Ms3Text text;
    if (!readMs3Text(form, lines, text))
        return false;
    const bool autoStatus = form.m_autoStatus;
    const bool ip = mode() == modeIp;
    if (intKind) {
        const Sac sac = sacOf(*FormSetMS3Int);
        // The recall-with-SAC call takes no lantern flag; the multi-message form does.
        toManager(*m_modes, ip, own, emi, [&](auto &manager, const auto &to, const auto &indicator) {
            if (text.recall)
                manager.sendRecallMessageWithSac(to, indicator, mnemonic, emiMnemonic, text.code, sac.code,
                                                 autoStatus);
            else
                manager.sendMultiMessageWithSac(to, indicator, mnemonic, emiMnemonic, text.data,
                                                text.lanterns, sac.code, autoStatus);
        });
        return true;
    }
    const IndicatorAspect a = aspectOf(*FormSetMS3);
    toManager(*m_modes, ip, own, emi, [&](auto &manager, const auto &to, const auto &indicator) {
        if (text.recall)
            manager.sendRecallMessageWithAspect(to, indicator, mnemonic, emiMnemonic, text.code, a.red,
                                                a.amber, a.bright, a.driveCode, autoStatus);
        else
            manager.sendMultiMessageWithAspect(to, indicator, mnemonic, emiMnemonic, text.data, text.lanterns,
                                               a.red, a.amber, a.bright, a.driveCode, autoStatus);
    });
    return true;
}

// ---------------------------------------------------------------------------------------------
// The MS4 senders: the text part is sent with the text type "EMS".

namespace {

// The text type of every MS4 text send, test pictures included.
constexpr const char *ms4TextType = "EMS";
// The test picture numbers accepted, 1 to 12 inclusive.
constexpr int firstTestPicture = 1;
constexpr int lastTestPicture = 12;

struct Ms4Text {
    // 0 doubles as "no test picture", which is why the valid range starts at 1.
    int picture = 0; // a test picture 1 .. 12, or 0 for the text
    bool lanterns = false;
    std::string data;
};

// Returns false when no MS4 type has the mnemonic, before a test picture is even checked. A
// picture counts only when the check box exists, is ticked and the number is in range; picture 13
// with the box ticked falls through to the message path.
bool readMs4Text(TFormSetMS4Text &form, const std::string &mnemonic, Ms4Text &out)
{
    std::shared_ptr<MS4Sign> type = ConfigurationManager::getInstance()->findMS4Sign(mnemonic);
    if (!type)
        return false;
    const int picture = form.GetTestBitmapNumber();
    if (form.CheckBoxTestBitmap && form.CheckBoxTestBitmap->isChecked() && picture >= firstTestPicture &&
        picture <= lastTestPicture) {
        out.picture = picture;
        return true;
    }
    uint8_t lanterns = 0;
    std::string text;
    if (!form.GetMessageSelection(lanterns, text))
        return false;
    // A line count of 0 from the dialog means the type's blank-message line count; for example, 0
    // with a type giving 3 lays the text out on 3 lines.
    const int lines = form.GetLineCount() ? form.GetLineCount() : type->getBlankMessageLines();
    out.lanterns = lanterns != 0;
    out.data = choices::multiMessageData(text, lines);
    return true;
}

} // namespace

// A test picture goes out as sendTestPicture, anything else as multi-message data. Both are sent
// to the own part with the EMS text type.
bool TFormMain::SendMs4Message(const SignPart &own, const std::string &mnemonic, bool intKind)
{
    // Both MS4 dialogs share TFormSetMS4Text, so readMs4Text serves the Normal and Int kinds.
    TFormSetMS4Text &form = intKind ? static_cast<TFormSetMS4Text &>(*FormSetMS4Int) : *FormSetMS4;
    Ms4Text text;
    if (!readMs4Text(form, mnemonic, text))
        return false;
    const bool autoStatus = form.m_autoStatus;
    toManager(*m_modes, mode() == modeIp, own, [&](auto &manager, const auto &to) {
        if (text.picture)
            manager.sendTestPicture(to, ms4TextType, text.picture, autoStatus);
        else
            manager.sendMultiMessage(to, ms4TextType, text.data, text.lanterns, autoStatus);
    });
    return true;
}

// The same split as SendMs3Indicator: SAC and countdown for Int, aspect for Normal.
void TFormMain::SendMs4Indicator(const SignPart &emi, bool intKind)
{
    const bool ip = mode() == modeIp;
    if (intKind) {
        const Sac sac = sacOf(*FormSetMS4Int);
        const bool autoStatus = FormSetMS4Int->m_autoStatus;
        toManager(*m_modes, ip, emi, [&](auto &manager, const auto &to) {
            manager.sendSetData(to, sac.code, autoStatus, sac.countDown);
        });
        return;
    }
    const IndicatorAspect a = aspectOf(*FormSetMS4);
    const bool autoStatus = FormSetMS4->m_autoStatus;
    toManager(*m_modes, ip, emi, [&](auto &manager, const auto &to) {
        manager.sendSet(to, a.red, a.amber, a.bright, a.driveCode, autoStatus);
    });
}

// The test picture check comes first, so a picture takes precedence over the Int or Normal branch.
// Otherwise the text goes with the SAC or the aspect in one call.
bool TFormMain::SendMs4Both(const std::string &mnemonic, const std::string &emiMnemonic, const SignPart &own,
                            const SignPart &emi, bool intKind)
{
    TFormSetMS4Text &form = intKind ? static_cast<TFormSetMS4Text &>(*FormSetMS4Int) : *FormSetMS4;
    Ms4Text text;
    if (!readMs4Text(form, mnemonic, text))
        return false;
    const bool autoStatus = form.m_autoStatus;
    const bool ip = mode() == modeIp;
    if (text.picture) {
        // A test picture fills the whole sign: the indicator part is not sent.
        toManager(*m_modes, ip, own, [&](auto &manager, const auto &to) {
            manager.sendTestPicture(to, ms4TextType, text.picture, autoStatus);
        });
        return true;
    }
    if (intKind) {
        const Sac sac = sacOf(*FormSetMS4Int);
        toManager(*m_modes, ip, own, emi, [&](auto &manager, const auto &to, const auto &indicator) {
            manager.sendMultiMessageWithSac(to, indicator, mnemonic, emiMnemonic, text.data, text.lanterns,
                                            sac.code, autoStatus);
        });
        return true;
    }
    const IndicatorAspect a = aspectOf(*FormSetMS4);
    toManager(*m_modes, ip, own, emi, [&](auto &manager, const auto &to, const auto &indicator) {
        manager.sendMultiMessageWithAspect(to, indicator, mnemonic, emiMnemonic, text.data, text.lanterns,
                                           a.red, a.amber, a.bright, a.driveCode, autoStatus);
    });
    return true;
}

// ---------------------------------------------------------------------------------------------
// TEST: the text part gets a test stage, the indicator part the test of its set dialog.

bool TFormMain::TestTwoPartSign(bool ms4)
{
    // twoPartOnDisplay requires the dialog kind and both descriptions to be MS3 or MS4 of the same
    // kind, and takes the device by name in IP mode and by address otherwise.
    TwoPartOnDisplay sign;
    if (!twoPartOnDisplay(*this, sign))
        return false;
    FormSelect->Reset();
    FormSelect->SetCaption("Select Test Request Type");
    for (const std::string &item : choices::partItems(ms4, false))
        FormSelect->AddItem(item);
    if (!accepted(FormSelect))
        return false;
    const bool ip = mode() == modeIp;
    // Index 0 is the text part's test stage; any other index runs the set dialog's test for the
    // indicator.
    if (FormSelect->GetSelectedIndex() == 0) {
        uint8_t current = 0;
        auto *ms3 = dynamic_cast<DynamicMS3 *>(sign.live);
        auto *ms4live = dynamic_cast<DynamicMS4 *>(sign.live);
        // The last test parameter stored on the live device becomes the preselection; it is 0 when
        // the live device is neither MS3 nor MS4.
        current = ms3 ? ms3->getTestParameter() : ms4live ? ms4live->getTestParameter() : 0;
        // Refills the shared FormSelect with the parameter list, so it runs a second time here.
        PrepareTestParameterSelection(current);
        if (!accepted(FormSelect))
            return false;
        // The list index is used as the parameter value and stored on the live device before the
        // stage is sent.
        const auto parameter = static_cast<uint8_t>(FormSelect->GetSelectedIndex());
        if (ms3)
            ms3->setTestParameter(parameter);
        if (ms4live)
            ms4live->setTestParameter(parameter);
        const bool autoResult = FormSelect->CheckBoxAutoResult->isChecked();
        toManager(*m_modes, ip, sign.own,
                  [&](auto &manager, const auto &to) { manager.sendTestStage(to, parameter, autoResult); });
        return true;
    }
    // Unlike SET, the kind comes from isIntegrated and the dialog's IP mode from the window's mode
    // rather than from where the sign was found.
    const FoundSign found{sign.configured, sign.live, sign.configured->isIntegrated(), ip};
    const bool intKind = found.intKind;
    QDialog *form = nullptr;
    if (ms4) {
        if (intKind)
            prepareForm(FormSetMS4Int, found, true);
        else
            prepareForm(FormSetMS4, found, true);
        form = intKind ? static_cast<QDialog *>(FormSetMS4Int) : FormSetMS4;
    } else {
        if (intKind)
            prepareForm(FormSetMS3Int, found, true);
        else
            prepareForm(FormSetMS3, found, true);
        form = intKind ? static_cast<QDialog *>(FormSetMS3Int) : FormSetMS3;
    }
    if (!accepted(form))
        return false;
    // An Int indicator is tested with its SAC code. The countdown is read but not sent.
    if (intKind) {
        const Sac sac = ms4 ? sacOf(*FormSetMS4Int) : sacOf(*FormSetMS3Int);
        const bool autoResult = ms4 ? FormSetMS4Int->m_autoStatus : FormSetMS3Int->m_autoStatus;
        toManager(*m_modes, ip, sign.emi,
                  [&](auto &manager, const auto &to) { manager.sendTestCode(to, sac.code, autoResult); });
        return true;
    }
    const IndicatorAspect a = ms4 ? aspectOf(*FormSetMS4) : aspectOf(*FormSetMS3);
    const bool autoResult = ms4 ? FormSetMS4->m_autoStatus : FormSetMS3->m_autoStatus;
    toManager(*m_modes, ip, sign.emi, [&](auto &manager, const auto &to) {
        // The Normal test sends the aspect without its brightness.
        manager.sendTest(to, a.red, a.amber, a.driveCode, autoResult);
    });
    return true;
}
