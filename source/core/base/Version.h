#pragma once
#include <string>

// The program's version, as the caption, the splash window, the system information window and the
// script log header show it.
int getMajorVersion();
int getMinorVersion();
std::string getVersionText();
int getIssueNumber();
std::string getIssueText();
// The date and time of the build, as "Nov 28 2013 13:04:31".
std::string getBuildDateText();
