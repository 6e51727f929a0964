#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
const std::string builtLibrary = std::string(QUARNEL_BIN_DIR) + "/libhalvern.so";
}

TEST(DynamicLibrary, OpensByAbsolutePathOnlyAndFindsExports)
{
    ASSERT_TRUE(std::filesystem::exists(builtLibrary)) << "build the halvern target first";
    platform::DynamicLibrary library;
    ASSERT_TRUE(library.open(builtLibrary)) << library.errorText();
    EXPECT_NE(library.symbol("_convertToIpMsg"), nullptr);
    EXPECT_EQ(library.symbol("no_such_symbol"), nullptr);

    // A bare or relative name would let the loader search for the library (a bare name even matches
    // the one already loaded): refused.
    platform::DynamicLibrary other;
    for (const char *name : {"libhalvern.so", "./libhalvern.so", ""}) {
        EXPECT_FALSE(other.open(name)) << name;
        EXPECT_FALSE(other.isOpen()) << name;
        EXPECT_FALSE(other.errorText().empty()) << name;
    }
    EXPECT_FALSE(other.open("/nonexistent/libhalvern.so"));
    EXPECT_FALSE(other.errorText().empty());

    library.close();
    EXPECT_FALSE(library.isOpen());
    EXPECT_EQ(library.symbol("_convertToIpMsg"), nullptr);
}
