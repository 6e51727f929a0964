#include "core/settings/Validation.h"

#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/SignFamily.h"

#include <climits>
#include <string>

namespace {

// Blanks are the control characters and the space, as the trim of the settings and data readers.
bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads a whole text of digits in the given base. Fails on any other character and on a number
// that does not fit an int (a long digit string must not wrap round into range).
bool readUnsigned(std::string_view text, int base, int &value)
{
    long long number = 0;
    for (char c : text) {
        const int digit = base == 16 ? hexDigitValue(c) : (isDigit(c) ? c - '0' : -1);
        if (digit < 0)
            return false;
        number = number * base + digit;
        if (number > INT_MAX)
            return false;
    }
    value = static_cast<int>(number);
    return true;
}

} // namespace

bool parseIpAddressAndPort(std::string_view text, uint32_t &address, uint16_t &port)
{
    constexpr int portState = 4;
    constexpr int maxPartDigits = 3;
    constexpr int maxPortDigits = 5;
    int state = 0;
    int digits = 0;
    uint32_t parts[5] = {0, 0, 0, 0, 0};

    for (char c : text) {
        if (isDigit(c)) {
            // A part longer than its field can never be valid: stop before the number grows.
            if (digits == (state == portState ? maxPortDigits : maxPartDigits))
                return false;
            parts[state] = parts[state] * 10 + static_cast<uint32_t>(c - '0');
            ++digits;
        } else if ((c == '.' && state < 3) || (c == ':' && state == 3)) {
            if (digits < 1)
                return false;
            ++state;
            digits = 0;
        } else {
            return false;
        }
    }
    if (state != portState || digits < 1)
        return false;
    for (int i = 0; i < 4; ++i)
        if (parts[i] > 255)
            return false;
    if (parts[portState] > 65535)
        return false;

    address = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
    port = static_cast<uint16_t>(parts[portState]);
    return true;
}

bool parseElectronicAddress(std::string_view text, uint8_t &cobs, uint8_t &lcc, uint8_t &transponder,
                            uint8_t &device)
{
    cobs = lcc = transponder = device = 0;
    const std::string_view t = trim(text);
    if (t.size() != 13)
        return false;

    // Positions 1..13 of "ccc/l/ttt/ddd".
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        const std::size_t position = i + 1;
        bool ok;
        switch (position) {
        case 1:
        case 7:
        case 11: ok = c >= '0' && c <= '3'; break;
        case 4:
        case 6:
        case 10: ok = c == '/'; break;
        case 5: ok = c == '0' || (c >= '2' && c <= '7'); break;
        default: ok = c >= '0' && c <= '7'; break;
        }
        if (!ok)
            return false;
    }

    auto octal3 = [&](std::size_t first) {
        return static_cast<unsigned>((t[first] - '0') * 64 + (t[first + 1] - '0') * 8 + (t[first + 2] - '0'));
    };
    const unsigned cobsNumber = octal3(0);
    const unsigned lccNumber = static_cast<unsigned>(t[4] - '0');
    const unsigned transponderAddress = octal3(6);
    const unsigned deviceAddress = octal3(10);

    if (cobsNumber < 1 || cobsNumber > 99)
        return false;
    if (!((lccNumber >= 2 && lccNumber <= 7) || (lccNumber == 0 && transponderAddress == 0 && deviceAddress == 0)))
        return false;
    const unsigned transponderLow = transponderAddress & 0x3F;
    if (!((transponderLow >= 5 && transponderLow <= 62) || (transponderAddress == 0 && deviceAddress == 0)))
        return false;
    const unsigned deviceLow = deviceAddress & 0x3F;
    if (!((deviceLow >= 1 && deviceLow <= 62) || deviceAddress == 0))
        return false;

    cobs = static_cast<uint8_t>(cobsNumber);
    lcc = static_cast<uint8_t>(lccNumber);
    transponder = static_cast<uint8_t>(transponderAddress);
    device = static_cast<uint8_t>(deviceAddress);
    return true;
}

bool isValidGeographicAddress(std::string_view text)
{
    const std::string_view t = trim(text);
    if (t.size() < 8 || t.size() > 12)
        return false;

    int state = 0;
    int roadCount = 0;
    int locationCount = 0;
    for (char c : t) {
        switch (state) {
        case 0:
            if (c != 'A' && c != 'B' && c != 'M')
                return false;
            state = 1;
            break;
        case 1:
            if (!isDigit(c))
                return false;
            state = 2;
            break;
        case 2:
            ++roadCount;
            if (c == 'M')
                state = 3;
            else if (c == '/')
                state = 4;
            else if (!isDigit(c))
                return false;
            break;
        case 3:
            if (c != '/')
                return false;
            ++roadCount;
            state = 4;
            break;
        case 4:
            // The road number with its optional "M" and the "/" is at most four characters.
            if (roadCount > 4 || !isDigit(c))
                return false;
            state = 5;
            break;
        case 5:
            if (++locationCount > 4)
                return false;
            if (isDigit(c))
                break;
            if ((c == 'A' || c == 'B' || c == 'J' || c == 'K' || c == 'L' || c == 'M') && locationCount == 4) {
                state = 6;
                break;
            }
            return false;
        case 6:
            if (c < '1' || c > '7')
                return false;
            state = 7;
            break;
        default: return false;
        }
    }
    return state == 6 || state == 7;
}

bool parseDecimalInRange(std::string_view text, int &value, int minimum, int maximum)
{
    int number = 0;
    if (!readUnsigned(trim(text), 10, number)) {
        value = 0;
        return false;
    }
    value = number;
    return number >= minimum && number <= maximum;
}

bool parseDecimalInRangeExcept(std::string_view text, int &value, int excluded, int minimum, int maximum)
{
    return parseDecimalInRange(text, value, minimum, maximum) && value != excluded;
}

bool isHexInRange(std::string_view text, int minimum, int maximum)
{
    int number = 0;
    return readUnsigned(trim(text), 16, number) && number >= minimum && number <= maximum;
}

bool parseSignFamily(std::string_view mnemonic, int &family)
{
    // Unlike the catalogue's own family, a message sign is always EMS here, whatever its name.
    const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    const std::string name(mnemonic);
    if (catalogue->findMatrixIndicator(name))
        family = sfEMI;
    else if (catalogue->findMessageSign(name))
        family = sfEMS;
    else if (catalogue->findVariMessageSign(name))
        family = sfVMS;
    else if (catalogue->findMS3Sign(name))
        family = sfMS3;
    else if (catalogue->findMS4Sign(name))
        family = sfMS4;
    else if (catalogue->findIntelligentIndicator(name))
        family = sfEMI94xx;
    else {
        family = sfNone;
        return false;
    }
    return true;
}

bool parseCieMode(std::string_view text, int &mode)
{
    if (text == "DECODE")
        mode = 0;
    else if (text == "NMCS1")
        mode = 1;
    else if (text == "TRANS")
        mode = 2;
    else
        return false;
    return true;
}

bool isValidEmiMnemonic(std::string_view text, int family)
{
    if (family != sfMS3 && family != sfMS4)
        return false;
    for (const char *name : {"EMI442", "EMI443", "EMI444", "EMI445", "EMI446", "EMI447", "EMI94xx"})
        if (text == name)
            return true;
    return false;
}
