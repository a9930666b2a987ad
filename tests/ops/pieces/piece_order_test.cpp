/*
 * Checks how `InPieceOrder` reorders a list of paths and how `FirstMissingPiece` finds a gap. In
 * the names the cases use, a piece is "number-base-counter-three letters", optionally followed by
 * the base's extension. Every case is passed through `Native` on both sides before comparing, so
 * the expectations hold with any path delimiter. The table cases show that only a list that is
 * exactly the pieces of one split gets sorted by number, with folders ignored. Every other list
 * comes back in its input order.
 */
#include "ops/pieces/piece_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using Paths = std::vector<std::string>;

// The names 1 to count of one split, in the order a listing sorted as text
// gives them: 1, 10, 11, ..., 2, 3, ...
Paths InTextOrder(const std::string& prefix, int count, const std::string& tail) {
    // Sorting as text puts "10-" before "2-" because '1' < '2'; with count 13 the order is 1, 10,
    // 11, 12, 13, 2, ..., 9.
    Paths paths;
    for (int n = 1; n <= count; ++n) paths.push_back(prefix + std::to_string(n) + "-" + tail);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Builds the same names as `InTextOrder` but leaves them in ascending number order, which is the
// order the sort is expected to produce.
Paths InNumberOrder(const std::string& prefix, int count, const std::string& tail) {
    Paths paths;
    for (int n = 1; n <= count; ++n) paths.push_back(prefix + std::to_string(n) + "-" + tail);
    return paths;
}

// One table row: `what` labels a failure, `given` is passed to `InPieceOrder`, and `expected` is
// what it must return.
struct OrderCase {
    const char* what;
    Paths given;
    Paths expected;
};

// Has no members of its own; it only carries each `OrderCase` to the test body through `GetParam`.
class PieceOrderTest : public ::testing::TestWithParam<OrderCase> {};

// The cases' paths use "/"; each system sees them with its own delimiter.
Paths Native(Paths paths) {
    // Converts each path with `testing::NativePath`, taking `paths` by value so the table itself
    // stays unchanged.
    for (std::string& path : paths) path = testing::NativePath(path);
    return paths;
}

TEST_P(PieceOrderTest, SortsOnlyThePiecesOfOneSplit) {
    // Both sides go through `Native`, so a mismatch in delimiters alone cannot fail the
    // comparison.
    EXPECT_EQ(InPieceOrder(Native(GetParam().given)), Native(GetParam().expected))
        << GetParam().what;
}

// Two stems, counter 0 with KDF and counter 1 with ABC, so the list is not one split; the expected
// list equals the given one.
const Paths kMixedStems = {"/d/2-movie.avi-0-KDF", "/d/1-movie.avi-1-ABC", "/d/1-movie.avi-0-KDF"};
// Only number and base, with no counter or letters, so none of these names counts as a piece.
const Paths kLooksLikePieces = {"/d/10-notes.txt", "/d/9-notes.txt", "/d/1-notes.txt"};

// From "two stems mixed" onwards every expected list equals its given list. Letters past O, lower
// case, leading zeros, number 0, an empty base, a trailing delimiter and a duplicate number each
// make the list not one split.
INSTANTIATE_TEST_SUITE_P(
    Table, PieceOrderTest,
    ::testing::Values(
        OrderCase{"13 pieces by size, listed as text", InTextOrder("/data/", 13, "movie.avi-0-KDF"),
                  InNumberOrder("/data/", 13, "movie.avi-0-KDF")},
        OrderCase{"pieces by lines keep the input's extension",
                  InTextOrder("", 12, "notes.txt-0-HDM.txt"),
                  InNumberOrder("", 12, "notes.txt-0-HDM.txt")},
        OrderCase{"several dots, the extension is the last one",
                  {"3-a.b.c-12-NIA.c", "1-a.b.c-12-NIA.c", "2-a.b.c-12-NIA.c"},
                  {"1-a.b.c-12-NIA.c", "2-a.b.c-12-NIA.c", "3-a.b.c-12-NIA.c"}},
        OrderCase{"a base without extension",
                  {"2-notes-0-OOO", "1-notes-0-OOO"},
                  {"1-notes-0-OOO", "2-notes-0-OOO"}},
        OrderCase{"a base with dashes and digits",
                  {"10-x-1-2-AB-7-ABC", "9-x-1-2-AB-7-ABC"},
                  {"9-x-1-2-AB-7-ABC", "10-x-1-2-AB-7-ABC"}},
        OrderCase{"numbers beyond 32 and 64 bits",
                  {"/d/18446744073709551616-x-0-ABC", "/d/4294967296-x-0-ABC",
                   "/d/4294967295-x-0-ABC", "/d/99999999999999999999999-x-0-ABC"},
                  {"/d/4294967295-x-0-ABC", "/d/4294967296-x-0-ABC",
                   "/d/18446744073709551616-x-0-ABC", "/d/99999999999999999999999-x-0-ABC"}},
        OrderCase{"pieces moved into different folders",
                  {"/b/3-x-0-ABC", "/a/1-x-0-ABC", "/c/2-x-0-ABC"},
                  {"/a/1-x-0-ABC", "/c/2-x-0-ABC", "/b/3-x-0-ABC"}},
        OrderCase{"a gap in the numbers",
                  {"/d/5-x-0-ABC", "/d/2-x-0-ABC"},
                  {"/d/2-x-0-ABC", "/d/5-x-0-ABC"}},
        OrderCase{"two stems mixed", kMixedStems, kMixedStems},
        OrderCase{"one name only looks like a piece", kLooksLikePieces, kLooksLikePieces},
        OrderCase{"one file that is no piece among pieces",
                  {"/d/2-x-0-ABC", "/d/extra.bin", "/d/1-x-0-ABC"},
                  {"/d/2-x-0-ABC", "/d/extra.bin", "/d/1-x-0-ABC"}},
        OrderCase{"by size and by lines of the same stem",
                  {"/d/2-n.txt-0-ABC", "/d/1-n.txt-0-ABC.txt"},
                  {"/d/2-n.txt-0-ABC", "/d/1-n.txt-0-ABC.txt"}},
        OrderCase{"an extension that is not the base's",
                  {"/d/2-n.txt-0-ABC.bak", "/d/1-n.txt-0-ABC.bak"},
                  {"/d/2-n.txt-0-ABC.bak", "/d/1-n.txt-0-ABC.bak"}},
        OrderCase{"the same number twice",
                  {"/a/2-x-0-ABC", "/b/1-x-0-ABC", "/a/1-x-0-ABC"},
                  {"/a/2-x-0-ABC", "/b/1-x-0-ABC", "/a/1-x-0-ABC"}},
        OrderCase{
            "letters after O", {"/d/2-x-0-ABP", "/d/1-x-0-ABP"}, {"/d/2-x-0-ABP", "/d/1-x-0-ABP"}},
        OrderCase{"lower-case letters",
                  {"/d/2-x-0-abc", "/d/1-x-0-abc"},
                  {"/d/2-x-0-abc", "/d/1-x-0-abc"}},
        OrderCase{"letter case differs between names",
                  {"/d/2-X-0-ABC", "/d/1-x-0-ABC"},
                  {"/d/2-X-0-ABC", "/d/1-x-0-ABC"}},
        OrderCase{"leading zeros in the number",
                  {"/d/2-x-0-ABC", "/d/01-x-0-ABC"},
                  {"/d/2-x-0-ABC", "/d/01-x-0-ABC"}},
        OrderCase{
            "piece number 0", {"/d/2-x-0-ABC", "/d/0-x-0-ABC"}, {"/d/2-x-0-ABC", "/d/0-x-0-ABC"}},
        OrderCase{"leading zeros in the counter",
                  {"/d/2-x-01-ABC", "/d/1-x-01-ABC"},
                  {"/d/2-x-01-ABC", "/d/1-x-01-ABC"}},
        OrderCase{"an empty base", {"/d/2--0-ABC", "/d/1--0-ABC"}, {"/d/2--0-ABC", "/d/1--0-ABC"}},
        OrderCase{"a folder name shaped like a piece",
                  {"/d/2-x-0-ABC/", "/d/1-x-0-ABC/"},
                  {"/d/2-x-0-ABC/", "/d/1-x-0-ABC/"}},
        OrderCase{"a single piece", {"/d/7-x-0-ABC"}, {"/d/7-x-0-ABC"}},
        OrderCase{"nothing", {}, {}}));

// The gap found is the lowest number absent from 1 up to the highest present. It is placed in the
// folder of the piece just below it, or of piece 2 when piece 1 is missing. Numbers past the
// highest cannot be told missing, and a list that is not one split yields nothing.
TEST(FirstMissingPiece, NamesTheFirstGapInTheNumbersOfOneSplit) {
    const struct {
        const char* what;
        Paths given;
        // Empty when nothing may be named missing.
        std::optional<std::string> missing;
    } cases[] = {
        {"a gap in the middle", {"/d/4-x-0-ABC", "/d/1-x-0-ABC", "/d/2-x-0-ABC"}, "/d/3-x-0-ABC"},
        {"the first gap of two", {"/d/6-x-0-ABC", "/d/1-x-0-ABC", "/d/3-x-0-ABC"}, "/d/2-x-0-ABC"},
        {"piece 1 missing, beside piece 2", {"/d/3-x-0-ABC", "/e/2-x-0-ABC"}, "/e/1-x-0-ABC"},
        {"beside the piece below it", {"/a/1-x-0-ABC", "/b/3-x-0-ABC"}, "/a/2-x-0-ABC"},
        {"pieces by lines", {"1-n.txt-0-ABC.txt", "3-n.txt-0-ABC.txt"}, "2-n.txt-0-ABC.txt"},
        {"past 9, 99 and 64 bits", {"/d/18446744073709551617-x-0-ABC"}, "/d/1-x-0-ABC"},
        {"all there, in any order", InTextOrder("/d/", 101, "x-0-ABC"), std::nullopt},
        {"the last piece cannot be told missing", {"/d/1-x-0-ABC"}, std::nullopt},
        {"not one split: two stems", {"/d/1-x-0-ABC", "/d/3-x-0-ABD"}, std::nullopt},
        {"not one split: no piece", {"/d/1-x-0-ABC", "/d/3.bin"}, std::nullopt},
        {"not one split: a number twice",
         {"/d/1-x-0-ABC", "/e/1-x-0-ABC", "/d/3-x-0-ABC"},
         std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Labels any failure inside this iteration with the case's description.
        SCOPED_TRACE(c.what);
        const std::optional<std::string> missing = FirstMissingPiece(Native(c.given));
        // Only a present expectation needs `NativePath`; `std::nullopt` compares as is.
        EXPECT_EQ(missing,
                  c.missing ? std::optional(testing::NativePath(*c.missing)) : std::nullopt);
    }
    // Counting on from a gap-free run across a carry: 1 to 9, 11.
    Paths carry = InNumberOrder("", 11, "x-0-ABC");
    // Index 9 of 1 to 11 holds "10-x-0-ABC", so the list becomes 1 to 9 and 11.
    carry.erase(carry.begin() + 9);
    // The names have no folder, so no delimiter conversion is needed before comparing.
    EXPECT_EQ(FirstMissingPiece(carry), std::optional<std::string>("10-x-0-ABC"));
}

}  // namespace
}  // namespace tavrin
