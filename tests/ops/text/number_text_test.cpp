/*
 * Tests the text and number helpers. They cover the digit check and 32- and 64-bit parsing, which
 * return an empty optional for any malformed or out-of-range text. Also covered are StrToInt64,
 * which throws ConversionError naming the text, and WithFullStop. Two rounding functions,
 * RoundHalfEven and PercentOf, send exact halves to the even neighbour. The last check is
 * FormatSizeText, which picks a unit and prints up to two decimals.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "ops/base/progress.h"
#include "ops/files/file_errors.h"
#include "ops/text/integer_text.h"
#include "ops/text/size_text.h"

namespace tavrin {
namespace {

TEST(IntegerText, DigitsCheckLooksAtTheTextAsTyped) {
    // An empty string counts as all digits, and leading zeros are allowed. Signs, blanks, dots and
    // non-ASCII digits are refused.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0012"));
    EXPECT_FALSE(IsAllDigits("12 "));
    EXPECT_FALSE(IsAllDigits("+12"));
    EXPECT_FALSE(IsAllDigits("1.5"));
    EXPECT_FALSE(IsAllDigits("\xd9\xa1"));  // a non-ASCII digit
}

TEST(IntegerText, ParsesSigned32BitNumbers) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Leading blanks and a sign are accepted, but a trailing blank, a dot or a hex prefix is not.
    // One past either int32 bound gives no value rather than a clamped one.
    const Case cases[] = {
        {"10", 10},
        {"0012", 12},
        {"+7", 7},
        {"-5", -5},
        {"  3", 3},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", {}},
        {"-2147483649", {}},
        {"", {}},
        {"-", {}},
        {"3 ", {}},
        {"1.5", {}},
        {"99999999999999999999", {}},
        {"0x10", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInt32(c.text), c.value);
    }
}

TEST(IntegerText, ParsesSigned64BitNumbers) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Extra leading zeros beyond 19 digits still parse, and "-0" gives 0. Values just past either
    // int64 bound, or at 2^64, give no value.
    const Case cases[] = {
        {"2147483648", std::int64_t{2147483648}},
        {"4294967295", std::int64_t{4294967295}},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"00009223372036854775807", INT64_MAX},
        {"9223372036854775808", {}},
        {"-9223372036854775809", {}},
        {"18446744073709551616", {}},  // 2^64: must not wrap to 0
        {"99999999999999999999", {}},
        {"-0", 0},
        {"", {}},
        {"1 ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInt64(c.text), c.value);
    }
}

TEST(IntegerText, ConversionErrorNamesTheText) {
    EXPECT_EQ(StrToInt64("0042"), 42);
    try {
        StrToInt64("9223372036854775808");
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'9223372036854775808' is not a valid integer value");
    }
    // Blanks are stripped from both ends, including tabs, CR and LF.
    EXPECT_EQ(TrimBlanks(" \t12\r\n"), "12");
}

TEST(ErrorText, FullStopFollowsLettersAndDigitsOnly) {
    EXPECT_EQ(WithFullStop("Stream read error"), "Stream read error.");
    EXPECT_EQ(WithFullStop("value 12"), "value 12.");
    EXPECT_EQ(WithFullStop("Done."), "Done.");
    EXPECT_EQ(WithFullStop("'x' is not a valid integer value"),
              "'x' is not a valid integer value.");
    // No stop is added after a quote mark or to an empty string. Text already ending in a stop is
    // left unchanged.
    EXPECT_EQ(WithFullStop("Cannot open \"a\""), "Cannot open \"a\"");
    EXPECT_EQ(WithFullStop("ends with '"), "ends with '");
    EXPECT_EQ(WithFullStop(""), "");
}

TEST(Progress, RoundsHalvesToEven) {
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    // A value just above a half rounds up. Only exact halves go to the even neighbour.
    EXPECT_EQ(RoundHalfEven(2.5000001), 3);
}

TEST(Progress, PercentRoundsExactHalvesToEven) {
    constexpr std::int64_t kBig = std::int64_t{1} << 56;  // part * 100 leaves 64 bits
    // 23 of 40 is exactly 57.5, which rounds to even as 58. The scaled rows keep the same ratios
    // and must give the same results. INT64_MAX - 1 of INT64_MAX lies above 99.5, so it rounds to
    // 100.
    const struct {
        std::int64_t part;
        std::int64_t whole;
        int percent;
    } cases[] = {
        {23, 40, 58},     // 57.5; floating point gave 57
        {109, 200, 54},   // 54.5; floating point gave 55
        {1, 8, 12},       // 12.5
        {3, 8, 38},       // 37.5
        {5, 8, 62},       // 62.5
        {7, 8, 88},       // 87.5
        {1, 200, 0},      // 0.5
        {3, 200, 2},      // 1.5
        {199, 200, 100},  // 99.5
        {1, 3, 33},
        {2, 3, 67},
        {1, 1000, 0},
        {994, 1000, 99},
        {995, 1000, 100},  // 99.5
        {0, 5, 0},
        {5, 5, 100},
        {0, 0, 100},  // nothing to do is all done
        {23 * kBig, 40 * kBig, 58},
        {109 * (kBig / 4), 200 * (kBig / 4), 54},
        {INT64_MAX / 2, INT64_MAX, 50},
        {INT64_MAX - 1, INT64_MAX, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.part) + " of " + std::to_string(c.whole));
        EXPECT_EQ(PercentOf(c.part, c.whole), c.percent);
    }
}

TEST(SizeText, LargestUnitExceededWithTwoDecimals) {
    struct Case {
        std::int64_t size;
        const char* text;
    };
    // A size stays in a unit up to 1024 of it, and one byte more moves it to the next unit. 1100 /
    // 1024 = 1.074 prints as 1.07, and 1048575 bytes are 1023.999 KB, which prints as 1024.
    // Trailing zeros are dropped, and GB is the largest unit, so 5 TB prints as 5120 GB.
    const Case cases[] = {
        {0, "0 bytes"},
        {512, "512 bytes"},
        {1024, "1024 bytes"},
        {1025, "1 KB"},
        {1100, "1.07 KB"},
        {1152, "1.13 KB"},  // 1.125: halves round up
        {1536, "1.5 KB"},
        {2048, "2 KB"},
        {1048575, "1024 KB"},
        {1048576, "1024 KB"},
        {1048577, "1 MB"},
        {700LL * 1048576, "700 MB"},
        {1073741824, "1024 MB"},
        {3221225472LL, "3 GB"},
        {5LL * 1073741824 * 1024, "5120 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(FormatSizeText(c.size, "."), c.text);
    }
    // The decimal separator is whatever the caller passes in.
    EXPECT_EQ(FormatSizeText(1536, ","), "1,5 KB");
}

}  // namespace
}  // namespace tavrin
