// The names other tools give their pieces, and their order: the place of
// each name in its set and the name at each place, GNU split's widening
// suffixes included.
#include "ops/pieces/numbered_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ops/pieces/numbered_sequence.h"
#include "ops/pieces/set_file_name.h"

namespace tavrin {
namespace {

// ParseNumberedName accepts a number after a dot with three or four digits, but not with two or
// ten. It also accepts part or Part followed by digits, padded or not. The key is the name up to
// the number, and OriginalOfKey drops the final dot or part from it. A name with no stem, or with
// no number after part, is not read.
TEST(NumberedNameTest, NamesThatSayWhatTheyAreAndNoOthers) {
    const struct {
        const char* name;
        std::optional<NumberedForm> form;
        const char* key;
        const char* original;
    } cases[] = {
        {"data.bin.001", NumberedForm::Extension, "data.bin.", "data.bin"},
        {"data.bin.000", NumberedForm::Extension, "data.bin.", "data.bin"},
        {"data.7z.1000", NumberedForm::Extension, "data.7z.", "data.7z"},
        {"data.bin.part1", NumberedForm::Part, "data.bin.part", "data.bin"},
        {"data.bin.Part01", NumberedForm::Part, "data.bin.Part", "data.bin"},
        {"x.part.001", NumberedForm::Extension, "x.part.", "x.part"},
        {"data.bin.01", std::nullopt, "", ""},          // two digits: GNU's, if anyone's
        {"data.bin.0000000001", std::nullopt, "", ""},  // ten digits: nobody's
        {".001", std::nullopt, "", ""},
        {".part1", std::nullopt, "", ""},
        {"photo2024", std::nullopt, "", ""},
        {"data.bin.part", std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<NumberedName> read = ParseNumberedName(c.name);
        ASSERT_EQ(read.has_value(), c.form.has_value());
        if (!read) continue;
        EXPECT_EQ(read->form, *c.form);
        EXPECT_EQ(read->key, c.key);
        EXPECT_EQ(OriginalOfKey(read->form, read->key), c.original);
    }
}

TEST(NumberedNameTest, SplitReadingsOfferEveryPrefixShortestFirst) {
    // Collects the key of each reading, in the order SplitNameReadings returns them.
    const auto keys = [](const std::string& name) {
        std::vector<std::string> found;
        for (const NumberedName& reading : SplitNameReadings(name)) found.push_back(reading.key);
        return found;
    };
    // A reading splits the name into a nonempty key and a suffix of at least two letters or
    // digits. "xaaa" therefore reads as x with aaa and as xa with aa, while "xab" cannot be xa
    // with a one-letter suffix.
    EXPECT_EQ(keys("xab"), (std::vector<std::string>{"x"}));
    EXPECT_EQ(keys("xaaa"), (std::vector<std::string>{"x", "xa"}));
    EXPECT_EQ(keys("data.bin.aa"), (std::vector<std::string>{"data.bin."}));
    EXPECT_EQ(keys("x00"), (std::vector<std::string>{"x"}));
    // A name that ParseNumberedName accepts gets no split readings.
    EXPECT_EQ(keys("data.bin.001"), std::vector<std::string>{});  // that one says what it is
    EXPECT_EQ(keys("Ab"), std::vector<std::string>{});
    EXPECT_EQ(keys("x1"), std::vector<std::string>{});
    // OriginalOfKey gives an original only for a key ending in a dot, such as data.bin.; x and
    // part_ give none.
    EXPECT_EQ(OriginalOfKey(NumberedForm::SplitLetters, "x"), "");
    EXPECT_EQ(OriginalOfKey(NumberedForm::SplitLetters, "data.bin."), "data.bin");
    EXPECT_EQ(OriginalOfKey(NumberedForm::SplitDigits, "part_"), "");
}

TEST(NumberedSequenceTest, PlacesCountByNumberAndNamesComeBackAsWritten) {
    const struct {
        const char* what;
        NumberedSequence sequence;
        const char* name;
        std::optional<std::uint64_t> place;
        // width lets NameAt rebuild padding, as in part09 and .000.
        std::size_t width;  // of the number as written
    } cases[] = {
        {"part10 after part9", {NumberedForm::Part, "d.part"}, "d.part10", 10, 2},
        {"padded parts", {NumberedForm::Part, "d.part"}, "d.part09", 9, 2},
        {"7-Zip past 999", {NumberedForm::Extension, "d."}, "d.1000", 1000, 4},
        {"from .000", {NumberedForm::Extension, "d."}, "d.000", 0, 3},
        {"another key", {NumberedForm::Extension, "d."}, "e.001", std::nullopt, 3},
        {"GNU's first", {NumberedForm::SplitLetters, "x", 2}, "xaa", 0, 2},
        {"GNU's last of two letters", {NumberedForm::SplitLetters, "x", 2}, "xyz", 649, 2},
        {"GNU widened", {NumberedForm::SplitLetters, "x", 2}, "xzaaa", 650, 4},
        {"GNU widened twice", {NumberedForm::SplitLetters, "x", 2}, "xzzaaaa", 650 + 16900, 6},
        {"GNU three letters, not widened",
         {NumberedForm::SplitLetters, "x", 2},
         "xaab",
         std::nullopt,
         3},
        {"GNU -a 3", {NumberedForm::SplitLetters, "x", 3}, "xaab", 1, 3},
        {"GNU -d", {NumberedForm::SplitDigits, "x", 2}, "x89", 89, 2},
        {"GNU -d widened", {NumberedForm::SplitDigits, "x", 2}, "x9000", 90, 4},
        {"GNU -d widened again", {NumberedForm::SplitDigits, "x", 2}, "x990000", 990, 6},
        {"letters are not digits", {NumberedForm::SplitDigits, "x", 2}, "xab", std::nullopt, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.sequence.PlaceOf(c.name), c.place);
        if (c.place) {
            EXPECT_EQ(c.sequence.NameAt(*c.place, c.width), c.name);
        }
    }
}

// GNU split names its pieces so, and the sequence must agree with it at
// every place where a length runs out.
TEST(NumberedSequenceTest, GnuSplitsWideningIsFollowedPlaceByPlace) {
    const NumberedSequence letters(NumberedForm::SplitLetters, "x", 2);
    // Every place up to 5 past the second widening must read back to itself and sort after the
    // name before it.
    for (std::uint64_t place = 0; place < 650 + 16900 + 5; ++place) {
        const std::string name = letters.NameAt(place, 2);
        ASSERT_EQ(letters.PlaceOf(name), place) << name;
        if (place > 0) {
            ASSERT_LT(letters.NameAt(place - 1, 2), name);  // a glob's order too
        }
    }
    const NumberedSequence digits(NumberedForm::SplitDigits, "x", 2);
    // Digits widen at 90 to 9 plus three digits, and that run ends at 989 as x9899.
    EXPECT_EQ(digits.NameAt(89, 2), "x89");
    EXPECT_EQ(digits.NameAt(90, 2), "x9000");
    EXPECT_EQ(digits.NameAt(989, 2), "x9899");
    EXPECT_EQ(digits.NameAt(990, 2), "x990000");
}

TEST(NumberedNameTest, ChecksumListsAreKnownByNameAndOurManifestStaysOurs) {
    const struct {
        const char* name;
        SetFileKind kind;
        ChecksumListKind list;
        const char* listFor;
    } cases[] = {
        {"data.bin.crc", SetFileKind::ChecksumList, ChecksumListKind::FileManagerCrc, "data.bin"},
        {"data.SFV", SetFileKind::ChecksumList, ChecksumListKind::Sfv, "data"},
        {"data.bin.md5", SetFileKind::ChecksumList, ChecksumListKind::Md5, "data.bin"},
        {"MD5SUMS", SetFileKind::ChecksumList, ChecksumListKind::Md5, ""},
        {"sha1sums", SetFileKind::ChecksumList, ChecksumListKind::Sha1, ""},
        {"SHA256SUMS", SetFileKind::ChecksumList, ChecksumListKind::Sha256, ""},
        {"data.bin.sha256", SetFileKind::ChecksumList, ChecksumListKind::Sha256, "data.bin"},
        {"data.bin.sha512", SetFileKind::ChecksumList, ChecksumListKind::Sha512, "data.bin"},
        {"movie.avi-0-KDF.sha256", SetFileKind::Manifest, ChecksumListKind::Sha256, ""},
        {"data.bin.001", SetFileKind::NumberedPiece, ChecksumListKind::Sha256, ""},
        {"xaa", SetFileKind::Other, ChecksumListKind::Sha256, ""},
        {".md5", SetFileKind::Other, ChecksumListKind::Sha256, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SetFileName named = NameOfSetFile(c.name);
        EXPECT_EQ(named.kind, c.kind);
        // listKind and listFor are checked only for checksum lists.
        if (c.kind != SetFileKind::ChecksumList) continue;
        EXPECT_EQ(named.listKind, c.list);
        EXPECT_EQ(named.listFor, c.listFor);
    }
}

}  // namespace
}  // namespace tavrin
