#pragma once
#include "devices/AspectFaceChoice.h"
#include <array>
#include <cstdint>
#include <string>

// The MS4 form of the text-sign message (plain C++, no Qt), on top of the common rules of
// TextSignMessage: pictograms by name or symbol code, the twelve test pictures, the line count and
// the display state that the MS4 set dialogs give the main window.
//
// Line 1 of an MS4 message may name a pictogram ("P ", "SP " or "LP " and the name), give one by its
// symbol code ("#FF#" and two hex digits), or hold one test-picture code alone ("#90" to "#9B").
namespace TextSignMessageMS4 {

inline constexpr int editLineCount = 4;

// ---- Text types and pictograms --------------------------------------------------------------------

enum TextType {
    ttNoPictogram,
    ttPictogramText,
    ttLargePictogramText,
    ttSmallPictogramText,
    ttPictogramSymbolCode,
    ttSignalUnderTest
};
inline constexpr std::array<const char *, 6> textTypeItems = {"No Pictogram",
                                                              "Set Pictogram (Text)",
                                                              "Set Large Pictogram (Text)",
                                                              "Set Small Pictogram (Text)",
                                                              "Set Pictogram (Symbol Code)",
                                                              "SIGNAL UNDER TEST"};
// The pictogram names the dialogs offer, in list order.
inline constexpr std::array<const char *, 10> pictogramNames = {
    "Accident",  "Accident-Use", "Queue",     "Incident", "Oncoming",
    "Roadworks", "Workforce in", "Skid risk", "Snow",     "Strong winds"};

// The line-1 token of a pictogram chosen by name: "P ", "LP " or "SP " and the name; empty for the
// other text types.
std::string pictogramToken(int textType, const std::string &name);
// Line 1 of a pictogram chosen by symbol code: "#FF#" and the code as two upper-case hex digits.
std::string symbolCodeLine(int code);
// The two hex digits of a code ("00" for none).
std::string hexCode(int code);
// The name with its first character upper-case and the rest lower-case (letters a..z only).
std::string normalisedName(const std::string &name);
// The pictogram name that line 1 gives after "P ", "SP " or "LP ", or false without such a prefix.
bool pictogramNameOf(const std::string &line1, std::string &name);
// The list index of a normalised name, or -1 when the list does not hold it.
int pictogramIndex(const std::string &name);
// Line 1 of a message that gives its pictogram by symbol code.
bool isSymbolCodeLine(const std::string &line1);
// The four edit lines of "SIGNAL UNDER TEST".
std::array<std::string, editLineCount> signalUnderTestLines();

// ---- Test pictures --------------------------------------------------------------------------------

inline constexpr int firstTestPicture = 144; // 0x90, test picture 1
inline constexpr int lastTestPicture = 155;  // 0x9B, test picture 12
inline constexpr int testPictureBase = 143;

bool isTestPictureCode(int code);
// One spinner step (+1 or -1), wrapping from 9B to 90 and from 90 to 9B.
int stepTestPicture(int code, int step);
// The number the sign is asked for, 1 to 12; 0 for a code outside 90..9B.
int testPictureNumber(int code);
// The message text of a test picture: line 1 holding the picture's code alone ("#90" CR LF), the
// form the preview and the status window read as that test picture. Empty outside 90..9B.
std::string testPictureText(int code);

// ---- Composition and state -------------------------------------------------------------------------

// The number (1..4) of the last line that is not blank after trimming; 0 when all are blank.
int lineCount(const std::array<std::string, editLineCount> &lines);
// Each line that is not blank after trimming, as typed, followed by CR LF; lines 3 and 4 only when
// the line count reaches them.
std::string composeLines(const std::array<std::string, editLineCount> &lines);
// The text the dialogs hand over: the test picture's text while Test Bitmap is ticked, else the
// composed lines.
std::string composeText(const std::array<std::string, editLineCount> &lines, bool testBitmap,
                        int testPictureCode);

// Which parts a set caption chooses.
struct Parts {
    bool text = false;
    bool emi = false;
};
inline constexpr const char *captionBoth = "Set MS4 Sign - EMI & TEXT";
inline constexpr const char *captionText = "Set MS4 Sign - TEXT only";
inline constexpr const char *captionEmi = "Set MS4 Sign - EMI only";
inline constexpr const char *captionSet = "Set MS4 Sign";
inline constexpr const char *captionTest = "Test MS4 Aspect Selection";
// The EMI part of "EMI & TEXT" is offered only while no test picture is chosen.
Parts partsOfCaption(const std::string &caption, bool testBitmap);

// The display state: 2 (text only) when the aspect is "OFF"; else 3 (EMI only) without text; else 1,
// then 3 when the text part is not offered and 2 when the EMI part is not.
int displayState(bool aspectOff, int lineCount, bool textOffered, bool emiOffered);

// The EMI lanterns after the lanterns key: none -> amber -> red (when the type has red) -> none.
struct Lanterns {
    bool amber = false;
    bool red = false;
};
Lanterns nextLanterns(Lanterns now, bool redAvailable);

// The drive code list's row text: two upper-case hex digits and "H".
std::string driveCodeText(int driveCode);
// The value of a drive code text: its hex digits only ("1FH" gives 31, "" gives 0).
int driveCodeValue(const std::string &text);

// The refusal of OK while the indicator part is offered without a valid aspect; the MS3 dialogs
// refuse with the same words.
inline constexpr const char *noAspectMessage = aspectFaceChoice::noAspectMessage;

// Whether a SAC text is a valid code (decimal digits, 0..255), and its value.
bool parseSac(const std::string &text, int &sac);

} // namespace TextSignMessageMS4
