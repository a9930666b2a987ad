/*
 * Checks the stem `UniquePieceStem` picks for a base name in a folder: base, a counter starting at
 * 0, and three letters from A to O. A candidate counts as taken when the folder holds "1-" plus
 * that stem as any kind of entry, with any time, or with its letters in lower case. Once every
 * counter-0 candidate is taken, the counter moves to 1.
 */
#include "ops/pieces/piece_stem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using testing::FsPath;
using testing::TempDir;
using testing::WriteFile;

TEST(PieceStem, BaseNameCounterAndThreeLettersFromAToO) {
    TempDir dir;
    const std::regex shape(R"(report\.doc-0-[A-O]{3})");
    std::set<char> seen;
    // Nothing is written between calls, so every stem stays at counter 0. The 300 stems draw 900
    // letters in all.
    for (int i = 0; i < 300; ++i) {
        const std::string stem = UniquePieceStem("report.doc", dir.Path());
        ASSERT_TRUE(std::regex_match(stem, shape)) << stem;
        // "report.doc-0-" is 13 characters, so this takes just the three letters.
        seen.insert(stem.begin() + 13, stem.end());
    }
    // A to O is 15 letters.
    EXPECT_EQ(seen.size(), 15u);  // every letter of the alphabet turns up
    EXPECT_TRUE(
        std::regex_match(UniquePieceStem("notes", dir.Path()), std::regex(R"(notes-0-[A-O]{3})")));
    // A folder given with a trailing delimiter must work like one without.
    EXPECT_TRUE(
        std::regex_match(UniquePieceStem("a.b.c", dir / ""), std::regex(R"(a\.b\.c-0-[A-O]{3})")));
}

// Every candidate with counter 0 is made taken by an entry of the given
// kind; the stem must move on to counter 1.
void ExpectCounterZeroTaken(const std::function<void(const std::string&)>& makeEntry) {
    TempDir dir;
    // 15 × 15 × 15 = 3375 entries, one for each counter-0 candidate.
    for (char a = 'A'; a <= 'O'; ++a) {
        for (char b = 'A'; b <= 'O'; ++b) {
            for (char c = 'A'; c <= 'O'; ++c) {
                makeEntry(dir / ("1-data.bin-0-" + std::string{a, b, c}));
            }
        }
    }
    const std::string stem = UniquePieceStem("data.bin", dir.Path());
    EXPECT_TRUE(std::regex_match(stem, std::regex(R"(data\.bin-1-[A-O]{3})"))) << stem;
}

TEST(PieceStem, AnyEntryHoldingTheCandidateMakesItTaken) {
    ExpectCounterZeroTaken([](const std::string& path) { WriteFile(path, ""); });
    ExpectCounterZeroTaken([](const std::string& path) { fs::create_directory(FsPath(path)); });
    ExpectCounterZeroTaken([](const std::string& path) {
        WriteFile(path, "");
        // Sets the time to the epoch, so being taken cannot depend on the entry being recent.
        fs::last_write_time(FsPath(path),
                            fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{}));
    });
    ExpectCounterZeroTaken([](const std::string& path) {
        std::string lower = path;
        const auto dash = lower.rfind('-');
        // In ASCII, adding 32 turns 'A'..'O' into 'a'..'o'; only the letters after the last '-'
        // change.
        for (auto i = dash + 1; i < lower.size(); ++i) lower[i] = static_cast<char>(lower[i] + 32);
        WriteFile(lower, "");
    });
}

TEST(PieceStem, MissingDirectoryTakesTheFirstCandidate) {
    TempDir dir;
    // "none" is never created.
    EXPECT_TRUE(
        std::regex_match(UniquePieceStem("x", dir / "none"), std::regex(R"(x-0-[A-O]{3})")));
}

}  // namespace
}  // namespace tavrin
