/*
 * Pins the numbered error texts that scripts report and how formatScriptError fills their
 * printf-style fields. The first test compares each ScriptError constant with its literal text.
 * The second formats a few with arguments, including an octal address, and joins the two pieces
 * that surround a VMS CIE address.
 */
#include "script/ScriptError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every numbered text exactly as the tester shows it, typos included.
TEST(ScriptError, EveryCodeHasItsExactText)
{
    // Several constants share one number but differ in text: 205 five times, 218 three times and
    // 117 twice. Two of the 205 texts differ only by a comma. The same words also appear under two
    // numbers, as with label not found at 211 and 104, or array not found at 117 and 124. Codes
    // 108 and 109 carry two %s fields, filled in order.
    const std::pair<const char *, const char *> texts[] = {
        {ScriptError::SubScriptFailedToLoad, "(201) sub-script not found or failed to load"},
        {ScriptError::TooManyScripts, "(202) maximum number of scripts exceeded"},
        {ScriptError::DuplicateLabel, "(203) duplicate label"},
        {ScriptError::IllegalToken, "(204) illegal token"},
        {ScriptError::ExpectedFound, "(205) expected '%s' found '%s'"},
        {ScriptError::ExpectedDIMBRIGHTOrMDFIVEFound,
         "(205) expected 'DIM', 'BRIGHT', or 'MDFIVE' found '%s'"},
        {ScriptError::ExpectedLANTERNSOrMDFIVEFound, "(205) expected 'LANTERNS' or 'MDFIVE' found '%s'"},
        {ScriptError::ExpectedTCPUDPOrMDFIVEFound, "(205) expected 'TCP', 'UDP' or 'MDFIVE' found '%s'"},
        {ScriptError::ExpectedTCPUDPCommaOrMDFIVEFound,
         "(205) expected 'TCP', 'UDP', or 'MDFIVE' found '%s'"},
        {ScriptError::UnexpectedToken, "(206) unexpected token"},
        {ScriptError::UnknownEventState, "(207) unknown event state"},
        {ScriptError::ExpectedONOrOFFFound, "(208) expected 'ON' or 'OFF' found '%s'"},
        {ScriptError::ByteSequenceLengthTooLong63, "(209) byte sequence length too long (63 maximum)"},
        {ScriptError::ExpectedDIMOrBRIGHTFound, "(210) expected 'DIM' or 'BRIGHT' found '%s'"},
        {ScriptError::LabelNotFound, "(211) label not found"},
        {ScriptError::UnknownParityBits, "(212) unknown parity bits"},
        {ScriptError::UnknownStopBits, "(213) unknown stop bits"},
        {ScriptError::UnexpectedEndOfLine, "(214) unexpected end of line"},
        {ScriptError::StatementTooLong, "(215) statement too long (maximum 255 characters)"},
        {ScriptError::ScriptEmptyOrFailedToOpen, "(216) script empty or failed to open"},
        {ScriptError::CommandNotValidForCurrentMode, "(217) command not valid for current mode"},
        {ScriptError::KeywordNotAllowedInSerialScript, "(218) keyword not allowed in serial script mode"},
        {ScriptError::KeywordNamedNotAllowedInSerialScript,
         "(218) Keyword '%s' not allowed in serial script mode"},
        {ScriptError::TesterIpNotAllowedInSerialMode,
         "(218) keyword TESTER IP not allowed in serial Script mode"},
        {ScriptError::KeywordNotAllowedInIpScript, "(219) keyword not allowed in ip script mode"},
        {ScriptError::TesterIpMissingForIpMode, "(220) keyword TESTER IP missing for IP Script mode"},
        {ScriptError::MessageBytesLengthTooLong1023, "(221) message bytes length too long (1023 maximum)"},
        {ScriptError::BadVariable, "(101) bad variable"},
        {ScriptError::ProgressOutOf0100Range, "(102) progress out of 0 - 100 range"},
        {ScriptError::CannotWaitMoreThan24Hours, "(103) cannot wait more than 24 hours"},
        {ScriptError::RuntimeLabelNotFound, "(104) label not found"},
        {ScriptError::ScriptNotFound, "(105) script not found"},
        {ScriptError::CannotReturnWithoutCallStatement, "(106) cannot return without call statement"},
        {ScriptError::AspectUnknown, "(107) aspect '%s' unknown"},
        {ScriptError::SignDoesNotSupportLanterns, "(108) sign '%s' does not support '%s' lanterns"},
        {ScriptError::SignDoesNotSupportAspect, "(109) sign '%s' does not support aspect '%s'"},
        {ScriptError::AddressNotConfigured, "(110) address '%0.3o' not configured"},
        {ScriptError::SignTypeUnknown, "(111) sign type '%s' unknown"},
        {ScriptError::MinimumValueCannotExceedMaximum, "(112) minimum value cannot exceed maximum"},
        {ScriptError::DefaultValueOutOfRange, "(113) default value out of range"},
        {ScriptError::LuminanceLevelOutOf0255, "(114) luminance level out of (0-255) range"},
        {ScriptError::StatisticNotFound, "(115) statistic not found"},
        {ScriptError::AddressOutOfRange, "(116) address out of range"},
        {ScriptError::ArrayAlreadyExists, "(117) array already exists"},
        {ScriptError::SetArrayNotFound, "(117) array not found"},
        {ScriptError::VariableAlreadyExists, "(118) variable already exists"},
        {ScriptError::StatisticAlreadyExists, "(119) statistic already exists"},
        {ScriptError::FieldAlreadyExists, "(120) field already exists"},
        {ScriptError::VariableNotFound, "(121) variable not found"},
        {ScriptError::ArrayIndexOutOfRange, "(122) array index out of range"},
        {ScriptError::FieldNotFound, "(123) field not found"},
        {ScriptError::GetArrayNotFound, "(124) array not found"},
        {ScriptError::DivisionByZero, "(125) division by zero"},
        {ScriptError::InvalidBaudRate, "(126) invalid baud rate"},
        {ScriptError::InvalidDataBits, "(128) invalid data bits"},
        {ScriptError::CieModeOutOfRange, "(129) cie mode out of range"},
        {ScriptError::MaximumArraySizeExceeded, "(131) maximum array size exceeded"},
        {ScriptError::EventNotFound, "(132) event not found"},
        {ScriptError::SubEventNotFound, "(133) sub event not found"},
        {ScriptError::InvalidIpAddress, "(134) invalid ip address '%s'"},
        {ScriptError::NoIpConnectionAt, "(136) no ip connection at '%s'"},
        {ScriptError::AddressNotMatrixIndicator,
         "(137) address '%0.3o' not configured as a Matrix Indicator"},
        {ScriptError::IpAddressNotMatrixIndicator,
         "(138) ip address '%s' not configured as a Matrix Indicator"},
        {ScriptError::IpAddressNotVmsCie, "(139) ip address '%s' not configured as a VMS CIE type"},
        {ScriptError::IpAddressNotConfigured, "(140) ip address '%s' not configured"},
        {ScriptError::AddressNotMessageSign, "(141) address '%0.3o' not configured as a Messsage Sign"},
        {ScriptError::IpAddressNotMessageSign, "(142) ip address '%s' not configured as a Messsage Sign"},
    };
    for (const auto &[actual, expected] : texts)
        EXPECT_STREQ(actual, expected);
}

TEST(ScriptError, TextsAreFilledWithTheScriptsOwnWords)
{
    // The %s fields take the script's own words, here a comma and the display name of end of line.
    EXPECT_EQ(formatScriptError(ScriptError::ExpectedFound, ",", "end of line"),
              "(205) expected ',' found 'end of line'");
    // The address field is %0.3o, octal padded to three digits, so 10 prints as 012.
    EXPECT_EQ(formatScriptError(ScriptError::AddressNotConfigured, 10), "(110) address '012' not configured");
    // 0777 is an octal literal, 511, the largest three-digit octal value, so it fills the field
    // with no padding.
    EXPECT_EQ(formatScriptError(ScriptError::AddressNotConfigured, 0777),
              "(110) address '777' not configured");
    // Code 130 has no single format string; the address goes between the prefix and suffix
    // constants, without quotes.
    EXPECT_EQ(std::string(ScriptError::VmsCieNotConfiguredPrefix) + "012" +
                  ScriptError::VmsCieNotConfiguredSuffix,
              "(130) address 012 not configured as a VMS CIE type");
    // The %s field copies the text as given, so the malformed 1.2.3 still appears unchanged in the
    // message.
    EXPECT_EQ(formatScriptError(ScriptError::InvalidIpAddress, "1.2.3"), "(134) invalid ip address '1.2.3'");
}

} // namespace
