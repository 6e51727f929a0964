/*
 * Holds each script error text as a named constant, syntax errors first and run-time errors after,
 * with formatScriptError declared last to fill those that are printf formats. One code can belong
 * to several constants (205, 117 and 218 each have more than one), and one wording can sit under
 * two codes. The constant, not the code or the wording, therefore picks the error.
 */
#pragma once

// The texts of every script error, exactly as the tester has always shown them (typos included).
// Codes 201 to 221 are syntax errors, 101 to 142 run-time errors; a text with %s or %0.3o is a printf
// format filled with a script text or a device address in at least three octal digits.
namespace ScriptError {
// A text with no conversion in it needs no arguments.
inline constexpr const char *SubScriptFailedToLoad = "(201) sub-script not found or failed to load";
inline constexpr const char *TooManyScripts = "(202) maximum number of scripts exceeded";
inline constexpr const char *DuplicateLabel = "(203) duplicate label";
inline constexpr const char *IllegalToken = "(204) illegal token";
// Two %s: the expected text first, then the one found.
inline constexpr const char *ExpectedFound = "(205) expected '%s' found '%s'";
// These (205) variants name the accepted words themselves and take only the found text.
inline constexpr const char *ExpectedDIMBRIGHTOrMDFIVEFound =
    "(205) expected 'DIM', 'BRIGHT', or 'MDFIVE' found '%s'";
inline constexpr const char *ExpectedLANTERNSOrMDFIVEFound =
    "(205) expected 'LANTERNS' or 'MDFIVE' found '%s'";
// This text and the next differ only in the comma before "or"; each is kept as its own constant so
// either can be shown exactly as it stands.
inline constexpr const char *ExpectedTCPUDPOrMDFIVEFound =
    "(205) expected 'TCP', 'UDP' or 'MDFIVE' found '%s'";
inline constexpr const char *ExpectedTCPUDPCommaOrMDFIVEFound =
    "(205) expected 'TCP', 'UDP', or 'MDFIVE' found '%s'";
inline constexpr const char *UnexpectedToken = "(206) unexpected token";
inline constexpr const char *UnknownEventState = "(207) unknown event state";
inline constexpr const char *ExpectedONOrOFFFound = "(208) expected 'ON' or 'OFF' found '%s'";
inline constexpr const char *ByteSequenceLengthTooLong63 = "(209) byte sequence length too long (63 maximum)";
inline constexpr const char *ExpectedDIMOrBRIGHTFound = "(210) expected 'DIM' or 'BRIGHT' found '%s'";
inline constexpr const char *LabelNotFound = "(211) label not found";
inline constexpr const char *UnknownParityBits = "(212) unknown parity bits";
inline constexpr const char *UnknownStopBits = "(213) unknown stop bits";
inline constexpr const char *UnexpectedEndOfLine = "(214) unexpected end of line";
inline constexpr const char *StatementTooLong = "(215) statement too long (maximum 255 characters)";
inline constexpr const char *ScriptEmptyOrFailedToOpen = "(216) script empty or failed to open";
inline constexpr const char *CommandNotValidForCurrentMode = "(217) command not valid for current mode";
// Three (218) texts: a plain one, one naming the keyword through %s, and one fixed to TESTER IP.
inline constexpr const char *KeywordNotAllowedInSerialScript =
    "(218) keyword not allowed in serial script mode";
inline constexpr const char *KeywordNamedNotAllowedInSerialScript =
    "(218) Keyword '%s' not allowed in serial script mode";
inline constexpr const char *TesterIpNotAllowedInSerialMode =
    "(218) keyword TESTER IP not allowed in serial Script mode";
inline constexpr const char *KeywordNotAllowedInIpScript = "(219) keyword not allowed in ip script mode";
inline constexpr const char *TesterIpMissingForIpMode = "(220) keyword TESTER IP missing for IP Script mode";
inline constexpr const char *MessageBytesLengthTooLong1023 =
    "(221) message bytes length too long (1023 maximum)";
inline constexpr const char *BadVariable = "(101) bad variable";
inline constexpr const char *ProgressOutOf0100Range = "(102) progress out of 0 - 100 range";
inline constexpr const char *CannotWaitMoreThan24Hours = "(103) cannot wait more than 24 hours";
// Same wording as LabelNotFound, but its code 104 falls in the run-time range rather than the
// syntax range.
inline constexpr const char *RuntimeLabelNotFound = "(104) label not found";
inline constexpr const char *ScriptNotFound = "(105) script not found";
inline constexpr const char *CannotReturnWithoutCallStatement = "(106) cannot return without call statement";
inline constexpr const char *AspectUnknown = "(107) aspect '%s' unknown";
inline constexpr const char *SignDoesNotSupportLanterns = "(108) sign '%s' does not support '%s' lanterns";
inline constexpr const char *SignDoesNotSupportAspect = "(109) sign '%s' does not support aspect '%s'";
// %0.3o prints the address in octal with at least three digits: 8 gives 010 and 255 gives 377. The
// '0' flag has no effect beside a precision.
inline constexpr const char *AddressNotConfigured = "(110) address '%0.3o' not configured";
inline constexpr const char *SignTypeUnknown = "(111) sign type '%s' unknown";
inline constexpr const char *MinimumValueCannotExceedMaximum = "(112) minimum value cannot exceed maximum";
inline constexpr const char *DefaultValueOutOfRange = "(113) default value out of range";
inline constexpr const char *LuminanceLevelOutOf0255 = "(114) luminance level out of (0-255) range";
inline constexpr const char *StatisticNotFound = "(115) statistic not found";
inline constexpr const char *AddressOutOfRange = "(116) address out of range";
inline constexpr const char *ArrayAlreadyExists = "(117) array already exists";
// Shares code 117 with ArrayAlreadyExists and its wording with GetArrayNotFound, which carries
// 124.
inline constexpr const char *SetArrayNotFound = "(117) array not found";
inline constexpr const char *VariableAlreadyExists = "(118) variable already exists";
inline constexpr const char *StatisticAlreadyExists = "(119) statistic already exists";
inline constexpr const char *FieldAlreadyExists = "(120) field already exists";
inline constexpr const char *VariableNotFound = "(121) variable not found";
inline constexpr const char *ArrayIndexOutOfRange = "(122) array index out of range";
inline constexpr const char *FieldNotFound = "(123) field not found";
inline constexpr const char *GetArrayNotFound = "(124) array not found";
inline constexpr const char *DivisionByZero = "(125) division by zero";
inline constexpr const char *InvalidBaudRate = "(126) invalid baud rate";
inline constexpr const char *InvalidDataBits = "(128) invalid data bits";
inline constexpr const char *CieModeOutOfRange = "(129) cie mode out of range";
inline constexpr const char *MaximumArraySizeExceeded = "(131) maximum array size exceeded";
inline constexpr const char *EventNotFound = "(132) event not found";
inline constexpr const char *SubEventNotFound = "(133) sub event not found";
inline constexpr const char *InvalidIpAddress = "(134) invalid ip address '%s'";
inline constexpr const char *NoIpConnectionAt = "(136) no ip connection at '%s'";
inline constexpr const char *AddressNotMatrixIndicator =
    "(137) address '%0.3o' not configured as a Matrix Indicator";
inline constexpr const char *IpAddressNotMatrixIndicator =
    "(138) ip address '%s' not configured as a Matrix Indicator";
inline constexpr const char *IpAddressNotVmsCie = "(139) ip address '%s' not configured as a VMS CIE type";
inline constexpr const char *IpAddressNotConfigured = "(140) ip address '%s' not configured";
// Takes the address the same way as AddressNotConfigured: an int printed as at least three octal
// digits.
inline constexpr const char *AddressNotMessageSign =
    "(141) address '%0.3o' not configured as a Messsage Sign";
inline constexpr const char *IpAddressNotMessageSign =
    "(142) ip address '%s' not configured as a Messsage Sign";
// A script log name that would leave the LOG folder (a separator or "..").
inline constexpr const char *InvalidLogFileName = "(143) invalid log file name '%s'";
// "(130) address " + the address in three octal digits + " not configured as a VMS CIE type".
inline constexpr const char *VmsCieNotConfiguredPrefix = "(130) address ";
// Starts with a blank and the prefix ends with one, so prefix + "012" + suffix reads "(130)
// address 012 not configured as a VMS CIE type". Neither part is a format, so no % in them is
// processed.
inline constexpr const char *VmsCieNotConfiguredSuffix = " not configured as a VMS CIE type";
} // namespace ScriptError

#include <string>

// Fills a text of the list above; every argument is an int or a C string. (No compile-time format
// check: the texts keep their "%0.3o", whose '0' flag the compiler would call redundant.)
std::string formatScriptError(const char *format, ...);
