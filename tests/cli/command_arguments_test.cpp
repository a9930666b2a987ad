#include "cli/command_arguments.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

TEST(CommandArgumentsTest, SizeLetterPicksTheUnitAndLeavesTheRestToTheRequest) {
    const struct {
        const char* text;
        const char* sizeText;
        SizeUnit unit;
    } cases[] = {
        {"100", "100", SizeUnit::Bytes},      {"100K", "100", SizeUnit::Kilobytes},
        {"100k", "100", SizeUnit::Kilobytes}, {"7M", "7", SizeUnit::Megabytes},
        {"7m", "7", SizeUnit::Megabytes},     {"1G", "1", SizeUnit::Gigabytes},
        {"1g", "1", SizeUnit::Gigabytes},     {"", "", SizeUnit::Bytes},
        {"K", "", SizeUnit::Kilobytes},       {"1KB", "1KB", SizeUnit::Bytes},
        {"1T", "1T", SizeUnit::Bytes},        {" 5K", " 5", SizeUnit::Kilobytes},
    };
    for (const auto& c : cases) {
        const SizeArgument size = ReadSizeArgument(c.text);
        EXPECT_EQ(size.sizeText, c.sizeText) << c.text;
        EXPECT_EQ(size.unit, c.unit) << c.text;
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
