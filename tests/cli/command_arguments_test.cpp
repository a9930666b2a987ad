#include "command_arguments.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "temp_dir.h"

namespace tavrin {
namespace {

TEST(CommandArgumentsTest, SizeLetterPicksTheUnitAndLeavesTheRestToTheRequest) {
    const struct {
        const char* text;
        const char* sizeText;
        int unitIndex;
    } cases[] = {
        {"100", "100", 0}, {"100K", "100", 1}, {"100k", "100", 1}, {"7M", "7", 2},
        {"7m", "7", 2},    {"1G", "1", 3},     {"1g", "1", 3},     {"", "", 0},
        {"K", "", 1},      {"1KB", "1KB", 0},  {"1T", "1T", 0},    {" 5K", " 5", 1},
    };
    for (const auto& c : cases) {
        const SizeArgument size = ReadSizeArgument(c.text);
        EXPECT_EQ(size.sizeText, c.sizeText) << c.text;
        EXPECT_EQ(size.unitIndex, c.unitIndex) << c.text;
    }
}

TEST(CommandArgumentsTest, LinesAreASigned32BitNumber) {
    EXPECT_EQ(ReadLinesArgument("10"), 10);
    EXPECT_EQ(ReadLinesArgument("-5"), -5);
    EXPECT_EQ(ReadLinesArgument("0"), 0);
    EXPECT_EQ(ReadLinesArgument("-2147483648"), INT32_MIN);
    EXPECT_EQ(ReadLinesArgument("2147483647"), INT32_MAX);
    for (const char* wrong : {"", "ten", "2147483648", "-2147483649", "1e3", "5 "}) {
        EXPECT_EQ(ReadLinesArgument(wrong), std::nullopt) << wrong;
    }
}

// The input picker's rule: the folder of the absolute path, with a trailing
// delimiter. The faults this guards against: "/" for a bare name, and a
// folder that is not the input's.
TEST(CommandArgumentsTest, DefaultOutputDirIsTheInputsFolder) {
    testing::TempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::current_path(dir / "sub");
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(DefaultOutputDir("x.bin"), cwd + "/");
    EXPECT_EQ(DefaultOutputDir("./x.bin"), cwd + "/");
    EXPECT_EQ(DefaultOutputDir("a/b/x.bin"), cwd + "/a/b/");
    EXPECT_EQ(DefaultOutputDir(".//a/./x.bin"), cwd + "/a/");
    EXPECT_EQ(DefaultOutputDir("../x.bin"), cwd + "/../");
    EXPECT_EQ(DefaultOutputDir("/data/x.bin"), "/data/");
    EXPECT_EQ(DefaultOutputDir("/x.bin"), "/");
    EXPECT_EQ(DefaultOutputDir(""), "");
    EXPECT_EQ(AbsolutePath("out.bin"), cwd + "/out.bin");
    EXPECT_EQ(AbsolutePath(""), "");
    std::filesystem::current_path(before);
}

}  // namespace
}  // namespace tavrin
