/*
 * Checks the wildcard file lookups against a throwaway folder. FileExists and FileSizeOf take a
 * path whose last part may hold "?" or "*", DirectoryExists takes a folder, and
 * AnyEntryNameContains looks for a fragment among the names inside a folder. Each test builds its
 * own TempDir and fills it with WriteFile. The table test runs every case under SCOPED_TRACE, so a
 * failing expectation names its pattern.
 */
#include "file_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "temp_dir.h"

namespace tavrin {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(FileSearch, ExistsForRegularFilesByNameOrWildcard) {
    TempDir dir;
    WriteFile(dir / "data.bin", "12345");
    std::filesystem::create_directory(dir / "sub");
    WriteFile(dir / "a[1].txt", "x");

    struct Case {
        std::string pattern;
        bool exists;
    };
    // Only data.bin and a[1].txt are regular files here, so a case comes out true only when its
    // pattern reaches one of them; "dat?.bin" and "*.bin" both do so through data.bin.
    const Case cases[] = {
        {dir / "data.bin", true},
        {dir / "dat?.bin", true},
        {dir / "*.bin", true},
        {dir / "DATA.BIN", false},  // letter case as the file system has it
        {dir / "missing", false},
        {dir / "sub", false},  // a directory is not a file
        {dir / "su?", false},
        {dir / "a[1].txt", true},  // brackets are no wildcard
        {dir / "a1.txt", false},
        {dir.Path() + "/su*/x", false},  // no wildcards in the directory part
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FileExists(c.pattern), c.exists);
    }
}

// Both files would match "a?.bin" read as a pattern, but a1.bin holds 1 byte; a size of 5 shows
// that the file named literally "a?.bin" is taken first.
TEST(FileSearch, ANameHoldingWildcardCharactersMatchesItselfFirst) {
    TempDir dir;
    WriteFile(dir / "a1.bin", "1");
    WriteFile(dir / "a?.bin", "12345");
    EXPECT_EQ(FileSizeOf(dir / "a?.bin"), 5);
    EXPECT_TRUE(FileExists(dir / "a?.bin"));
}

TEST(FileSearch, OldTimeStampsDoNotHideAFile) {
    TempDir dir;
    WriteFile(dir / "old.txt", "x");
    const utimbuf epoch{0, 0};  // 1970
    ASSERT_EQ(::utime((dir / "old.txt").c_str(), &epoch), 0);
    EXPECT_TRUE(FileExists(dir / "old.txt"));
}

TEST(FileSearch, DirectoryExistsAndSizes) {
    TempDir dir;
    WriteFile(dir / "five", "12345");
    EXPECT_TRUE(DirectoryExists(dir.Path()));
    EXPECT_TRUE(DirectoryExists(dir.Path() + "/"));
    EXPECT_FALSE(DirectoryExists(dir / "five"));
    EXPECT_FALSE(DirectoryExists(dir / "none"));
    EXPECT_FALSE(DirectoryExists(""));

    EXPECT_EQ(FileSizeOf(dir / "five"), 5);
    // "fi*" matches only "five", so the wildcard path still gives its 5 bytes.
    EXPECT_EQ(FileSizeOf(dir / "fi*"), 5);
    EXPECT_EQ(FileSizeOf(dir / "none"), 0);
    // A folder counts as no file, so its size reads 0, the same as for a missing path.
    EXPECT_EQ(FileSizeOf(dir.Path()), 0);
}

TEST(FileSearch, AnyEntryHoldingTheFragmentCounts) {
    TempDir dir;
    WriteFile(dir / "1-data.bin-0-ABC", "");
    std::filesystem::create_directory(dir / "keep-x.bin-0-DEF-folder");

    EXPECT_TRUE(AnyEntryNameContains(dir.Path(), "data.bin-0-ABC"));
    // The fragment is still found when the folder has a trailing delimiter and the fragment is in
    // other letter case.
    EXPECT_TRUE(AnyEntryNameContains(dir.Path() + "/", "DATA.BIN-0-abc"));
    EXPECT_TRUE(AnyEntryNameContains(dir.Path(), "x.bin-0-DEF"));
    EXPECT_FALSE(AnyEntryNameContains(dir.Path(), "data.bin-1-ABC"));
    // A missing folder gives false, not an error.
    EXPECT_FALSE(AnyEntryNameContains(dir / "missing", "data"));
}

}  // namespace
}  // namespace tavrin
