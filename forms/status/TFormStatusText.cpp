/*
 * Builds the lists of status fields and lamps that the status window shows for each kind of
 * device, each entry pairing a widget name with a caption and, for some, a label name. Names built
 * from a device prefix are interned in one static set, so the const char pointers stored in each
 * Field stay valid for the rest of the run, as the literal names do. Lamp lists are made from
 * caption lists, with each lamp named prefix, space, caption, and an expired lamp can be put in
 * front. twoPartLamps joins the EMI or intelligent lamp list with the text-part lamps.
 */
#include "forms/status/TFormStatusText.h"

#include <set>

namespace statusText {

namespace {

// Names made from a prefix live as long as the program, like the literals beside them.
const char *keep(const std::string &text)
{
    // std::set never moves its nodes when more are inserted, so a returned c_str stays valid;
    // inserting text that is already present returns the existing element, so the same text always
    // yields the same pointer.
    static std::set<std::string> names;
    return names.insert(text).first->c_str();
}

Field named(const std::string &name, const char *caption)
{
    // Only the name is interned; every caller passes a literal caption.
    return {keep(name), caption};
}

std::vector<Field> lampsOf(const std::string &prefix, const std::vector<std::string> &captions)
{
    std::vector<Field> lamps;
    for (const std::string &caption : captions)
        lamps.push_back({keep(lampName(prefix, caption)), keep(caption)});
    return lamps;
}

std::vector<Field> withExpired(const char *expiredName, const char *caption, std::vector<Field> lamps)
{
    // With a null expiredName the list is returned as it was; otherwise the expired lamp becomes
    // the first entry.
    if (expiredName)
        lamps.insert(lamps.begin(), Field{expiredName, caption});
    return lamps;
}

constexpr const char *expiredCaption = "STATUS DATA EXPIRED";

} // namespace

std::string lampName(const std::string &prefix, const std::string &caption)
{
    // For example, prefix "MS3" and caption "HEATER FAILURE" give "MS3 HEATER FAILURE", which is
    // the widget name lampsOf stores.
    return prefix + " " + caption;
}

bool isGreenWhenOff(const std::string &caption)
{
    // True only for these three exact captions: "SET CORRECTLY" comes from the intelligent lamp
    // captions, the other two from vmsLamps.
    return caption == "SET CORRECTLY" || caption == "DIMMER MONITOR" || caption == "MAINTENANCE MODE";
}

std::vector<Field> broadcastFields(const std::string &prefix)
{
    // For example, prefix "MS3" gives "EditMS3LumLevel" for the first field.
    return {named("Edit" + prefix + "LumLevel", "LUMINANCE LEVEL"),
            named("Edit" + prefix + "LumDimBright", "LUM DIM/BRIGHT"),
            named("Edit" + prefix + "SyncDimBright", "SYNC DIM/BRIGHT"),
            named("Edit" + prefix + "SoftwareMod", "SOFTWARE MOD"),
            named("Edit" + prefix + "StoresTypeCode", "STORES TYPE CODE")};
}

std::vector<Field> emiSetFields()
{
    return {{"EditSetAspect", "ASPECT"},
            {"EditSetDimBright", "DIM/BRIGHT"},
            {"EditSetAmbers", "AMBER LANTERNS"},
            {"EditSetReds", "RED LANTERNS"}};
}

std::vector<Field> emiStatusFields()
{
    return {{"EditStatusAspect", "ASPECT"},
            {"EditStatusDimBright", "DIM/BRIGHT"},
            {"EditStatusAmber", "AMBER LANTERNS"},
            {"EditStatusRed", "RED LANTERNS"}};
}

std::vector<Field> vmsSetFields()
{
    return {{"EditVMSFaceCode", "FACE CODE"},
            {"EditVMSMsgLanterns", "MSG LANTERNS"},
            {"EditVMSDimBright", "DIM/BRIGHT"},
            {"EditVMSMMCRC", "MUTI MESSAGE CRC", "LabelVMSMMCRC"}};
}

std::vector<Field> vmsLamps()
{
    // The expired lamp uses the shared caption and has no label, unlike the other eight.
    return {{"iLedRoundVMSExpired", expiredCaption},
            {"iLedRoundVMSFlahserSyncFailure", "SYNC FAILURE", "LabelVMSFlahserSyncFailure"},
            {"iLedRoundVMSLanternFailure", "FLASHER FAULT", "LabelVMSLanternFailure"},
            {"iLedRoundVMSMessageFailure", "FACE FAILURE", "LabelVMSMessageFailure"},
            {"iLedRoundVMSLightingFailure", "LIGHTING FAILURE", "LabelVMSLightingFailure"},
            {"iLedRoundVMSDataFailure", "DATA FAILURE", "LabelVMSDateFailure"},
            {"iLedRoundVMSHeaterFailure", "HEATER FAILURE", "LabelVMSHeaterFailure"},
            {"iLedRoundVMSDimmerFault", "DIMMER MONITOR", "LabelVMSDimmerFault"},
            {"iLedRoundVMSMaitenanceMode", "MAINTENANCE MODE", "LabelVMSMaitenanceMode"}};
}

std::vector<std::string> emiLampCaptions()
{
    return {"ASPECT NOT AS SET", "LANTERNS NOT AS SET",  "DIM/BRIGHT INVERTED",
            "LAMP FAILURE",      "FLASHER SYNC FAILURE", "HEATER FAILURE"};
}

std::vector<Field> emiLamps(const std::string &prefix, const char *expiredName)
{
    // That is six prefixed lamps, or seven when an expired name is given.
    return withExpired(expiredName, expiredCaption, lampsOf(prefix, emiLampCaptions()));
}

std::vector<std::string> textPartLampCaptions()
{
    return {"CRC FAILURE", "POWER FAILURE", "MESSAGE FAILURE", "LANTERN FAILURE", "PIXEL FAILURE"};
}

std::vector<Field> textPartLamps(const std::string &prefix, const char *expiredName)
{
    return withExpired(expiredName, expiredCaption, lampsOf(prefix, textPartLampCaptions()));
}

std::vector<std::string> intelligentLampCaptions(const char *flasherCaption)
{
    // Only the fourth caption varies, so the caller can choose its flasher wording.
    return {"ASPECT NOT AS SET", "SET CORRECTLY", "ASPECT FAULTY",  flasherCaption,
            "RED FAILURE",       "AMBER FAILURE", "HEATER FAILURE", "RE/END NOT TIMEDOUT TO OFF"};
}

std::vector<Field> intelligentLamps(const std::string &prefix, const char *expiredName,
                                    const char *expiredText, const char *flasherCaption)
{
    return withExpired(expiredName, expiredText, lampsOf(prefix, intelligentLampCaptions(flasherCaption)));
}

std::vector<Field> twoPartSetFields(const std::string &prefix, bool intelligent)
{
    // An intelligent device gets no DimBright field, so the list holds six fields instead of
    // seven.
    std::vector<Field> fields = {named("Edit" + prefix + "SetAspect", "ASPECT")};
    if (!intelligent)
        fields.push_back(named("Edit" + prefix + "SetDimBright", "DIM/BRIGHT"));
    fields.push_back(named("Edit" + prefix + "SetAmber", "AMB LANTERNS"));
    fields.push_back(named("Edit" + prefix + "SetRed", "RED LANTERNS"));
    fields.push_back(named("Edit" + prefix + "MsgLanterns", "MSG LANTERNS"));
    // Both the field name and the label name are built from the prefix, so both are interned.
    fields.push_back({keep("Edit" + prefix + "MMCRC"), "MULTI MSG CRC", keep("Label" + prefix + "MMCRC")});
    fields.push_back(named("Edit" + prefix + "CalcCRC", "CALCULATED CRC"));
    return fields;
}

std::vector<Field> twoPartStatusFields(const std::string &prefix, bool amberSpelledOut)
{
    return {named("Edit" + prefix + "StatusAspect", "ASPECT"),
            named("Edit" + prefix + "StatusDimBright", "DIM/BRIGHT"),
            named("Edit" + prefix + "StatusAmber", amberSpelledOut ? "AMBER LANTERNS" : "AMB LANTERNS"),
            named("Edit" + prefix + "StatusRed", "RED LANTERNS"),
            named("Edit" + prefix + "StatusCRC", "CRC")};
}

std::string expiredLampName(const std::string &prefix)
{
    // For example, prefix "MS4" gives "iLedRoundMS4Expired".
    return "iLedRound" + prefix + "Expired";
}

std::vector<Field> twoPartLamps(const std::string &prefix, bool intelligent, bool ms4Int)
{
    const char *expired = keep(expiredLampName(prefix));
    // ms4Int only picks the expired and flasher captions of the intelligent list; a
    // non-intelligent device ignores it.
    std::vector<Field> lamps =
        intelligent ? intelligentLamps(prefix, expired, ms4Int ? expiredCaption : "STATUS/TEST DATA EXPIRED",
                                       ms4Int ? "FLASHER SYNC FAILURE" : "FLASHER SYNCH FAILURE")
                    : emiLamps(prefix, expired);
    // Text-part lamps always come last. An intelligent device gets 1 + 8 + 5 = 14 lamps, a
    // non-intelligent one 1 + 6 + 5 = 12.
    for (const Field &lamp : lampsOf(prefix, textPartLampCaptions()))
        lamps.push_back(lamp);
    return lamps;
}

} // namespace statusText
