#pragma once
#include <cstdint>
#include <string>

// Token codes of the script language. The numbers are fixed: the parser dispatches on them and the
// statement table of every statement family is keyed by them.
namespace TokenCode {
constexpr int Illegal = 0;
constexpr int Assign = 1;
constexpr int BitAnd = 2;
constexpr int BitOr = 3;
constexpr int BitXor = 4;
constexpr int CloseBracket = 5;
constexpr int CloseSquare = 6;
constexpr int Comma = 7;
constexpr int Tilde = 8;
constexpr int Divide = 9;
constexpr int Equal = 10;
constexpr int Greater = 11;
constexpr int GreaterEqual = 12;
constexpr int Mnemonic = 13;
constexpr int FirstKeyword = 14;
constexpr int LastKeyword = 165;
constexpr int Label = 166;
constexpr int Less = 167;
constexpr int LessEqual = 168;
constexpr int LogicalAnd = 169;
constexpr int Not = 170;
constexpr int LogicalOr = 171;
constexpr int Minus = 172;
constexpr int Modulo = 173;
constexpr int Multiply = 174;
constexpr int NotEqual = 175;
constexpr int Number = 176;
constexpr int OpenBracket = 177;
constexpr int OpenSquare = 178;
constexpr int Plus = 179;
constexpr int Question = 180;
constexpr int ShiftLeft = 181;
constexpr int ShiftRight = 182;
constexpr int String = 183;
constexpr int Variable = 184;
constexpr int EndOfLine = 185;
constexpr int Count = 186;

// The keywords the engine core refers to by name.
constexpr int ABORT = 14;
constexpr int AUTORUN = 20;
constexpr int AUTOSTEP = 21;
constexpr int CALL = 25;
constexpr int CALLSCRIPT = 26;
constexpr int CLEAR = 29;
constexpr int CLS = 31;
constexpr int DISPLAY = 45;
constexpr int DUT = 46;
constexpr int ELAPSED = 47;
constexpr int EXECUTEPROGRAM = 56;
constexpr int EXIT = 57;
constexpr int FASTSEQ = 58;
constexpr int GETVERSION = 64;
constexpr int GOTO = 67;
constexpr int IF = 68;
constexpr int IP = 77;
constexpr int ISWIN9X = 86;
constexpr int ISWINNT = 87;
constexpr int LABEL = 88;
constexpr int LOGCLOSE = 91;
constexpr int LOGEVENT = 99;
constexpr int LOGOPEN = 106;
constexpr int LOGRENAME = 107;
constexpr int NOSTEP = 119;
constexpr int OFF = 122;
constexpr int ON = 123;
constexpr int REM = 133;
constexpr int RETURN = 137;
constexpr int TESTER = 154;
constexpr int THEN = 156;
constexpr int WAITMILLI = 162;
constexpr int WAITMINS = 163;
constexpr int WAITSECS = 164;
// Named data, statistics, device table, script log, reports and events.
constexpr int ADDEVENT = 16;
constexpr int ADDEVENTDETAIL = 17;
constexpr int ALL = 18;
constexpr int DEFINEARRAY = 36;
constexpr int DEFINESTAT = 37;
constexpr int DEFINESTATGROUP = 38;
constexpr int DEFINEFIELD = 39;
constexpr int DEFINECOUNTER = 40;
constexpr int EVENTDETAILSTATE = 49;
constexpr int EVENTERROR = 50;
constexpr int EVENTINFO = 51;
constexpr int EVENTINPROGRESS = 52;
constexpr int EVENTOK = 53;
constexpr int EVENTSTATE = 54;
constexpr int EVENTWARNING = 55;
constexpr int GETARRAY = 61;
constexpr int GETSTAT = 62;
constexpr int GETCOUNTER = 63;
constexpr int GETVMSCIETYPE = 65;
constexpr int GETVMSPROTOCOL = 66;
constexpr int INCSTAT = 69;
constexpr int INCCOUNTER = 70;
constexpr int ISEMI = 79;
constexpr int ISINTELLIGENTINDICATOR = 80;
constexpr int ISEMS = 81;
constexpr int ISMSTHREE = 82;
constexpr int ISMSFOUR = 83;
constexpr int ISSIGNTYPE = 84;
constexpr int ISVMS = 85;
constexpr int LOG = 90;
constexpr int LOGCOMMSSTATS = 92;
constexpr int LOGDEVDETAILS = 93;
constexpr int LOGDEVSTATS = 94;
constexpr int LOGDYNAMICSTATS = 95;
constexpr int LOGINTELLIGENTINDICATORSTATS = 96;
constexpr int LOGEMISTATS = 97;
constexpr int LOGEMSSTATS = 98;
constexpr int LOGFIELD = 100;
constexpr int LOGFILE = 101;
constexpr int LOGHEADER = 102;
constexpr int LOGMSTHREESTATS = 103;
constexpr int LOGMSFOURSTATS = 104;
constexpr int LOGMSGSTATS = 105;
constexpr int LOGVMSSTATS = 108;
constexpr int PRINTLOG = 129;
constexpr int SETARRAY = 140;
constexpr int SETDEVICE = 142;
constexpr int SETFIELD = 143;
constexpr int SETCOUNTER = 144;
constexpr int SETVMSCIEMODE = 145;
constexpr int SHOWLOG = 146;
constexpr int UPDATEEVENT = 160;
constexpr int UPDATEEVENTDETAIL = 161;
// Messages, sign commands, broadcasts, link settings, IP connections and operator dialogs.
constexpr int ANSWER = 19;
constexpr int BRIGHT = 22;
constexpr int BAUDRATE = 23;
constexpr int BYTESEQ = 24;
constexpr int CHADD = 27;
constexpr int CHANGEADDRESS = 28;
constexpr int CLEARUSR = 30;
constexpr int COMMSERROR = 32;
constexpr int CONFIRM = 33;
constexpr int CONNECT = 34;
constexpr int DATABITS = 35;
constexpr int DIM = 43;
constexpr int DISCONNECT = 44;
constexpr int EVEN = 48;
constexpr int FLASHERBROADCAST = 60;
constexpr int INPUTDEC = 71;
constexpr int INPUTFIELD = 72;
constexpr int INPUTHEX = 73;
constexpr int INPUTOCT = 74;
constexpr int INTERCHARTIMEOUT = 75;
constexpr int INTERPACKETTIMEOUT = 76;
constexpr int ISCONNECTED = 78;
constexpr int LANTERNS = 89;
constexpr int LUMINANCEBROADCAST = 110;
constexpr int MARK = 111;
constexpr int MDFIVE = 112;
constexpr int MESSAGE = 113;
constexpr int MSGCRC = 114;
constexpr int NONE = 117;
constexpr int NOREPLY = 118;
constexpr int NOTICE = 120;
constexpr int ODD = 121;
constexpr int ONEFIVESTOPBITS = 124;
constexpr int ONESTOPBIT = 125;
constexpr int PKTCRC = 127;
constexpr int PARITY = 128;
constexpr int PROGRESS = 130;
constexpr int PROMPT = 131;
constexpr int QUESTION = 132;
constexpr int REPLYTIMEOUT = 134;
constexpr int RETRY = 136;
constexpr int RX = 138;
constexpr int SETASPECT = 141;
constexpr int SPACE = 147;
constexpr int STOPBITS = 150;
constexpr int TCP = 151;
constexpr int TESTASPECT = 153;
constexpr int TWOSTOPBITS = 157;
constexpr int TX = 158;
constexpr int UDP = 159;
constexpr int WAITUSR = 165;
constexpr int ACK = 15;
constexpr int DEVREP = 41;
constexpr int DEVREQ = 42;
constexpr int FLASHER = 59;
constexpr int LUMINANCE = 109;
constexpr int MMC = 115;
constexpr int MMI = 116;
constexpr int PACKET = 126;
constexpr int REQTESTRES = 135;
constexpr int SET = 139;
constexpr int STATREP = 148;
constexpr int STATREQ = 149;
constexpr int TEST = 152;
constexpr int TESTRES = 155;
} // namespace TokenCode

// One token of a script line: its code and the characters that formed it, exactly as written.
class Token {
public:
    Token() = default;
    Token(int kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}
    virtual ~Token() = default;
    Token(const Token &) = default;
    Token &operator=(const Token &) = default;
    // Moved, not copied, where the parser takes the scanner's next token.
    Token(Token &&) = default;
    Token &operator=(Token &&) = default;

    int getType() const { return m_kind; }
    bool is(int kind) const { return m_kind == kind; }
    // The end-of-line token reads "end of line" (for the parser's messages).
    std::string getText() const;
    // The text as an error message quotes it: as far as a window shows it (scriptview::shownText),
    // so that a token of an over-long line is neither copied whole nor shown differently.
    std::string getShownText() const;
    // The display name of a code; "illegal token" for a code outside the table.
    static std::string getTypeName(int kind);
    // A number token's value in 32-bit two's complement (larger numbers keep their low 32 bits).
    int32_t getValue() const;
    // 0 for @A .. 25 for @Z.
    int getVariableIndex() const;

private:
    int m_kind = TokenCode::Illegal;
    std::string m_text;
};
