/*
 * Tests ReadSize, which turns typed text into a byte count and a Problem, and the table of named
 * sizes. Plain digits, K/M/G/T with an optional "iB" as powers of 1024, and KB/MB/GB/TB as powers
 * of 1000 are accepted, as are decimal fractions rounded down and the listed names, in any letter
 * case. Values above INT64_MAX are refused as TooLarge, and any other text is refused as NotASize.
 */
#include "ops/text/size_reading.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ops/text/named_sizes.h"

namespace tavrin {
namespace {

using Problem = SizeReading::Problem;

TEST(SizeReading, EveryFormGivesItsBytesAndAnythingElseIsRefused) {
    // Each row gives the text, the expected bytes and the expected problem. Every refused row
    // expects 0 bytes, so a refusal never carries a partial value.
    const struct {
        const char* text;
        std::int64_t bytes;
        Problem problem;
    } cases[] = {
        {"100", 100, Problem::None},
        {"0012", 12, Problem::None},
        {"0", 0, Problem::None},  // refused later, as any size of 0
        {"2147483648", 2147483648, Problem::None},
        {"4294967295", 4294967295, Problem::None},
        // Powers of 1024, letter case ignored, with or without "iB".
        {"100K", 102400, Problem::None},
        {"100k", 102400, Problem::None},
        {"100KiB", 102400, Problem::None},
        {"100kib", 102400, Problem::None},
        {"7M", 7340032, Problem::None},
        {"7MiB", 7340032, Problem::None},
        {"4G", std::int64_t{4} << 30, Problem::None},
        {"4GiB", std::int64_t{4} << 30, Problem::None},
        {"4gIb", std::int64_t{4} << 30, Problem::None},
        {"2T", std::int64_t{2} << 40, Problem::None},
        {"2TiB", std::int64_t{2} << 40, Problem::None},
        // Powers of 1000, as GNU split reads them.
        {"10KB", 10000, Problem::None},
        {"10MB", 10000000, Problem::None},
        {"10mb", 10000000, Problem::None},
        {"3GB", 3000000000, Problem::None},
        {"2TB", 2000000000000, Problem::None},
        // Fractions, rounded down to whole bytes.
        {"1.5G", 1610612736, Problem::None},
        {"1.5K", 1536, Problem::None},
        {"0.3K", 307, Problem::None},                           // 307.2
        {"0.999K", 1022, Problem::None},                        // 1022.976
        {"1.9999999999999999999999999K", 2047, Problem::None},  // just below 2048
        {"0.0009765625K", 1, Problem::None},                    // exactly 1/1024
        {"0.0009765624K", 0, Problem::None},
        {"1.5", 1, Problem::None},
        {"2.5MB", 2500000, Problem::None},
        {"0.0000001MB", 0, Problem::None},
        {"1.23456789GB", 1234567890, Problem::None},
        // The named sizes.
        {"fat32", 4294967295, Problem::None},
        {"FAT32", 4294967295, Problem::None},
        {"cd", 734003200, Problem::None},
        {"dvd", 4700000000, Problem::None},
        {"dvd-dl", 8500000000, Problem::None},
        {"DVD-DL", 8500000000, Problem::None},
        {"bd", 25025314816, Problem::None},
        {"mail", 15000000, Problem::None},
        // Up to the largest file size, no further.
        {"9223372036854775807", INT64_MAX, Problem::None},
        {"0009223372036854775807", INT64_MAX, Problem::None},
        {"8388607.999999999999T", INT64_MAX - 1, Problem::None},
        {"8388607.9999999999990905052982270717620849609375T", INT64_MAX, Problem::None},
        {"9223372036854775808", 0, Problem::TooLarge},
        {"8388608T", 0, Problem::TooLarge},
        {"9223372036854775.808KB", 0, Problem::TooLarge},
        {"99999999999999999999999", 0, Problem::TooLarge},
        // Nothing else.
        {"", 0, Problem::NotASize},
        {"K", 0, Problem::NotASize},
        {"12x", 0, Problem::NotASize},
        {"-5", 0, Problem::NotASize},
        {"+5", 0, Problem::NotASize},
        {" 5K", 0, Problem::NotASize},
        {"5K ", 0, Problem::NotASize},
        {"5 K", 0, Problem::NotASize},
        {"1.", 0, Problem::NotASize},
        {".5K", 0, Problem::NotASize},
        {"1,5K", 0, Problem::NotASize},
        {"1.2.3", 0, Problem::NotASize},
        {"100B", 0, Problem::NotASize},  // GNU split's "b" is 512 bytes: no guessing
        {"1Ki", 0, Problem::NotASize},
        {"1P", 0, Problem::NotASize},
        {"1KK", 0, Problem::NotASize},
        {"2cd", 0, Problem::NotASize},
        {"fat", 0, Problem::NotASize},
        {"0x10", 0, Problem::NotASize},
        {"\xd9\xa1", 0, Problem::NotASize},  // a non-ASCII digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both fields are compared for every row, so refused text must also leave bytes at 0.
        const SizeReading size = ReadSize(c.text);
        EXPECT_EQ(size.problem, c.problem);
        EXPECT_EQ(size.bytes, c.bytes);
    }
}

TEST(NamedSizes, NamesAreUniqueLowerCaseWordsWithWhatTheyAreFor) {
    std::set<std::string_view> names;
    for (const NamedSize& size : NamedSizes()) {
        SCOPED_TRACE(std::string(size.name));
        // insert returns false for a repeated name, which catches duplicates.
        EXPECT_TRUE(names.insert(size.name).second);
        for (const char c : size.name)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
        EXPECT_FALSE(size.what.empty());
        EXPECT_GT(size.bytes, 0);
        // Comparing addresses shows FindNamedSize returns a pointer into the same table that
        // NamedSizes lists.
        EXPECT_EQ(FindNamedSize(size.name), &size);
    }
    // The table holds exactly six entries, and a name outside it gives a null pointer.
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(FindNamedSize("floppy"), nullptr);
}

}  // namespace
}  // namespace tavrin
