// Standard error held while the window program starts: what libraries write
// there meanwhile comes out whole once it is passed on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/temp_dir.h"
#include "ops/files/held_standard_error.h"

namespace tavrin::testing {
namespace {

TEST(HeldStandardError, PassesOnWhatWasWrittenMeanwhile) {
    // Standard error into a file of the test's own, to see what reaches it.
    TempDir dir;
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    std::FILE* seen = std::fopen((dir / "stderr").c_str(), "w");
    ASSERT_NE(seen, nullptr);
    ::dup2(::fileno(seen), STDERR_FILENO);

    std::string whileHeld;
    {
        HeldStandardError held;
        std::fputs("written below Qt\n", stderr);
        std::fflush(stderr);
        whileHeld = ReadFile(dir / "stderr");
        held.passOn();
        std::fputs("written after\n", stderr);
        std::fflush(stderr);
    }
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(seen);
    EXPECT_EQ(whileHeld, "");
    EXPECT_EQ(ReadFile(dir / "stderr"), "written below Qt\nwritten after\n");
}

}  // namespace
}  // namespace tavrin::testing
