// The names other tools give the pieces of a file they cut: "NAME.001",
// "NAME.002", ... (7-Zip's volumes, file managers, older splitters),
// "NAME.part1" or "NAME.part01", and GNU split's "<prefix>aa", "<prefix>ab",
// ... or, with -d, "<prefix>00", "<prefix>01", ...
//
// The first two forms say what they are. GNU split's names do not: any
// name ending in two lowercase letters or two digits reads as one, and
// where its prefix ends is not written anywhere. Those readings are only
// offered here; whether a file is such a piece is for the set's rules to
// decide from what lies beside it (ops/sets).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

enum class NumberedForm {
    Extension,     // "NAME.001": three digits or more
    Part,          // "NAME.part1", "NAME.part01"
    SplitLetters,  // GNU split: "xaa", "xab", ...
    SplitDigits,   // GNU split -d: "x00", "x01", ...
};

// Numbers longer than this are no piece's: nine digits are a billion pieces.
inline constexpr std::size_t kMaxNumberDigits = 9;
// GNU split's suffixes grow by two each time a length is used up; twelve
// letters are far more pieces than any folder holds.
inline constexpr std::size_t kMaxSplitSuffix = 12;

struct NumberedName {
    NumberedForm form = NumberedForm::Extension;
    std::string key;     // all that precedes the number: "data.bin.", "data.bin.part", "x"
    std::string number;  // as written: "001", "3", "ab"
};

// The reading of a file name in one of the forms that say what they are:
// "NAME.<3 to 9 digits>" or "NAME.part<1 to 9 digits>" ("part" in any
// letter case), NAME not empty. Nothing for any other name.
std::optional<NumberedName> ParseNumberedName(std::string_view fileName);

// Every way the file name reads as a GNU split piece: a prefix of at least
// one character and a suffix of 2 to kMaxSplitSuffix lowercase letters, or
// of digits, the shortest prefix first. None for a name ParseNumberedName
// reads.
std::vector<NumberedName> SplitNameReadings(std::string_view fileName);

// The name the pieces of that key propose for the file they were cut from:
// "data.bin" for "data.bin." and "data.bin.part"; for GNU split's, the
// prefix without a last "." when it ends in one ("data.bin." of "split
// data.bin data.bin."), and none for any other prefix (GNU's own "x" names
// no file).
std::string OriginalOfKey(NumberedForm form, std::string_view key);

}  // namespace tavrin
