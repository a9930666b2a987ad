/*
 * Unit tests of the command-line argument readers. ReadSizeArgument returns the bytes together
 * with a problem text, while the pieces, line-endings and lines readers return an optional that is
 * empty when they refuse the text. Each reader gets a table of accepted and refused strings and is
 * checked against exact results. The last test changes the process's current directory so that
 * DefaultOutputDir and AbsolutePath can be compared with a known absolute folder, and it puts the
 * directory back at the end.
 */
#include "cli/command_arguments.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

// SIZE in bytes, or what the command line says of it; every form the
// reading takes is in the engine's own table (size_reading_test.cpp).
TEST(CommandArgumentsTest, SizeIsReadInEveryFormOrRefusedWithTheForms) {
    // Every "is not a size" problem ends with this list, after a newline. A value too large for
    // any file gets its own message, which has no list.
    const std::string forms =
        "write bytes (4294967295), or digits with a unit (100K, 1.5G, 4GiB: powers of 1024; "
        "10MB, 1GB: powers of 1000), or a named size (fat32, cd, dvd, dvd-dl, bd, mail)";
    // Worked values: "1.5G" is 1.5 x 1073741824 = 1610612736 and "10MB" is 10 x 1000000. "Mail"
    // shows that named sizes are matched without regard to case. "10000000T" is beyond the int64_t
    // limit that its message quotes.
    const struct {
        const char* text;
        std::int64_t bytes;
        std::string problem;
    } cases[] = {
        {"100", 100, ""},
        {"100K", 102400, ""},
        {"10MB", 10000000, ""},
        {"1.5G", 1610612736, ""},
        {"4GiB", std::int64_t{4} << 30, ""},
        {"2147483648", 2147483648, ""},
        {"fat32", 4294967295, ""},
        {"Mail", 15000000, ""},
        {"12x", 0, "-b: \"12x\" is not a size\n" + forms},
        {"", 0, "-b: \"\" is not a size\n" + forms},
        {"-5", 0, "-b: \"-5\" is not a size\n" + forms},
        {"1 M", 0, "-b: \"1 M\" is not a size\n" + forms},
        {"10000000T", 0,
         "-b: \"10000000T\" is larger than any file can be (9223372036854775807 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Accepted text gives an empty problem, and refused text gives 0 bytes with a problem, so
        // every case checks both fields.
        const SizeArgument size = ReadSizeArgument(c.text);
        EXPECT_EQ(size.bytes, c.bytes);
        EXPECT_EQ(size.problem, c.problem);
    }
}

TEST(CommandArgumentsTest, PiecesAreDigitsWithin64Bits) {
    EXPECT_EQ(ReadPiecesArgument("4"), 4);
    EXPECT_EQ(ReadPiecesArgument("0"), 0);  // refused by the request, as the window's field is
    EXPECT_EQ(ReadPiecesArgument("3000000000"), 3000000000);
    // Only plain decimal digits are read: no sign, no space and no unit. "9223372036854775808" is
    // one above the largest int64_t and is refused.
    for (const char* wrong : {"", "+4", "-4", "4 ", "4K", "9223372036854775808"}) {
        EXPECT_EQ(ReadPiecesArgument(wrong), std::nullopt) << wrong;
    }
}

TEST(CommandArgumentsTest, LineEndingsAreKeepOrCrLf) {
    EXPECT_EQ(ReadLineEndingsArgument("keep"), LineEndings::Keep);
    EXPECT_EQ(ReadLineEndingsArgument("crlf"), LineEndings::CrLf);
    // Matching is exact and case-sensitive, so "KEEP" is refused, and "lf" and "cr" are not values
    // at all.
    for (const char* wrong : {"", "KEEP", "lf", "cr"}) {
        EXPECT_EQ(ReadLineEndingsArgument(wrong), std::nullopt) << wrong;
    }
}

// Unlike the pieces reader, this reader takes a minus sign. Zero and negative values are read, and
// the split tests show what they do.
TEST(CommandArgumentsTest, LinesAreASigned32BitNumber) {
    EXPECT_EQ(ReadLinesArgument("10"), 10);
    EXPECT_EQ(ReadLinesArgument("-5"), -5);
    EXPECT_EQ(ReadLinesArgument("0"), 0);
    EXPECT_EQ(ReadLinesArgument("-2147483648"), INT32_MIN);
    EXPECT_EQ(ReadLinesArgument("2147483647"), INT32_MAX);
    // One past either end of the 32-bit range is refused, as are exponent notation and a trailing
    // space.
    for (const char* wrong : {"", "ten", "2147483648", "-2147483649", "1e3", "5 "}) {
        EXPECT_EQ(ReadLinesArgument(wrong), std::nullopt) << wrong;
    }
}

// The input picker's rule: the folder of the absolute path, with a trailing
// delimiter. The faults this guards against: "/" for a bare name, and a
// folder that is not the input's.
TEST(CommandArgumentsTest, DefaultOutputDirIsTheInputsFolder) {
    testing::TempDir dir;
    // The current directory is process-wide, so it is saved here and restored at the end; other
    // tests in the same process then see it unchanged.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::create_directory(dir / "sub");
    // Working from dir/sub gives relative inputs a known base, and each result is compared as text
    // against cwd.
    std::filesystem::current_path(dir / "sub");
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(DefaultOutputDir("x.bin"), cwd + "/");
    EXPECT_EQ(DefaultOutputDir("./x.bin"), cwd + "/");
    EXPECT_EQ(DefaultOutputDir("a/b/x.bin"), cwd + "/a/b/");
    // The path is normalized as text: "./" parts and doubled slashes are dropped, which gives cwd
    // + "/a/".
    EXPECT_EQ(DefaultOutputDir(".//a/./x.bin"), cwd + "/a/");
    // ".." is kept as written rather than resolved, so the result is cwd + "/../".
    EXPECT_EQ(DefaultOutputDir("../x.bin"), cwd + "/../");
    EXPECT_EQ(DefaultOutputDir("/data/x.bin"), "/data/");
    // At the root the trailing delimiter is not doubled: "/x.bin" gives "/".
    EXPECT_EQ(DefaultOutputDir("/x.bin"), "/");
    // Empty input gives empty output from both functions, not the current folder.
    EXPECT_EQ(DefaultOutputDir(""), "");
    EXPECT_EQ(AbsolutePath("out.bin"), cwd + "/out.bin");
    EXPECT_EQ(AbsolutePath(""), "");
    std::filesystem::current_path(before);
}

}  // namespace
}  // namespace tavrin
