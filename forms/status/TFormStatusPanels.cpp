// The status window's sign panels: configuration, SET COMMAND with the count-down of the
// intelligent kinds, multi-message and STATUS REPLY.
#include "comms/codec/MultiMessageDecoder.h"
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
#include "core/catalogue/AspectLanCombination.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MS3Sign.h"
#include "core/catalogue/MS4Sign.h"
#include "core/catalogue/MessageSign.h"
#include "core/catalogue/Pictogram.h"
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
#include "forms/common/MS4MessageLayout.h"
#include "forms/status/TFormStatus.h"
#include "forms/status/TFormStatusText.h"
#include "widgets/Lamp.h"

#include <QLabel>
#include <QLineEdit>

#include <cctype>

using namespace statusTables;

namespace {

// offText is both the text shown for a false flag and the set-aspect string that the MS3 and MS4
// paths compare against to decide that no aspect is shown.
constexpr const char *onText = "ON";
constexpr const char *offText = "OFF";
constexpr const char *unknownText = "UNKNOWN";
// When red lanterns are set, a REDX aspect is drawn with the STOP picture instead; the aspect edit
// still shows the device's own text.
constexpr const char *redAspect = "REDX";
constexpr const char *stopAspect = "STOP";
// offCode is the aspect code the intelligent paths treat as off: it selects the MS3Int all-text
// state and marks the MS4Int EMI part inactive. For reCode no count-down timer is started even
// when the picture returns a delay.
constexpr int offCode = 1;
constexpr int reCode = 3;
// The pictures report a count-down in seconds while the device timer takes milliseconds, so a
// count-down of 5 becomes a 5000 ms timeout.
constexpr int msPerSecond = 1000;
// The MS4 kinds take this fixed line count instead of a line count from the catalogue.
constexpr int ms4Lines = 4;

QString text(const std::string &value)
{
    // QString::fromStdString decodes the bytes as UTF-8.
    return QString::fromStdString(value);
}

const char *onOff(bool on)
{
    // Returns one of the static literals, so the pointer stays valid; callers wrap it with
    // QString::fromLatin1.
    return on ? onText : offText;
}

std::string upper(std::string value)
{
    // The cast to unsigned char keeps bytes above 127 from reaching std::toupper as negative
    // values, which is undefined behaviour; in the default C locale only ASCII letters change, so
    // "slow" becomes "SLOW".
    for (char &c : value)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return value;
}

} // namespace

void TFormStatus::showMessageLines(const std::string &message,
                                   const std::function<void(int, const std::string &)> &setLine)
{
    // The decoder is built with its own maximum line count. The callback receives each decoded
    // line with its zero-based index, in order, and is never called when the message decodes to no
    // lines. Each caller decides what to do with an index beyond its picture's lines.
    MultiMessageDecoder decoder(MultiMessageDecoder::maxLines);
    decoder.decodeMessage(message);
    for (int i = 0; i < decoder.getCount(); ++i) {
        std::string line;
        decoder.getLine(i, line);
        setLine(i, line);
    }
}

// Configuration -----------------------------------------------------------------------------------

void TFormStatus::showConfiguration(const StaticSign *sign)
{
    const std::string mnemonic = sign->getMnemonic();
    // The default header is built from the view mode, the bus address and the mnemonic. A two-part
    // sign replaces it with a header naming its own mnemonic and its EMI mnemonic.
    std::string header = signHeader(m_view.ip, sign->getAddress(), mnemonic);
    if (auto *twoPart = dynamic_cast<const StaticTwoPartSign *>(sign))
        header = twoPartHeader(mnemonic, twoPart->getEmiMnemonic());
    const QString head = text(header);
    const QString foot = text(signFooter(sign->getGeographicAddress()));
    // All eleven set and status pictures get the same header and footer, whatever kind the sign
    // is. Pictures of other kinds therefore keep this sign's captions until the next configuration
    // call.
    for (TMimicFrame *picture : std::initializer_list<TMimicFrame *>{
             EMIMimicSet, EMIMimicStatus, EMSMimic, VMSMimicSet, VMSMimicStatus, MS3MimicSet, MS4MimicSet,
             MS3IntMimicSet, MS4IntMimicSet, EMI94xxMimicSet, EMI94xxMimicStatus}) {
        picture->SetStrHeader(head);
        picture->SetStrFooter(foot);
    }
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    // The lambda is generic, so it accepts whichever entry type each catalogue lookup returns. A
    // null entry leaves m_test2Stages, m_textLines, m_charsPerLine and the picture unchanged, so
    // they keep their earlier values.
    auto takeFigures = [this](const auto &type, TTextMimic *picture) {
        if (!type)
            return;
        m_test2Stages = type->getTest2Stages();
        m_textLines = type->getLines();
        m_charsPerLine = type->getWidth();
        picture->SetCharLines(m_textLines);
        picture->SetCharsPerLine(m_charsPerLine);
    };
    // Only the first matching kind applies. EMS reads the message-sign catalogue; both MS3 kinds
    // read the MS3 catalogue but size different pictures. Static kinds not listed here change
    // nothing.
    if (as<StaticEMS>(sign)) {
        takeFigures(catalogue->findMessageSign(mnemonic), EMSMimic);
    } else if (as<StaticMS3Normal>(sign)) {
        takeFigures(catalogue->findMS3Sign(mnemonic), MS3MimicSet);
    } else if (as<StaticMS3Int>(sign)) {
        takeFigures(catalogue->findMS3Sign(mnemonic), MS3IntMimicSet);
    } else if (as<StaticMS4>(sign)) {
        // MS4 records only the two-stage test flag and the fixed line count. m_charsPerLine keeps
        // its earlier value and no picture is sized.
        if (auto type = catalogue->findMS4Sign(mnemonic)) {
            m_test2Stages = type->getTest2Stages();
            m_textLines = ms4Lines;
        }
    }
}

// SET COMMAND -------------------------------------------------------------------------------------

void TFormStatus::UpdateSetCommand(uint8_t address)
{
    // The device is looked up by address on transponder zero; when there is no transponder,
    // nothing is refreshed.
    if (std::shared_ptr<Transponder> transponder = transponderZero())
        UpdateSetCommand(transponder->getDynamicSign(address));
}

void TFormStatus::UpdateSetCommand(const std::string &name)
{
    // Same as the address overload, but the device is looked up by name.
    if (std::shared_ptr<Transponder> transponder = transponderZero())
        UpdateSetCommand(transponder->getDynamicSignByName(name));
}

void TFormStatus::UpdateSetCommand(const DynamicSign *device)
{
    // Dispatches on the dynamic kind and the first match wins. A device of any kind not listed,
    // such as an EMS sign, leaves every panel as it was. The two VMS kinds share one panel and
    // pass their own face and lantern values.
    if (auto *emi = as<DynamicEMI>(device))
        showEmiSet(emi);
    else if (auto *set = as<DynamicVMSSET>(device))
        showVmsSet(set, set->getSetFace(), set->getSetLanterns(), set->getSetFaceText(),
                   set->getSetLanternsText());
    else if (auto *cie = as<DynamicVMSCIE>(device))
        showVmsSet(cie, cie->getSetFace(), cie->getSetLanterns(), cie->getSetFaceText(),
                   cie->getSetLanternsText());
    else if (auto *ms3 = as<DynamicMS3Normal>(device))
        showMs3Set(ms3);
    else if (auto *ms4 = as<DynamicMS4Normal>(device))
        showMs4Set(ms4);
    else if (auto *ms3Int = as<DynamicMS3Int>(device))
        showIntelligentSet(ms3Int, pnMs3Int, MS3IntMimicSet);
    else if (auto *ms4Int = as<DynamicMS4Int>(device))
        showIntelligentSet(ms4Int, pnMs4Int, MS4IntMimicSet);
    else if (auto *emi94xx = as<DynamicEMI94xx>(device))
        showIntelligentSet(emi94xx, pnEmi94xx, EMI94xxMimicSet);
}

void TFormStatus::showEmiSet(const DynamicEMI *device)
{
    std::string aspect = device->getSetAspect();
    TEMIMimic::LanternState lanterns = TEMIMimic::lsOff;
    // Red lanterns take precedence over amber. With neither flag set, the lanterns stay off.
    if (device->isSetRedLanterns()) {
        lanterns = TEMIMimic::lsRed;
        if (aspect == redAspect)
            aspect = stopAspect;
    } else if (device->isSetAmberLanterns()) {
        lanterns = TEMIMimic::lsAmber;
    }
    std::string message;
    // An empty aspect skips the picture, which keeps what it showed before. A failed request is
    // reported with the picture's own message, and the edits below are filled in either way.
    if (!aspect.empty() && !EMIMimicSet->SetAspect(aspect, lanterns, message))
        reportPictureFailure(message);
    edit("EditSetAspect")->setText(text(device->getSetAspectText()));
    edit("EditSetDimBright")->setText(text(device->getSetDimBrightText()));
    edit("EditSetAmbers")->setText(text(device->getSetAmberLanternsText()));
    edit("EditSetReds")->setText(text(device->getSetRedLanternsText()));
}

void TFormStatus::showVmsSet(const DynamicVMS *, int face, bool lanterns, const std::string &faceText,
                             const std::string &lanternText)
{
    // The VMS group box is shared with the multi-message view, which shows these CRC widgets and
    // retitles the box. This path hides and retitles them back, so the box reflects whichever of
    // the two ran last.
    label("LabelVMSMMCRC")->hide();
    edit("EditVMSMMCRC")->hide();
    findChild<QWidget *>(QStringLiteral("GroupBoxVMSSetCommand"))
        ->setProperty("title", QStringLiteral(" SET COMMAND "));
    edit("EditVMSFaceCode")->setText(text(faceText));
    // The VMS set command gives no dim/bright value here, so the edit always reads N/A.
    edit("EditVMSDimBright")->setText(QStringLiteral("N/A"));
    edit("EditVMSMsgLanterns")->setText(text(lanternText));
    VMSMimicSet->SetLanternsOn(lanterns);
    // The face is drawn as text on the picture's first line via faceLine.
    VMSMimicSet->SetLine(0, faceLine(face));
}

void TFormStatus::showMs3Set(const DynamicMS3Normal *device)
{
    // The multi-message is drawn first, or the picture is cleared. The state, aspect and lanterns
    // below are then applied on top of it.
    if (device->isMultiMessageComplete())
        ShowMs3MultiMessage(device);
    else
        MS3MimicSet->Clear();
    std::string aspect = device->getSetAspect();
    TMS3Mimic::MS3LanternState lanterns = TMS3Mimic::lsMS3Off;
    TMS3Mimic::MS3State state = TMS3Mimic::MS3Both;
    // The lantern choice is red, then amber. With neither set and an aspect of "OFF", the picture
    // switches to the all-text state and takes amber only from the multi-message lanterns flag.
    // For example, no set lanterns, aspect "OFF" and message lanterns on give MS3AllText with
    // amber.
    if (device->isSetRedLanterns()) {
        lanterns = TMS3Mimic::lsMS3Red;
        if (aspect == redAspect)
            aspect = stopAspect;
    } else if (device->isSetAmberLanterns()) {
        lanterns = TMS3Mimic::lsMS3Amber;
    } else if (aspect == offText) {
        state = TMS3Mimic::MS3AllText;
        lanterns = device->getMultiMessageLanterns() ? TMS3Mimic::lsMS3Amber : TMS3Mimic::lsMS3Off;
    }
    // The state is applied before the aspect request and the lanterns after it.
    MS3MimicSet->SetMS3State(state);
    std::string message;
    if (!aspect.empty() && !MS3MimicSet->SetAspect(aspect, message))
        reportPictureFailure(message);
    MS3MimicSet->SetLanternState(lanterns);
    edit("EditMS3SetAspect")->setText(text(device->getSetAspectText()));
    edit("EditMS3SetDimBright")->setText(text(device->getSetDimBrightText()));
    edit("EditMS3SetAmber")->setText(text(device->getSetAmberLanternsText()));
    edit("EditMS3SetRed")->setText(text(device->getSetRedLanternsText()));
}

void TFormStatus::showMs4Set(const DynamicMS4Normal *device)
{
    // A complete multi-message is drawn with its full layout. Otherwise ShowMs4Message still lays
    // out the message text, with the EMI part treated as active unless the aspect is "OFF" and no
    // lanterns are set.
    if (device->isMultiMessageComplete())
        ShowMs4MultiMessage(device);
    else
        ShowMs4Message(device, MS4MimicSet,
                       device->getSetAspect() != offText || device->isSetRedLanterns() ||
                           device->isSetAmberLanterns());
    std::string aspect = device->getSetAspect();
    int lanterns = TMS4Mimic::lanternsOff;
    // Red still wins, but unlike MS3 the multi-message lanterns flag lights amber whatever the
    // aspect. For example, aspect "STOP" with no set lanterns and message lanterns on gives amber.
    if (device->isSetRedLanterns()) {
        lanterns = TMS4Mimic::lanternsRed;
        if (aspect == redAspect)
            aspect = stopAspect;
    } else if (device->isSetAmberLanterns() || device->getMultiMessageLanterns()) {
        lanterns = TMS4Mimic::lanternsAmber;
    }
    std::string message;
    if (!aspect.empty() && !MS4MimicSet->SetAspect(aspect, message))
        reportPictureFailure(message);
    MS4MimicSet->SetLanternsOn(lanterns);
    edit("EditMS4SetAspect")->setText(text(device->getSetAspectText()));
    edit("EditMS4SetDimBright")->setText(text(device->getSetDimBrightText()));
    edit("EditMS4SetAmber")->setText(text(device->getSetAmberLanternsText()));
    edit("EditMS4SetRed")->setText(text(device->getSetRedLanternsText()));
}

std::string TFormStatus::indicatorMnemonic(const DynamicSign *device) const
{
    // In the IP view the MS3 and MS4 kinds return the EMI mnemonic looked up by name, otherwise
    // the stored one. EMI94xx returns its own mnemonic and every other kind returns an empty
    // string. The result is the catalogue key for the intelligent-indicator lookups.
    if (auto *ms3 = as<DynamicMS3>(device))
        return m_view.ip ? ms3->getEmiMnemonicByName() : ms3->getEmiMnemonic();
    if (auto *ms4 = as<DynamicMS4>(device))
        return m_view.ip ? ms4->getEmiMnemonicByName() : ms4->getEmiMnemonic();
    if (auto *emi94xx = as<DynamicEMI94xx>(device))
        return emi94xx->getMnemonic();
    return {};
}

namespace {
// The edit names of an intelligent kind's SET group.
struct SetEdits {
    // Each member is a widget object name passed to the window's edit or label lookup.
    const char *aspect;
    const char *amber;
    const char *red;
    const char *countDown;
};
// Any panel other than the two intelligent MS kinds gets the EMI94xx names. Their lantern edits
// are plural and their count-down label has no kind prefix.
SetEdits setEditsOf(TFormStatus::Panel which)
{
    switch (which) {
    case TFormStatus::pnMs3Int:
        return {"EditMS3IntSetAspect", "EditMS3IntSetAmber", "EditMS3IntSetRed", "LabelMS3IntCountDown"};
    case TFormStatus::pnMs4Int:
        return {"EditMS4IntSetAspect", "EditMS4IntSetAmber", "EditMS4IntSetRed", "LabelMS4IntCountDown"};
    default:
        return {"EditEMI94xxSetAspect", "EditEMI94xxSetAmbers", "EditEMI94xxSetReds", "LabelCountDown"};
    }
}
// Each intelligent picture spells its lanterns with its own enumeration of 0 off, 1 red, 2 amber.
bool requestAspect(TMS3IntMimic *picture, int code, int lanterns, int &delay, std::string &message)
{
    // The picture writes its count-down length in seconds into delay. The int is cast straight to
    // the picture's enumeration, so callers pass only 0, 1 or 2.
    return picture->SetAspect(code, static_cast<TMS3IntMimic::MS3IntLanternState>(lanterns), delay, message);
}
bool requestAspect(TMS4IntMimic *picture, int code, int lanterns, int &delay, std::string &message)
{
    return picture->SetAspect(code, static_cast<TMS4IntMimic::MS4IntLanternState>(lanterns), delay, message);
}
bool requestAspect(TEMI94xxMimic *picture, int code, int lanterns, int &delay, std::string &message)
{
    return picture->SetAspect(code, static_cast<TEMI94xxMimic::EMI94xxLanternState>(lanterns), delay,
                              message);
}
} // namespace

template <class Device, class Picture>
void TFormStatus::showIntelligentSet(const Device *device, Panel which, Picture *picture)
{
    const SetEdits names = setEditsOf(which);
    // Only the two MS intelligent kinds have a text part. MS3Int draws or clears its
    // multi-message, and MS4Int lays out its message with the EMI part active unless the code is
    // offCode. EMI94xx goes straight to the aspect.
    if constexpr (std::is_same_v<Device, DynamicMS3Int>) {
        if (device->isMultiMessageComplete())
            ShowMs3IntMultiMessage(device);
        else
            MS3IntMimicSet->Clear();
    } else if constexpr (std::is_same_v<Device, DynamicMS4Int>) {
        if (device->isMultiMessageComplete())
            ShowMs4IntMultiMessage(device);
        else
            ShowMs4Message(device, MS4IntMimicSet, device->getSetAspectCode() != offCode);
    }
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    // With no catalogue entry for the indicator, nothing further changes: the count-down settings,
    // edits, timer and label keep their earlier state.
    if (!catalogue->findIntelligentIndicator(indicatorMnemonic(device)))
        return;
    const int delay = device->getCountDownDelay();
    // The device's configured delay goes to the picture; zero or a negative delay disables the
    // picture's count-down.
    picture->SetCountDownEnabled(delay > 0);
    picture->SetCountDownDelay(delay);
    const int code = device->getSetAspectCode();
    auto combination = catalogue->findAspectLanCombinationByCode(code);
    // For an unknown code only the device's aspect text is shown. The lantern edits, the picture
    // and the timer stay as they were.
    if (!combination) {
        edit(names.aspect)->setText(text(device->getSetAspectText()));
        return;
    }
    int lanterns = 0; // off; 1 red, 2 amber in every intelligent picture
    // Red takes precedence, so a combination with both flags counts as red and the amber edit
    // reads OFF.
    if (combination->getRedLanterns())
        lanterns = 1;
    else if (combination->getAmberLanterns())
        lanterns = 2;
    // These edits are written from the combination before the MS3Int all-text override below, so
    // that override changes the picture's amber but not these edits.
    edit(names.red)->setText(QString::fromLatin1(onOff(lanterns == 1)));
    edit(names.amber)->setText(QString::fromLatin1(onOff(lanterns == 2)));
    if constexpr (std::is_same_v<Device, DynamicMS3Int>) {
        TMS3IntMimic::MS3IntState state = TMS3IntMimic::MS3IntBoth;
        // For MS3Int, an off code with no lanterns switches to the all-text state, in which the
        // multi-message lanterns flag lights amber.
        if (lanterns == 0 && code == offCode) {
            state = TMS3IntMimic::MS3IntAllText;
            if (device->getMultiMessageLanterns())
                lanterns = 2;
        }
        MS3IntMimicSet->SetMS3IntState(state);
    }
    int countDown = 0;
    std::string message;
    // requestAspect sets countDown to the picture's delay in seconds. On failure the message is
    // reported, and the timer and count-down label are left untouched.
    if (!requestAspect(picture, code, lanterns, countDown, message)) {
        reportPictureFailure(message);
        return;
    }
    // The timer lives in the device so that the next refresh knows when the picture has arrived.
    auto *timed = const_cast<Device *>(device);
    // Stopping first means a running count restarts from the new full timeout rather than carrying
    // on from where it was.
    timed->stopCountDownTimer();
    // For example, a countDown of 4 gives a 4000 ms timeout, and 0 stores a zero timeout that is
    // never started.
    timed->setCountDownTimeout(static_cast<uint32_t>(countDown) * msPerSecond);
    // The timer runs and the label shows only for a positive delay with a code other than reCode.
    // For reCode the timeout is still stored but the timer is never started.
    const bool counting = countDown > 0 && code != reCode;
    if (counting)
        timed->startCountDownTimer();
    label(names.countDown)->setVisible(counting);
    // The aspect edit names what the picture reports it shows now, looked up by code. If that code
    // is not in the catalogue, the edit keeps its earlier text.
    if (auto shown = catalogue->findAspectLanCombinationByCode(picture->GetAspect()))
        edit(names.aspect)->setText(text(shown->getMnemonic()));
}

template <class Device, class Picture>
void TFormStatus::countDownStep(const Device *device, Panel which, Picture *picture, bool delayCheck)
{
    const SetEdits names = setEditsOf(which);
    // Expiry is asked only of a running timer. The statusTables function maps the delay check, the
    // configured delay, the running flag and the expired flag to one of four steps.
    const bool running = device->isCountDownTimerRunning();
    switch (statusTables::countDownStep(delayCheck, device->getCountDownDelay(), running,
                                        running && device->hasCountDownTimerExpired())) {
    // RefreshAndStop stops the timer and then does what Refresh does. The whole set panel is
    // redrawn, which may start a fresh timer, and the label is then hidden whatever
    // showIntelligentSet chose.
    case CountDown::RefreshAndStop:
        const_cast<Device *>(device)->stopCountDownTimer();
        [[fallthrough]];
    case CountDown::Refresh:
        showIntelligentSet(device, which, picture);
        label(names.countDown)->hide();
        break;
    // ShowCurrent only updates the aspect edit to the picture's current aspect and keeps the label
    // showing; the timer keeps running.
    case CountDown::ShowCurrent:
        if (auto shown =
                ConfigurationManager::getInstance()->findAspectLanCombinationByCode(picture->GetAspect()))
            edit(names.aspect)->setText(text(shown->getMnemonic()));
        label(names.countDown)->show();
        break;
    case CountDown::Leave:
        break;
    }
}

// Multi-message -----------------------------------------------------------------------------------

void TFormStatus::UpdateMultiMessage(uint8_t address)
{
    // Same transponder-zero lookup as the SET COMMAND entry points, by address here and by name
    // below.
    if (std::shared_ptr<Transponder> transponder = transponderZero())
        ShowMultiMessage(transponder->getDynamicSign(address));
}

void TFormStatus::UpdateMultiMessage(const std::string &name)
{
    if (std::shared_ptr<Transponder> transponder = transponderZero())
        ShowMultiMessage(transponder->getDynamicSignByName(name));
}

void TFormStatus::ShowMultiMessage(const DynamicSign *device)
{
    // Only kinds with a multi-message are handled. EMI, EMI94xx and the SET and CIE VMS kinds
    // leave the panels untouched.
    if (auto *ems = as<DynamicEMS>(device))
        ShowEmsMultiMessage(ems);
    else if (auto *mm = as<DynamicVMSMM>(device))
        ShowVmsMultiMessage(mm);
    else if (auto *ms3 = as<DynamicMS3Normal>(device))
        ShowMs3MultiMessage(ms3);
    else if (auto *ms4 = as<DynamicMS4Normal>(device))
        ShowMs4MultiMessage(ms4);
    else if (auto *ms3Int = as<DynamicMS3Int>(device))
        ShowMs3IntMultiMessage(ms3Int);
    else if (auto *ms4Int = as<DynamicMS4Int>(device))
        ShowMs4IntMultiMessage(ms4Int);
}

template <class Device>
void TFormStatus::showCrcs(const Device *device, const char *received, const char *calculated)
{
    // Device must provide received CRC text, calculated CRC text and a CRC error flag.
    edit(received)->setText(text(device->getMultiMessageCrcText()));
    QLineEdit *computed = edit(calculated);
    computed->setText(text(device->getCalculatedCrcText()));
    // The calculated CRC turns red on its silver background when the device flags a mismatch, and
    // black otherwise.
    computed->setStyleSheet(device->hasMultiMessageCrcError()
                                ? QStringLiteral("background: silver; color: red")
                                : QStringLiteral("background: silver; color: black"));
}

namespace {
// The common start: the three edits read "UNKNOWN" until a complete message says otherwise.
void startMultiMessage(TFormStatus &window, const char *lanterns, const char *received,
                       const char *calculated)
{
    // Uses the window's own edit lookup for each of the three names.
    for (const char *name : {lanterns, received, calculated})
        window.edit(name)->setText(QString::fromLatin1(unknownText));
}
} // namespace

void TFormStatus::ShowEmsMultiMessage(const DynamicEMS *device)
{
    // The lanterns go off and the edits are reset before the completeness check. An incomplete
    // message therefore leaves a blank picture, unlit lanterns and UNKNOWN edits.
    EMSMimic->SetLanternsOn(false);
    startMultiMessage(*this, "EditMsgLanterns", "EditMMCRC", "EditCalculatedCRC");
    if (!device->isMultiMessageComplete()) {
        EMSMimic->Clear();
        return;
    }
    // The text is upper-cased before decoding, and each decoded line goes to the EMS picture line
    // with the same index.
    showMessageLines(upper(device->getMultiMessageText()),
                     [this](int i, const std::string &line) { EMSMimic->SetLine(i, line); });
    EMSMimic->SetLanternsOn(device->getMultiMessageLanterns());
    edit("EditMsgLanterns")->setText(QString::fromLatin1(onOff(device->getMultiMessageLanterns())));
    showCrcs(device, "EditMMCRC", "EditCalculatedCRC");
}

void TFormStatus::ShowVmsMultiMessage(const DynamicVMSMM *device)
{
    // Shows the CRC widgets that showVmsSet hides, and retitles the shared group box.
    label("LabelVMSMMCRC")->show();
    edit("EditVMSMMCRC")->show();
    findChild<QWidget *>(QStringLiteral("GroupBoxVMSSetCommand"))
        ->setProperty("title", QStringLiteral(" MULTI MESSAGE "));
    // Defaults are written first, so an incomplete message leaves N/A, OFF, UNKNOWN and face 0
    // with a cleared picture.
    edit("EditVMSDimBright")->setText(QStringLiteral("N/A"));
    edit("EditVMSMsgLanterns")->setText(QString::fromLatin1(offText));
    edit("EditVMSMMCRC")->setText(QString::fromLatin1(unknownText));
    edit("EditVMSFaceCode")->setText(QStringLiteral("0"));
    if (!device->isMultiMessageComplete()) {
        VMSMimicSet->Clear();
        return;
    }
    VMSMimicSet->SetLanternsOn(device->getMultiMessageLanterns());
    edit("EditVMSMsgLanterns")->setText(text(device->getMultiMessageLanternsText()));
    // Only the received CRC is shown for VMS; there is no calculated CRC or error colouring.
    edit("EditVMSMMCRC")->setText(text(device->getMultiMessageCrcText()));
    edit("EditVMSFaceCode")->setText(QString::number(device->getMultiMessageFace()));
    VMSMimicSet->SetLine(0, faceLine(device->getMultiMessageFace()));
}

void TFormStatus::ShowMs3MultiMessage(const DynamicMS3Normal *device)
{
    // The three edits stay UNKNOWN when the message is incomplete.
    startMultiMessage(*this, "EditMS3MsgLanterns", "EditMS3MMCRC", "EditMS3CalcCRC");
    if (!device->isMultiMessageComplete()) {
        MS3MimicSet->Clear();
        return;
    }
    const bool messageLanterns = device->getMultiMessageLanterns();
    TMS3Mimic::MS3State state = TMS3Mimic::MS3Both;
    TMS3Mimic::MS3LanternState lanterns = TMS3Mimic::lsMS3Off;
    // Uses the same lantern choice as showMs3Set, without the REDX-to-STOP swap, since no aspect
    // is requested here. The lantern edit reports the message's own flag, so set red lanterns with
    // message lanterns on show red in the picture and ON in the edit.
    if (device->isSetRedLanterns())
        lanterns = TMS3Mimic::lsMS3Red;
    else if (device->isSetAmberLanterns())
        lanterns = TMS3Mimic::lsMS3Amber;
    else if (device->getSetAspect() == offText) {
        state = TMS3Mimic::MS3AllText;
        lanterns = messageLanterns ? TMS3Mimic::lsMS3Amber : TMS3Mimic::lsMS3Off;
    }
    MS3MimicSet->SetMS3State(state);
    MS3MimicSet->SetLanternState(lanterns);
    edit("EditMS3MsgLanterns")->setText(QString::fromLatin1(onOff(messageLanterns)));
    // The lines are drawn after the state and lanterns have been applied.
    showMessageLines(upper(device->getMultiMessageText()),
                     [this](int i, const std::string &line) { MS3MimicSet->SetLine(i, line); });
    showCrcs(device, "EditMS3MMCRC", "EditMS3CalcCRC");
}

void TFormStatus::ShowMs3IntMultiMessage(const DynamicMS3Int *device)
{
    startMultiMessage(*this, "EditMS3IntMsgLanterns", "EditMS3IntMMCRC", "EditMS3IntCalcCRC");
    if (!device->isMultiMessageComplete()) {
        MS3IntMimicSet->Clear();
        return;
    }
    const bool messageLanterns = device->getMultiMessageLanterns();
    TMS3IntMimic::MS3IntLanternState lanterns = TMS3IntMimic::lsMS3IntOff;
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    // The MS3Int state and lanterns come from the set aspect, looked up by its mnemonic text
    // rather than by code. With no indicator entry or no combination, the lanterns are off and the
    // state is left as it was.
    if (catalogue->findIntelligentIndicator(indicatorMnemonic(device))) {
        const int delay = device->getCountDownDelay();
        MS3IntMimicSet->SetCountDownEnabled(delay > 0);
        MS3IntMimicSet->SetCountDownDelay(delay);
        if (auto combination = catalogue->findAspectLanCombination(device->getSetAspect())) {
            TMS3IntMimic::MS3IntState state = TMS3IntMimic::MS3IntBoth;
            if (combination->getRedLanterns())
                lanterns = TMS3IntMimic::lsMS3IntRed;
            else if (combination->getAmberLanterns())
                lanterns = TMS3IntMimic::lsMS3IntAmber;
            else if (combination->getCode() == offCode) {
                state = TMS3IntMimic::MS3IntAllText;
                if (messageLanterns)
                    lanterns = TMS3IntMimic::lsMS3IntAmber;
            }
            MS3IntMimicSet->SetMS3IntState(state);
        }
    }
    // The lanterns are applied whether or not the indicator and combination were found.
    MS3IntMimicSet->SetLanternState(static_cast<TMS3Mimic::MS3LanternState>(lanterns));
    edit("EditMS3IntMsgLanterns")->setText(QString::fromLatin1(onOff(messageLanterns)));
    showMessageLines(upper(device->getMultiMessageText()),
                     [this](int i, const std::string &line) { MS3IntMimicSet->SetLine(i, line); });
    showCrcs(device, "EditMS3IntMMCRC", "EditMS3IntCalcCRC");
}

void TFormStatus::ShowMs4MultiMessage(const DynamicMS4Normal *device)
{
    startMultiMessage(*this, "EditMS4MsgLanterns", "EditMS4MMCRC", "EditMS4CalcCRC");
    if (!device->isMultiMessageComplete()) {
        MS4MimicSet->Clear();
        return;
    }
    const bool messageLanterns = device->getMultiMessageLanterns();
    const std::string aspect = device->getSetAspect();
    int lanterns = TMS4Mimic::lanternsOff;
    // Red wins; amber comes from set amber lanterns, or from the message lanterns only when the
    // aspect is "OFF". So aspect "STOP" with message lanterns on and no set lanterns leaves the
    // lanterns off here.
    if (device->isSetRedLanterns())
        lanterns = TMS4Mimic::lanternsRed;
    else if (device->isSetAmberLanterns() || (aspect == offText && messageLanterns))
        lanterns = TMS4Mimic::lanternsAmber;
    MS4MimicSet->SetLanternsOn(lanterns);
    edit("EditMS4MsgLanterns")->setText(QString::fromLatin1(onOff(messageLanterns)));
    // Both lantern info labels follow the message's own lanterns flag.
    label("LabelMS4LanternInfo1")->setVisible(messageLanterns);
    label("LabelMS4LanternInfo2")->setVisible(messageLanterns);
    // The EMI part counts as active on the same rule as in showMs4Set.
    ShowMs4Message(device, MS4MimicSet,
                   aspect != offText || device->isSetRedLanterns() || device->isSetAmberLanterns());
    showCrcs(device, "EditMS4MMCRC", "EditMS4CalcCRC");
}

void TFormStatus::ShowMs4IntMultiMessage(const DynamicMS4Int *device)
{
    startMultiMessage(*this, "EditMS4IntMsgLanterns", "EditMS4IntMMCRC", "EditMS4IntCalcCRC");
    if (!device->isMultiMessageComplete()) {
        MS4IntMimicSet->Clear();
        return;
    }
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    // The code is read before the indicator check because it also decides below whether the EMI
    // part is active.
    const int code = device->getSetAspectCode();
    if (catalogue->findIntelligentIndicator(indicatorMnemonic(device))) {
        const int delay = device->getCountDownDelay();
        MS4IntMimicSet->SetCountDownEnabled(delay > 0);
        MS4IntMimicSet->SetCountDownDelay(delay);
        if (auto combination = catalogue->findAspectLanCombinationByCode(code)) {
            // The lantern edits are written only when the combination lights something. Red then
            // shows red ON and amber OFF, and amber alone shows red OFF and amber ON. An unlit
            // combination keeps the earlier edit text, and the picture's lanterns are not set
            // here.
            if (combination->getRedLanterns() || combination->getAmberLanterns()) {
                edit("EditMS4IntSetRed")->setText(QString::fromLatin1(onOff(combination->getRedLanterns())));
                edit("EditMS4IntSetAmber")
                    ->setText(QString::fromLatin1(onOff(!combination->getRedLanterns())));
            }
        }
    }
    const bool messageLanterns = device->getMultiMessageLanterns();
    edit("EditMS4IntMsgLanterns")->setText(QString::fromLatin1(onOff(messageLanterns)));
    label("LabelMS4IntLanternInfo1")->setVisible(messageLanterns);
    label("LabelMS4IntLanternInfo2")->setVisible(messageLanterns);
    ShowMs4Message(device, MS4IntMimicSet, code != offCode);
    showCrcs(device, "EditMS4IntMMCRC", "EditMS4IntCalcCRC");
}

void TFormStatus::ShowMs4Message(const DynamicMS4 *device, TMS4Mimic *picture, bool emiActive)
{
    // Lines beyond ms4message::lineCount are dropped, and entries that are never filled stay
    // default-constructed.
    std::array<std::string, ms4message::lineCount> lines;
    // The text is decoded as received, without the upper-casing the other multi-message paths
    // apply.
    showMessageLines(device->getMultiMessageText(), [&lines](int i, const std::string &line) {
        if (i < ms4message::lineCount)
            lines[i] = line;
    });
    // prepare combines the lines, the test-bitmap flag and the loaded catalogue into a test
    // picture number, a pictogram size and a bitmap name.
    const ms4message::Prepared message =
        ms4message::prepare(lines, device->isMultiMessageTestBitmap(), ms4message::loadedCatalogue());
    std::string failure; // the pictures' own texts are not shown here: the layout falls back
    // A positive test picture number switches to the test state, shows the picture and returns,
    // leaving the text lines as they were.
    if (message.testPicture > 0) {
        picture->SetMS4State(ms4message::MS4State::MS4Test);
        picture->SetTest(message.testPicture, failure);
        picture->show();
        return;
    }
    bool found = false;
    // Only small and large pictograms are looked up. Any other size leaves found false, and choose
    // receives that together with emiActive.
    if (message.size == ms4message::PictogramSize::Small)
        found = picture->SetSP(message.bitmapName, failure);
    else if (message.size == ms4message::PictogramSize::Large)
        found = picture->SetLP(message.bitmapName, failure);
    const ms4message::Plan plan = ms4message::choose(message, emiActive, found);
    picture->SetMS4State(plan.state);
    for (int i = 0; i < ms4message::lineCount; ++i)
        if (plan.texts[i])
            picture->SetStrText(i + 1, *plan.texts[i]);
    picture->show();
}

// STATUS REPLY ------------------------------------------------------------------------------------

void TFormStatus::UpdateStatusReply(uint8_t address)
{
    // Same transponder-zero lookup as the other entry points, by address here and by name below.
    if (std::shared_ptr<Transponder> transponder = transponderZero())
        UpdateStatusReply(transponder->getDynamicSign(address));
}

void TFormStatus::UpdateStatusReply(const std::string &name)
{
    if (std::shared_ptr<Transponder> transponder = transponderZero())
        UpdateStatusReply(transponder->getDynamicSignByName(name));
}

void TFormStatus::UpdateStatusReply(const DynamicSign *device)
{
    // DynamicVMS is tested before the MS3 and MS4 kinds and catches every VMS kind; showVmsStatus
    // then splits them further.
    if (auto *emi = as<DynamicEMI>(device))
        showEmiStatus(emi);
    else if (auto *ems = as<DynamicEMS>(device))
        showEmsStatus(ems);
    else if (auto *vms = as<DynamicVMS>(device))
        showVmsStatus(vms);
    else if (auto *ms3 = as<DynamicMS3Normal>(device))
        showNormalStatus(ms3, "MS3");
    else if (auto *ms4 = as<DynamicMS4Normal>(device))
        showNormalStatus(ms4, "MS4");
    else if (auto *ms3Int = as<DynamicMS3Int>(device))
        showIntegratedStatus(ms3Int, "MS3Int");
    else if (auto *ms4Int = as<DynamicMS4Int>(device))
        showIntegratedStatus(ms4Int, "MS4Int");
    else if (auto *emi94xx = as<DynamicEMI94xx>(device))
        showEmi94xxStatus(emi94xx);
}

namespace {
void light(TFormStatus &window, const std::string &prefix, const std::vector<std::string> &captions,
           const std::vector<bool> &values)
{
    // Captions and values are paired by index, and pairing stops at the shorter list. A lamp name
    // not found on the form is skipped. For example, prefix "EMI" with six captions and six values
    // sets six lamps.
    for (size_t i = 0; i < captions.size() && i < values.size(); ++i)
        if (Lamp *lamp = window.lamp(statusText::lampName(prefix, captions[i]).c_str()))
            lamp->setLit(values[i]);
}
} // namespace

void TFormStatus::showEmiStatus(const DynamicEMI *device)
{
    // The expired lamp follows the device's pending set command.
    lamp("iLedRoundEMIExpired")->setLit(device->isSetPending());
    std::string aspect = device->getStatusAspect();
    TEMIMimic::LanternState lanterns = TEMIMimic::lsOff;
    // Uses the same red-over-amber rule and REDX-to-STOP swap as the set path, but with the status
    // reply's aspect and lanterns.
    if (device->isStatusRedLanterns()) {
        lanterns = TEMIMimic::lsRed;
        if (aspect == redAspect)
            aspect = stopAspect;
    } else if (device->isStatusAmberLanterns()) {
        lanterns = TEMIMimic::lsAmber;
    }
    std::string message;
    if (!aspect.empty() && !EMIMimicStatus->SetAspect(aspect, lanterns, message))
        reportPictureFailure(message);
    edit("EditStatusAspect")->setText(text(device->getStatusAspectText()));
    edit("EditStatusDimBright")->setText(text(device->getStatusDimBrightText()));
    edit("EditStatusAmber")->setText(text(device->getStatusAmberLanternsText()));
    edit("EditStatusRed")->setText(text(device->getStatusRedLanternsText()));
    // The six values must follow the caption order of emiLampCaptions.
    light(*this, "EMI", statusText::emiLampCaptions(),
          {device->isAspectNotAsSet(), device->isLanternNotAsSet(), device->isDimBrightInverted(),
           device->isLampFailure(), device->isFlasherSyncFailure(), device->isHeaterFailure()});
}

template <class Device> void TFormStatus::showTextPartStatus(const Device *device, const char *prefix)
{
    // The five values follow the caption order of textPartLampCaptions.
    light(*this, prefix, statusText::textPartLampCaptions(),
          {device->isCrcFailure(), device->isPowerFailure(), device->isMessageFailure(),
           device->isLanternFailure(), device->isPixelFailure()});
}

void TFormStatus::showEmsStatus(const DynamicEMS *device)
{
    lamp("iLedRoundEMSExpired")->setLit(device->isSetPending());
    showTextPartStatus(device, "EMS");
    // The EMS status CRC edit shows the received text only, with no colouring.
    edit("EditEMSStatusCRC")->setText(text(device->getStatusCrcText()));
}

void TFormStatus::showVmsStatus(const DynamicVMS *device)
{
    struct LampRow {
        const char *lamp;
        const char *label;
    };
    // The eight widget pairs are fixed, and row i pairs with entry i of shows. The names must
    // match the form's object names as spelled.
    static const LampRow rows[] = {
        {"iLedRoundVMSFlahserSyncFailure", "LabelVMSFlahserSyncFailure"},
        {"iLedRoundVMSLanternFailure", "LabelVMSLanternFailure"},
        {"iLedRoundVMSMessageFailure", "LabelVMSMessageFailure"},
        {"iLedRoundVMSLightingFailure", "LabelVMSLightingFailure"},
        {"iLedRoundVMSDataFailure", "LabelVMSDateFailure"},
        {"iLedRoundVMSHeaterFailure", "LabelVMSHeaterFailure"},
        {"iLedRoundVMSDimmerFault", "LabelVMSDimmerFault"},
        {"iLedRoundVMSMaitenanceMode", "LabelVMSMaitenanceMode"},
    };
    // Per row: caption (empty hides the row), whether the lamp is set, and its value.
    struct Show {
        const char *caption;
        bool set;
        bool lit;
    };
    // shows starts empty, so for a VMS kind not matched below the loop changes nothing.
    std::vector<Show> shows;
    bool crc = false;
    if (auto *set = as<DynamicVMSSET>(device)) {
        lamp("iLedRoundVMSExpired")->setLit(set->isStatusExpired());
        // The SET kind labels and sets all eight rows.
        shows = {{"SYNC FAILURE", true, set->isFlasherSyncFailure()},
                 {"FLASHER FAULT", true, set->isLanternFailure()},
                 {"FACE FAILURE", true, set->isMessageFailure()},
                 {"LIGHTING FAILURE", true, set->isLightingFailure()},
                 {"DATA FAILURE", true, set->isDataFailure()},
                 {"HEATER FAILURE", true, set->isHeaterFailure()},
                 {"DIMMER MONITOR", true, set->isDimmerFault()},
                 {"MAINTENANCE MODE", true, set->isMaintenanceMode()}};
        VMSMimicStatus->SetLanternsOn(set->getStatusLanterns());
        VMSMimicStatus->SetLine(0, faceLine(set->getStatusFace()));
    } else if (auto *mm = as<DynamicVMSMM>(device)) {
        const bool expired = mm->isSetPending();
        lamp("iLedRoundVMSExpired")->setLit(expired);
        // The multi-message kind uses five rows and hides the last three, and it is the only kind
        // that shows the CRC edit.
        shows = {{"PIXEL FAILURE", true, mm->isLampLedFailure()},
                 {"LANTERN FAILURE", true, mm->isLanternFailure()},
                 {"MESSAGE FAILURE", true, mm->isMessageFailure()},
                 {"POWER FAILURE", true, mm->isPowerFailure()},
                 {"CRC FAILURE", true, mm->isCrcFailure()},
                 {nullptr, false, false},
                 {nullptr, false, false},
                 {nullptr, false, false}};
        crc = true;
        edit("EditVMSStatusCRC")->setText(text(mm->getStatusCrcText()));
        // The lanterns are lit only when the message asks for them and no lantern failure is
        // reported.
        VMSMimicStatus->SetLanternsOn(mm->getMultiMessageLanterns() && !mm->isLanternFailure());
        // While the set is pending, the face line keeps what was drawn before.
        if (!expired)
            VMSMimicStatus->SetLine(0, faceLine(mm->getMultiMessageFace()));
    } else if (auto *cie = as<DynamicVMSCIE>(device)) {
        lamp("iLedRoundVMSExpired")->setLit(cie->isSetPending());
        const int mode = cie->getCieMode();
        // For a mode outside 0 to 2 the captions are still shown, but the lamps keep their earlier
        // lit state.
        const bool known = mode >= 0 && mode <= 2; // DECODE, NMCS1, TRANS
        // For example, mode 1 shows sync and lantern failures but keeps the message lamp off, and
        // mode 2 keeps all three off.
        shows = {{"SYNC FAILURE", known, mode < 2 && cie->isFlasherSyncFailure()},
                 {"LANTERN FAILURE", known, mode < 2 && cie->isLanternFailure()},
                 {"MESSAGE FAILURE", known, mode == 0 && cie->isMessageFailure()},
                 {nullptr, false, false},
                 {nullptr, false, false},
                 {nullptr, false, false},
                 {nullptr, false, false},
                 {nullptr, false, false}};
        VMSMimicStatus->SetLanternsOn(false);
        VMSMimicStatus->SetLine(0, faceLine(cie->getStatusFace()));
    }
    // A null caption hides both the lamp and its label; a false set flag leaves the lamp's lit
    // state unchanged.
    for (size_t i = 0; i < shows.size(); ++i) {
        Lamp *row = lamp(rows[i].lamp);
        QLabel *caption = label(rows[i].label);
        row->setVisible(shows[i].caption != nullptr);
        caption->setVisible(shows[i].caption != nullptr);
        if (shows[i].caption)
            caption->setText(QString::fromLatin1(shows[i].caption));
        if (shows[i].set)
            row->setLit(shows[i].lit);
    }
    edit("EditVMSStatusCRC")->setVisible(crc);
    label("LabelVMSStatusCRC")->setVisible(crc);
}

template <class Device> void TFormStatus::showNormalStatus(const Device *device, const char *prefix)
{
    // Widget names are built from the prefix, so "MS3" gives "EditMS3StatusAspect".
    const std::string p = prefix;
    lamp(statusText::expiredLampName(p).c_str())->setLit(device->isSetPending());
    edit(("Edit" + p + "StatusAspect").c_str())->setText(text(device->getStatusAspectText()));
    edit(("Edit" + p + "StatusDimBright").c_str())->setText(text(device->getStatusDimBrightText()));
    edit(("Edit" + p + "StatusAmber").c_str())->setText(text(device->getStatusAmberLanternsText()));
    edit(("Edit" + p + "StatusRed").c_str())->setText(text(device->getStatusRedLanternsText()));
    // The EMI lamps and the text-part lamps are both looked up under the same prefix.
    light(*this, p, statusText::emiLampCaptions(),
          {device->isAspectNotAsSet(), device->isLanternNotAsSet(), device->isDimBrightInverted(),
           device->isLampFailure(), device->isFlasherSyncFailure(), device->isHeaterFailure()});
    showTextPartStatus(device, prefix);
    edit(("Edit" + p + "StatusCRC").c_str())->setText(text(device->getStatusCrcText()));
}

template <class Device> void TFormStatus::showIntegratedStatus(const Device *device, const char *prefix)
{
    const std::string p = prefix;
    lamp(statusText::expiredLampName(p).c_str())->setLit(device->isSetPending());
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    // The status aspect is looked up by its mnemonic text.
    auto combination = catalogue->findAspectLanCombination(device->getStatusAspect());
    // Without an indicator entry or a combination, only the expired lamp, the text-part lamps and
    // the CRC edit change.
    if (catalogue->findIntelligentIndicator(indicatorMnemonic(device)) && combination) {
        const bool red = combination->getRedLanterns();
        // Amber counts only when red is not lit.
        const bool amber = !red && combination->getAmberLanterns();
        edit(("Edit" + p + "StatusRed").c_str())->setText(QString::fromLatin1(onOff(red)));
        edit(("Edit" + p + "StatusAmber").c_str())->setText(QString::fromLatin1(onOff(amber)));
        // The count-down label's visibility, set by showIntelligentSet and countDownStep, keeps
        // the first lamp frozen while a count-down runs.
        const bool countingDown = label(("Label" + p + "CountDown").c_str())->isVisible();
        // The caption spelling differs by kind and must match the lamp names that lampName builds
        // from it.
        const char *flasher = p == "MS4Int" ? "FLASHER SYNC FAILURE" : "FLASHER SYNCH FAILURE";
        const std::vector<std::string> captions = statusText::intelligentLampCaptions(flasher);
        if (!countingDown)
            lamp(statusText::lampName(p, captions[0]).c_str())->setLit(device->isAspectNotAsSet());
        edit(("Edit" + p + "StatusAspect").c_str())->setText(text(device->getStatusAspectText()));
        edit(("Edit" + p + "StatusDimBright").c_str())
            ->setText(device->isStatusBright() ? QStringLiteral("BRIGHT") : QStringLiteral("DIM"));
        // The remaining captions pair with seven values. The first value is inverted, so that lamp
        // is lit when the sign is set correctly.
        light(*this, p, {captions.begin() + 1, captions.end()},
              {!device->isNotSetCorrectly(), device->isFaulty(), device->isFlasherSyncFailure(),
               device->isRedFailure(), device->isAmberFailure(), device->isHeaterFailure(),
               device->isReNotTimedOut()});
    }
    showTextPartStatus(device, prefix);
    edit(("Edit" + p + "StatusCRC").c_str())->setText(text(device->getStatusCrcText()));
}

void TFormStatus::showEmi94xxStatus(const DynamicEMI94xx *device)
{
    // The expired lamp follows the status expiry flag for this kind.
    lamp("iLedRoundEMI94xxExpired")->setLit(device->isStatusExpired());
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    auto combination = catalogue->findAspectLanCombination(device->getStatusAspect());
    // Without an indicator entry or a combination, only the expired lamp changes.
    if (!catalogue->findIntelligentIndicator(device->getMnemonic()) || !combination)
        return;
    const bool red = combination->getRedLanterns();
    const bool amber = !red && combination->getAmberLanterns();
    edit("EditEMI94xxStatusRed")->setText(QString::fromLatin1(onOff(red)));
    edit("EditEMI94xxStatusAmber")->setText(QString::fromLatin1(onOff(amber)));
    int delay = 0;
    std::string message;
    const auto lanterns = red     ? TEMI94xxMimic::lsEMI94xxRed
                          : amber ? TEMI94xxMimic::lsEMI94xxAmber
                                  : TEMI94xxMimic::lsEMI94xxOff;
    // The status picture is set by aspect code, and the count-down it returns in delay is not
    // used.
    if (!EMI94xxMimicStatus->SetAspect(device->getStatusAspectCode(), lanterns, delay, message))
        reportPictureFailure(message);
    const std::vector<std::string> captions = statusText::intelligentLampCaptions("FLASHER SYNCH FAILURE");
    // LabelCountDown is the EMI94xx set panel's count-down label, as named in setEditsOf.
    if (!label("LabelCountDown")->isVisible())
        lamp(statusText::lampName("EMI94xx", captions[0]).c_str())->setLit(device->isAspectNotAsSet());
    edit("EditEMI94xxStatusAspect")->setText(text(device->getStatusAspectText()));
    edit("EditEmi94xxDimBright")
        ->setText(device->isStatusBright() ? QStringLiteral("BRIGHT") : QStringLiteral("DIM"));
    // EMI94xx has no text part, so no text-part lamps or CRC edit are filled.
    light(*this, "EMI94xx", {captions.begin() + 1, captions.end()},
          {!device->isNotSetCorrectly(), device->isFaulty(), device->isFlasherSyncFailure(),
           device->isRedFailure(), device->isAmberFailure(), device->isHeaterFailure(),
           device->isReNotTimedOut()});
}

// The live refresh in TFormStatus.cpp runs the count-down of the three intelligent kinds.
template void TFormStatus::countDownStep(const DynamicMS3Int *, Panel, TMS3IntMimic *, bool);
// Each instantiation's argument types must match a call elsewhere; another intelligent kind needs
// its own line here.
template void TFormStatus::countDownStep(const DynamicMS4Int *, Panel, TMS4IntMimic *, bool);
template void TFormStatus::countDownStep(const DynamicEMI94xx *, Panel, TEMI94xxMimic *, bool);
