#include "core/base/Utilities.h"

#include <cstdarg>
#include <cstdio>

#include <sys/utsname.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

// Reads the leading decimal number of text at pos and moves pos past it; -1 when there is none.
int readNumber(const std::string &text, size_t &pos)
{
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9')
        return -1;
    int value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (value < 100000)
            value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return value;
}

WindowsVersion askSystem()
{
    WindowsVersion version;
    utsname name{};
    if (uname(&name) != 0)
        return version;
    version.systemName = name.sysname;
    version.release = name.release;
    version.ok = true;
    version.platformId = platformWinNt;
    size_t pos = 0;
    version.major = std::max(readNumber(version.release, pos), 0);
    if (pos < version.release.size() && version.release[pos] == '.') {
        ++pos;
        version.minor = std::max(readNumber(version.release, pos), 0);
    }
    return version;
}

} // namespace

std::string toOctal3(uint16_t value)
{
    return {static_cast<char>('0' + ((value >> 6) & 7)), static_cast<char>('0' + ((value >> 3) & 7)),
            static_cast<char>('0' + (value & 7))};
}

std::string toHex2(uint8_t value)
{
    return {hexDigits[value >> 4], hexDigits[value & 0x0F]};
}

std::string toHex4(uint16_t value)
{
    return toHex2(static_cast<uint8_t>(value >> 8)) + toHex2(static_cast<uint8_t>(value & 0xFF));
}

std::string toBinary(uint32_t value, int minimumDigits)
{
    int digits = 1;
    for (uint32_t rest = value >> 1; rest != 0; rest >>= 1)
        ++digits;
    if (minimumDigits > digits)
        digits = minimumDigits;
    std::string text(static_cast<size_t>(digits), '0');
    for (int bit = 0; bit < 32 && bit < digits; ++bit)
        if (value & (1u << bit))
            text[static_cast<size_t>(digits - 1 - bit)] = '1';
    return text;
}

std::string toHexString(const std::string &bytes)
{
    std::string text;
    if (bytes.empty())
        return text;
    text.reserve(bytes.size() * 3 - 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += toHex2(static_cast<uint8_t>(bytes[i]));
    }
    return text;
}

int hexToInt(const std::string &text)
{
    // Blanks and other non-digits are skipped alike, so trimming needs no separate step.
    uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            continue;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return static_cast<int>(value);
}

bool folderExists(const std::string &path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

const WindowsVersion &queryWindowsVersion()
{
    static const WindowsVersion version = askSystem();
    return version;
}

bool isWindows9x()
{
    return queryWindowsVersion().platformId == platformWin9x;
}

bool isWindowsNt()
{
    return queryWindowsVersion().platformId == platformWinNt;
}

int getWindowsMajorVersion()
{
    return queryWindowsVersion().major;
}

int getWindowsMinorVersion()
{
    return queryWindowsVersion().minor;
}

std::string getWindowsVersionName()
{
    const WindowsVersion &version = queryWindowsVersion();
    if (!version.ok)
        return "Unknown";
    return version.systemName + " " + version.release;
}

std::string windowsVersionName(int platformId, int major, int minor)
{
    switch (platformId) {
    case platformWin9x:
        if (minor >= 90)
            return "ME";
        return minor < 10 ? "95" : "98";
    case platformWinNt:
        if (major >= 6)
            return minor != 0 ? "'7'" : "Vista";
        if (major < 5)
            return "NT";
        return minor != 0 ? "XP" : "2000";
    case platformWinCe:
        return "CE";
    default:
        return "Unknown";
    }
}

std::string formatText(const char *pattern, ...)
{
    va_list arguments;
    va_start(arguments, pattern);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, pattern, measuring);
    va_end(measuring);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, pattern, arguments);
    }
    va_end(arguments);
    return text;
}
