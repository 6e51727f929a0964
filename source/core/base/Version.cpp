#include "core/base/Version.h"

#include <cstdio>

namespace {
constexpr int majorVersion = 4;
constexpr int minorVersion = 3;
constexpr int issueNumber = 3064;
} // namespace

int getMajorVersion()
{
    return majorVersion;
}

int getMinorVersion()
{
    return minorVersion;
}

std::string getVersionText()
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", majorVersion, minorVersion);
    return text;
}

int getIssueNumber()
{
    return issueNumber;
}

std::string getIssueText()
{
    return std::to_string(issueNumber);
}

std::string getBuildDateText()
{
    return __DATE__ " " __TIME__;
}
