/*
 * Formats a byte count for the window. It picks the largest of GB, MB and KB (powers of 1024) that
 * the size strictly exceeds, falling back to bytes. It then writes the quotient rounded to
 * hundredths, with trailing zeros dropped. The decimal separator comes from the caller or, in the
 * one-argument overload, from the C numeric locale read at each call.
 */
#include "ops/text/size_text.h"

#include <clocale>

namespace tavrin {

// Falls back to "." when the locale gives no usable separator. The result is copied into a
// std::string because localeconv's buffer can be overwritten by later calls.
std::string UserDecimalSeparator() {
    const std::lconv* conventions = std::localeconv();
    if (conventions == nullptr || conventions->decimal_point == nullptr ||
        *conventions->decimal_point == '\0') {
        return ".";
    }
    return conventions->decimal_point;
}

std::string FormatSizeText(std::int64_t size, std::string_view decimalSeparator) {
    struct Unit {
        std::int64_t bytes;
        const char* name;
    };
    // Ordered from largest to smallest so the first one exceeded wins.
    static constexpr Unit kUnits[] = {
        {std::int64_t{1} << 30, " GB"}, {std::int64_t{1} << 20, " MB"}, {1024, " KB"}};
    Unit unit{1, " bytes"};
    for (const Unit& candidate : kUnits) {
        // Strictly greater: 1024 stays "1024 bytes", 1025 becomes "1 KB". Negative sizes exceed no
        // unit and are always shown in bytes.
        if (size > candidate.bytes) {
            unit = candidate;
            break;
        }
    }
    // Hundredths, rounded half away from zero, in exact integer arithmetic.
    const auto magnitude = static_cast<unsigned __int128>(size < 0 ? -size : size);
    // Adding half a unit before the division rounds the magnitude half up. For 1536 bytes: (153600
    // + 512) / 1024 = 150 hundredths, shown as "1.5 KB".
    const auto hundredths = static_cast<std::uint64_t>(
        (magnitude * 100 + static_cast<unsigned __int128>(unit.bytes) / 2) /
        static_cast<unsigned __int128>(unit.bytes));
    const std::uint64_t whole = hundredths / 100;
    std::uint64_t fraction = hundredths % 100;

    std::string text = size < 0 ? "-" : "";
    // A lone zero still shows its digit, so that an empty file reads "0 bytes".
    if (whole != 0 || fraction == 0) text += std::to_string(whole);
    if (fraction != 0) {
        text += decimalSeparator;
        // The tenths digit is written whenever there is a fraction; the hundredths digit only when
        // nonzero: 105 hundredths give "1.05", 150 give "1.5".
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
    }
    return text + unit.name;
}

std::string FormatSizeText(std::int64_t size) {
    return FormatSizeText(size, UserDecimalSeparator());
}

}  // namespace tavrin
