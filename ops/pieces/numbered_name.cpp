/*
 * Reads a file name as a piece of a set another tool cut, and gives back the whole file's name
 * from a reading's key. ParseNumberedName handles the forms that say what they are.
 * SplitNameReadings offers GNU split guesses only for names ParseNumberedName rejects, so a name
 * never gets both kinds of reading.
 */
#include "ops/pieces/numbered_name.h"

#include <algorithm>

namespace tavrin {
namespace {

// Compared with the name's characters after they are lowercased, so this must stay lowercase.
constexpr std::string_view kPart = ".part";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLowercaseLetter(char c) {
    return c >= 'a' && c <= 'z';
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

char Lowercase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether text ends in ".part", letter case ignored.
bool EndsWithPart(std::string_view text) {
    if (text.size() < kPart.size()) return false;
    const std::string_view end = text.substr(text.size() - kPart.size());
    return std::equal(end.begin(), end.end(), kPart.begin(),
                      [](char a, char b) { return Lowercase(a) == b; });
}

}  // namespace

std::optional<NumberedName> ParseNumberedName(std::string_view fileName) {
    std::size_t digits = 0;
    while (digits < fileName.size() && IsDigit(fileName[fileName.size() - 1 - digits])) ++digits;
    if (digits == 0 || digits > kMaxNumberDigits) return std::nullopt;
    const std::string_view key = fileName.substr(0, fileName.size() - digits);
    const std::string number(fileName.substr(key.size()));
    // The key must be longer than ".part" so that NAME is not empty: ".part1" alone reads as
    // nothing.
    if (EndsWithPart(key) && key.size() > kPart.size()) {
        return NumberedName{NumberedForm::Part, std::string(key), number};
    }
    // "a.001" reads here, but "a.01" (too few digits) and ".001" (empty NAME) do not.
    if (digits >= 3 && key.size() > 1 && key.back() == '.') {
        return NumberedName{NumberedForm::Extension, std::string(key), number};
    }
    return std::nullopt;
}

std::vector<NumberedName> SplitNameReadings(std::string_view fileName) {
    std::vector<NumberedName> readings;
    if (ParseNumberedName(fileName)) return readings;
    // Going from the longest suffix down puts the shortest prefix first. The size - 1 bound and
    // the loop test leave at least one prefix character. "xaab" gives "x" with "aab", then "xa"
    // with "ab". Suffixes that mix letters with digits or other characters are skipped.
    const std::size_t longest = std::min(kMaxSplitSuffix, fileName.size() - 1);
    for (std::size_t length = longest; length >= 2 && length < fileName.size(); --length) {
        const std::string_view suffix = fileName.substr(fileName.size() - length);
        NumberedForm form;
        if (std::all_of(suffix.begin(), suffix.end(), IsLowercaseLetter)) {
            form = NumberedForm::SplitLetters;
        } else if (AllDigits(suffix)) {
            form = NumberedForm::SplitDigits;
        } else {
            continue;
        }
        readings.push_back(NumberedName{
            form, std::string(fileName.substr(0, fileName.size() - length)), std::string(suffix)});
    }
    return readings;
}

std::string OriginalOfKey(NumberedForm form, std::string_view key) {
    switch (form) {
        case NumberedForm::Part:
            // A Part key from ParseNumberedName is always longer than ".part", so this cut leaves
            // NAME.
            return std::string(key.substr(0, key.size() - kPart.size()));
        case NumberedForm::Extension:
        case NumberedForm::SplitLetters:
        case NumberedForm::SplitDigits:
            if (key.size() > 1 && key.back() == '.')
                return std::string(key.substr(0, key.size() - 1));
            // An empty string means the prefix names no file, as with GNU's default "x".
            return {};
    }
    // Reached only for a value outside the four forms.
    return {};
}

}  // namespace tavrin
