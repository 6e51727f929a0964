// ThreadSanitizer's suppressions (tests/tsan.supp, used by scripts/tsan) leave out only the C
// library calls that a library not built with ThreadSanitizer makes itself ("called_from_lib:"),
// never a report in which our own code made an access. Any other kind of rule drops whole reports:
// "race:libglib-2.0.so.0" dropped every report with a GLib frame in either stack or in the stack
// that started either thread, so a race of our code that GLib called back, or that ran on a thread
// GLib had started, was hidden.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

TEST(TsanSuppressions, NameOnlyTheCallsOfLibrariesBuiltElsewhere)
{
    std::ifstream in(std::string(QUARNEL_SOURCE_DIR) + "/tests/tsan.supp");
    ASSERT_TRUE(in);
    const std::string kind = "called_from_lib:";
    int rules = 0;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        ++rules;
        const std::string rule = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        EXPECT_EQ(rule.rfind(kind, 0), 0u) << rule;
        // The one library of our own that the programs load.
        EXPECT_EQ(rule.find("halvern"), std::string::npos) << rule;
    }
    EXPECT_GT(rules, 0);
}
