// What Windows would read as something other than a file beside the index.
#include <gtest/gtest.h>

#include "ops/files/path_rules.h"
#include "ops/recovery/recovery_names.h"

namespace tavrin {
namespace {

TEST(WindowsRecoveryNamesTest, DeviceNamesAndTrimmedNamesAreRefused) {
    for (const char* bad : {"NUL", "nul.txt", "CON", "com1", "LPT9.log", "aux", "x.", "x ", "a?b",
                            "a*b", "a|b", "a<b", "a\"b"}) {
        EXPECT_FALSE(IsBareFileName(bad)) << bad;
    }
    for (const char* good : {"null", "com10", "console.txt", "x.y"}) {
        EXPECT_TRUE(IsBareFileName(good)) << good;
    }
}

}  // namespace
}  // namespace tavrin
