/*
 * Checks and parses decimal text typed by the user, returning nullopt or throwing instead of
 * wrapping when a number does not fit. ParseWithin serves both widths and checks for overflow
 * digit by digit against the bound for the sign it read.
 */
#include "ops/text/integer_text.h"

#include <algorithm>

namespace tavrin {

ConversionError::ConversionError(std::string_view text)
    : OperationError("'" + std::string(text) + "' is not a valid integer value") {}

bool IsAllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string TrimBlanks(std::string_view text) {
    // Bytes up to 32 (space and control characters) count as blank. The unsigned cast keeps bytes
    // of 128 and above from counting.
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

namespace {

// Leading blanks, a sign and digits, within [lowest, highest]; the magnitude
// is held unsigned, so that the lowest number of the type fits too.
std::optional<std::int64_t> ParseWithin(std::string_view text, std::int64_t lowest,
                                        std::int64_t highest) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // An empty text, or a sign with no digits after it, fails.
    if (i == text.size()) return std::nullopt;
    // For a negative number the limit is the size of lowest; for 32 bits that is 2147483648, one
    // more than highest.
    const std::uint64_t limit = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(lowest)
                                         : static_cast<std::uint64_t>(highest);
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // With limit 2147483647 and magnitude 214748364, digit 8 gives (2147483647−8)/10 =
        // 214748363, which fails. Digit 7 gives 214748364, which passes.
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) return static_cast<std::int64_t>(magnitude);
    // Negating magnitude−1 and then subtracting 1 lets a magnitude of 2^63 become INT64_MIN
    // without overflowing.
    return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
}

}  // namespace

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    const auto value = ParseWithin(text, INT32_MIN, INT32_MAX);
    if (!value) return std::nullopt;
    // The bounds passed above keep the value within 32 bits, so the cast does not change it.
    return static_cast<std::int32_t>(*value);
}

std::optional<std::int64_t> ParseInt64(std::string_view text) {
    return ParseWithin(text, INT64_MIN, INT64_MAX);
}

std::int64_t StrToInt64(std::string_view text) {
    const auto value = ParseInt64(text);
    if (!value) throw ConversionError(text);
    return *value;
}

}  // namespace tavrin
