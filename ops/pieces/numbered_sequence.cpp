/*
 * Maps each name in a numbered set to its place, and each place back to a name. The decimal forms
 * read and write the number directly. GNU split's forms are counted in levels: each level is a
 * wider suffix that continues from where the previous level ended. LevelStart, ValueOf and Spelled
 * do that arithmetic in the set's alphabet. SplitNameAt walks the same levels that SplitPlaceOf
 * reads.
 */
#include "ops/pieces/numbered_sequence.h"

#include <algorithm>
#include <utility>

#include "ops/files/path_rules.h"

namespace tavrin {
namespace {

bool IsSplitForm(NumberedForm form) {
    return form == NumberedForm::SplitLetters || form == NumberedForm::SplitDigits;
}

// GNU split's alphabet: its size and first character.
struct Alphabet {
    std::uint64_t size;
    char first;

    char Last() const { return static_cast<char>(first + size - 1); }
    bool Holds(char c) const { return c >= first && c <= Last(); }
};

Alphabet AlphabetOf(NumberedForm form) {
    return form == NumberedForm::SplitLetters ? Alphabet{26, 'a'} : Alphabet{10, '0'};
}

std::uint64_t Power(std::uint64_t base, std::size_t exponent) {
    std::uint64_t result = 1;
    while (exponent-- > 0) result *= base;
    return result;
}

// How many names come before the level whose suffixes start with `level`
// last characters: each earlier level j holds (size - 1) * size^(width + j - 1).
std::uint64_t LevelStart(const Alphabet& alphabet, std::size_t firstWidth, std::size_t level) {
    // Letters with firstWidth 2: level 0 holds "aa" to "yz", which is 25 * 26 = 650 names, so
    // level 1 ("zaaa" onward) starts at 650. Digits with firstWidth 2: level 0 holds 9 * 10 = 90
    // names, so "9000" is place 90.
    std::uint64_t start = 0;
    for (std::size_t j = 0; j < level; ++j) {
        start += (alphabet.size - 1) * Power(alphabet.size, firstWidth + j - 1);
    }
    return start;
}

std::uint64_t ValueOf(const Alphabet& alphabet, std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits)
        value = value * alphabet.size + static_cast<std::uint64_t>(c - alphabet.first);
    return value;
}

std::string Spelled(const Alphabet& alphabet, std::uint64_t value, std::size_t width) {
    // Fills from the right, and untouched positions keep the first character: value 1 at width 3
    // gives "aab".
    std::string digits(width, alphabet.first);
    for (std::size_t i = width; i-- > 0 && value > 0;) {
        digits[i] = static_cast<char>(alphabet.first + value % alphabet.size);
        value /= alphabet.size;
    }
    return digits;
}

}  // namespace

NumberedSequence::NumberedSequence(NumberedForm form, std::string key, std::size_t firstWidth)
    : form_(form), key_(std::move(key)), firstWidth_(firstWidth) {}

std::optional<std::uint64_t> NumberedSequence::PlaceOf(std::string_view fileName) const {
    if (fileName.size() <= key_.size() || !FileNameStartsWith(fileName, key_)) return std::nullopt;
    const std::string_view number = fileName.substr(key_.size());
    if (IsSplitForm(form_)) return SplitPlaceOf(number);
    // Extension names need at least three digits and Part names at least one. At most nine decimal
    // digits always fit in uint64.
    const std::size_t fewest = form_ == NumberedForm::Extension ? 3 : 1;
    if (number.size() < fewest || number.size() > kMaxNumberDigits) return std::nullopt;
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return ValueOf(Alphabet{10, '0'}, number);
}

std::optional<std::uint64_t> NumberedSequence::SplitPlaceOf(std::string_view suffix) const {
    const Alphabet alphabet = AlphabetOf(form_);
    // A suffix shorter than the set's first width belongs to no level.
    if (firstWidth_ < 2 || suffix.size() < firstWidth_ || suffix.size() > kMaxSplitSuffix) {
        return std::nullopt;
    }
    if (!std::all_of(suffix.begin(), suffix.end(), [&](char c) { return alphabet.Holds(c); })) {
        return std::nullopt;
    }
    // Each widening adds two characters: one more of the last, one more digit.
    if ((suffix.size() - firstWidth_) % 2 != 0) return std::nullopt;
    // The first level characters must all be the last character. The rest must start with another
    // character, because a rest starting with the last one belongs to a later level. Example:
    // "zaaa" at width 2 has lead "z" and rest "aaa", so its place is 650.
    const std::size_t level = (suffix.size() - firstWidth_) / 2;
    if (level == 0) return ValueOf(alphabet, suffix);
    const std::string_view lead = suffix.substr(0, level);
    const std::string_view rest = suffix.substr(level);
    if (std::any_of(lead.begin(), lead.end(), [&](char c) { return c != alphabet.Last(); }) ||
        rest.front() == alphabet.Last()) {
        return std::nullopt;
    }
    return LevelStart(alphabet, firstWidth_, level) + ValueOf(alphabet, rest);
}

std::string NumberedSequence::NameAt(std::uint64_t place, std::size_t width) const {
    if (IsSplitForm(form_)) return key_ + SplitNameAt(place);
    std::string number = std::to_string(place);
    // Pads with zeros up to the neighbour's width but never truncates: place 7 at width 3 is
    // "007", and 1000 stays "1000".
    if (number.size() < width) number.insert(0, width - number.size(), '0');
    return key_ + number;
}

std::string NumberedSequence::SplitNameAt(std::uint64_t place) const {
    const Alphabet alphabet = AlphabetOf(form_);
    std::size_t level = 0;
    // Climbs to the highest level whose start is at or before place and whose suffix still fits
    // within kMaxSplitSuffix.
    while (firstWidth_ + 2 * (level + 1) <= kMaxSplitSuffix &&
           place >= LevelStart(alphabet, firstWidth_, level + 1)) {
        ++level;
    }
    // Digits, width 2, place 90: this is level 1, so "9" followed by 0 spelled three wide, giving
    // "9000".
    return std::string(level, alphabet.Last()) +
           Spelled(alphabet, place - LevelStart(alphabet, firstWidth_, level), firstWidth_ + level);
}

}  // namespace tavrin
