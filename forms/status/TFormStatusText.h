#pragma once
// The names and captions of the status window's edits and lamps, one table per group, so the
// panels are built from lists rather than by hand (plain C++, no Qt).
#include <string>
#include <vector>

namespace statusText {

struct Field {
    const char *name;    // the control's original name
    const char *caption; // its label
    const char *labelName = nullptr;
};

// Lamps without an original name of their own are named "<panel prefix> <caption>".
std::string lampName(const std::string &prefix, const std::string &caption);

constexpr const char *countDownText = "Count Down In Progress...";
constexpr const char *lanternInfo[2] = {"Presence of Msg lanterns is a configurable option.",
                                        "It may not reflect the actual status of lanterns."};
constexpr int messageColumns = 6;
constexpr int messageRowHeight = 20;
constexpr int ipMessageRowHeight = 70;
constexpr int ipColumns = 3;
constexpr int broadcastColumns = 3;
constexpr const char *messageTitles[messageColumns] = {" MESSAGE",   " DB1 (BIN)", " DB1 (HEX)",
                                                       " DB2 (BIN)", " DB2 (HEX)", " TIMESTAMP"};
constexpr const char *ipTitles[ipColumns] = {" IP MESSAGE", " DATA BYTES (HEX)", " TIMESTAMP"};
constexpr const char *broadcastTitles[broadcastColumns] = {" LUMINANCE LEVEL", " LUMINANCE DIM/BRIGHT",
                                                           " SYNC DIM/BRIGHT"};

// The "SET CORRECTLY", "DIMMER MONITOR" and "MAINTENANCE MODE" lamps are green, the rest red.
bool isGreenWhenOff(const std::string &caption);

// The five broadcast and device modification edits of a panel ("EMI", "MS3Int", ...), in the
// order level, luminance dim/bright, sync dim/bright, software modification, stores type code.
std::vector<Field> broadcastFields(const std::string &prefix);
std::vector<Field> emiSetFields();
std::vector<Field> emiStatusFields();
std::vector<Field> vmsSetFields();
std::vector<Field> vmsLamps();
// The expired lamp and the six lamps of a matrix indicator's status.
std::vector<Field> emiLamps(const std::string &prefix, const char *expiredName);
std::vector<std::string> emiLampCaptions();
// The expired lamp (when named) and the five lamps of a text sign's status.
std::vector<Field> textPartLamps(const std::string &prefix, const char *expiredName);
std::vector<std::string> textPartLampCaptions();
// The expired lamp and the eight lamps of an intelligent indicator's status.
std::vector<Field> intelligentLamps(const std::string &prefix, const char *expiredName,
                                    const char *expiredCaption, const char *flasherCaption);
std::vector<std::string> intelligentLampCaptions(const char *flasherCaption);
std::vector<Field> twoPartSetFields(const std::string &prefix, bool intelligent);
std::vector<Field> twoPartStatusFields(const std::string &prefix, bool amberSpelledOut);
std::vector<Field> twoPartLamps(const std::string &prefix, bool intelligent, bool ms4Int);
// The name of the expired lamp of a panel prefix ("iLedRoundMS3Expired").
std::string expiredLampName(const std::string &prefix);

} // namespace statusText
