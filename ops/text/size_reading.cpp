/*
 * Turns a size typed by a user into a byte count. The text is lowercased, then looked up in the
 * named-size table. If it is not a named size, it is split into leading digits, an optional
 * decimal part and a unit suffix, and the suffix is matched against kUnits. The value is worked
 * out in 128-bit integers, so anything up to kLargestFileSize is exact and anything beyond is
 * reported as TooLarge instead of wrapping. Fractions are expanded digit by digit with no floating
 * point, and any part of a byte left over is dropped.
 */
#include "ops/text/size_reading.h"

#include <string>

#include "ops/text/named_sizes.h"

namespace tavrin {
namespace {

// A unit: a power of two or a power of ten.
struct Unit {
    // Compared with everything after the number, so it must match that remainder whole: "kb" never
    // matches the "k" entry.
    std::string_view name;  // lower case
    // In each entry at most one exponent is nonzero; a nonzero binary exponent sends ReadSize down
    // the shift path, otherwise it multiplies by ten decimalExponent times.
    int binaryExponent;
    int decimalExponent;
};

// The entry with both exponents zero is taken by the decimal path with exponent 0, so a bare "1.5"
// reads as 1 byte: its fraction contributes nothing.
constexpr Unit kUnits[] = {
    {"", 0, 0},   {"k", 10, 0},   {"kib", 10, 0}, {"m", 20, 0},   {"mib", 20, 0},
    {"g", 30, 0}, {"gib", 30, 0}, {"t", 40, 0},   {"tib", 40, 0}, {"kb", 0, 3},
    {"mb", 0, 6}, {"gb", 0, 9},   {"tb", 0, 12},
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only A to Z are folded, so case is ignored for ASCII letters alone; other bytes pass through as
// they are.
std::string Lowered(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// floor(0.<fraction> * 2^exponent), exactly: the decimal fraction doubled
// exponent times, each doubling's carry out of it one more bit.
unsigned __int128 BinaryFractionBytes(std::string fraction, int exponent) {
    unsigned __int128 bytes = 0;
    for (int bit = 0; bit < exponent; ++bit) {
        int carry = 0;
        // From the last digit to the first, as in long multiplication by 2, so the carry that
        // leaves the leading digit is the bit just above the fraction.
        for (auto digit = fraction.rbegin(); digit != fraction.rend(); ++digit) {
            const int twice = (*digit - '0') * 2 + carry;
            *digit = static_cast<char>('0' + twice % 10);
            carry = twice / 10;
        }
        // Appends that bit below the ones already found, so after exponent rounds bytes is the
        // fraction's integer part in units of 2^-exponent. For "5" and 10 it is 1 then nine zeros,
        // 512.
        bytes = bytes * 2 + static_cast<unsigned>(carry);
    }
    return bytes;
}

// floor(0.<fraction> * 10^exponent): its first exponent digits.
unsigned __int128 DecimalFractionBytes(std::string_view fraction, int exponent) {
    unsigned __int128 bytes = 0;
    for (int i = 0; i < exponent; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        bytes = bytes * 10 + static_cast<unsigned>(at < fraction.size() ? fraction[at] - '0' : 0);
    }
    return bytes;
}

}  // namespace

SizeReading ReadSize(std::string_view text) {
    const std::string lower = Lowered(text);
    // Tried before any parsing and on the lowercased text, so "FAT32" finds the same entry as
    // "fat32".
    if (const NamedSize* named = FindNamedSize(lower)) return {named->bytes};

    const std::string_view all(lower);
    std::size_t end = 0;
    while (end < all.size() && IsDigit(all[end])) ++end;
    std::string_view whole = all.substr(0, end);
    std::string_view fraction;
    // A dot must be followed by at least one digit: "1." and "1.K" are NotASize.
    if (end < all.size() && all[end] == '.') {
        const std::size_t start = ++end;
        while (end < all.size() && IsDigit(all[end])) ++end;
        fraction = all.substr(start, end - start);
        if (fraction.empty()) return {0, SizeReading::Problem::NotASize};
    }
    // Checked after the fraction, so ".5", "K" and an empty text are all rejected here.
    if (whole.empty()) return {0, SizeReading::Problem::NotASize};
    // Whatever follows the number must be a unit name exactly; a sign, a blank or a trailing
    // letter leaves no match.
    const std::string_view unitName = all.substr(end);
    const Unit* unit = nullptr;
    for (const Unit& candidate : kUnits) {
        if (candidate.name == unitName) unit = &candidate;
    }
    if (unit == nullptr) return {0, SizeReading::Problem::NotASize};

    // Leading zeros count for nothing; beyond 19 digits no number fits.
    while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
    // kLargestFileSize has 19 digits, so 20 or more significant digits are at least 10^19 and
    // already too large. Up to 19 digits times 2^40 or 10^12 still fits in 128 bits.
    if (whole.size() > 19) return {0, SizeReading::Problem::TooLarge};
    unsigned __int128 bytes = 0;
    for (const char digit : whole) bytes = bytes * 10 + static_cast<unsigned>(digit - '0');
    // Whole part shifted into place, then the fraction's bits added: "1.5G" is 2^30 + 2^29.
    if (unit->binaryExponent > 0) {
        bytes = (bytes << unit->binaryExponent) +
                BinaryFractionBytes(std::string(fraction), unit->binaryExponent);
    } else {
        for (int i = 0; i < unit->decimalExponent; ++i) bytes *= 10;
        bytes += DecimalFractionBytes(fraction, unit->decimalExponent);
    }
    // The limit is checked on the finished value: "8388608T" is 2^23 * 2^40 = 2^63, one past the
    // largest, and is TooLarge.
    if (bytes > static_cast<unsigned __int128>(kLargestFileSize)) {
        return {0, SizeReading::Problem::TooLarge};
    }
    return {static_cast<std::int64_t>(bytes)};
}

}  // namespace tavrin
