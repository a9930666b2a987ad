/*
 * Checks the same file lookups as a portable set that runs on any system. Paths are built with
 * TempDir's "/" operator and passed to std::filesystem through FsPath. The tests cover whether a
 * file exists under a wildcard pattern, that an old write time does not hide a file, folder
 * checks, sizes, and the search for a fragment in entry names. Letter-case cases are left out
 * because the systems differ on them.
 */
#include "ops/files/file_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using testing::FsPath;
using testing::TempDir;
using testing::WriteFile;

TEST(FileSearch, ExistsForRegularFilesByNameOrWildcard) {
    TempDir dir;
    WriteFile(dir / "data.bin", "12345");
    fs::create_directory(FsPath(dir / "sub"));
    WriteFile(dir / "a[1].txt", "x");

    struct Case {
        std::string pattern;
        bool exists;
    };
    const Case cases[] = {
        {dir / "data.bin", true},
        {dir / "dat?.bin", true},
        {dir / "*.bin", true},
        {dir / "missing", false},
        {dir / "sub", false},  // a directory is not a file
        {dir / "su?", false},
        {dir / "a[1].txt", true},  // brackets are no wildcard
        {dir / "a1.txt", false},
        {dir / "su*/x", false},  // no wildcards in the directory part
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FileExists(c.pattern), c.exists);
    }
}

TEST(FileSearch, OldTimeStampsDoNotHideAFile) {
    TempDir dir;
    WriteFile(dir / "old.txt", "x");
    // 1970, before the years a DOS date can hold.
    fs::last_write_time(FsPath(dir / "old.txt"),
                        fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{}));
    // The write time was set to the clock's zero point, and the search must still find the file.
    EXPECT_TRUE(FileExists(dir / "old.txt"));
}

TEST(FileSearch, DirectoryExistsAndSizes) {
    TempDir dir;
    WriteFile(dir / "five", "12345");
    EXPECT_TRUE(DirectoryExists(dir.Path()));
    // dir / "" gives the folder with a trailing delimiter, and that must still count as a folder.
    EXPECT_TRUE(DirectoryExists(dir / ""));
    EXPECT_FALSE(DirectoryExists(dir / "five"));
    EXPECT_FALSE(DirectoryExists(dir / "none"));
    EXPECT_FALSE(DirectoryExists(""));

    EXPECT_EQ(FileSizeOf(dir / "five"), 5);
    EXPECT_EQ(FileSizeOf(dir / "fi*"), 5);
    EXPECT_EQ(FileSizeOf(dir / "none"), 0);
    // A folder is no file, so its size reads 0.
    EXPECT_EQ(FileSizeOf(dir.Path()), 0);
}

TEST(FileSearch, AnyEntryHoldingTheFragmentCounts) {
    TempDir dir;
    WriteFile(dir / "1-data.bin-0-ABC", "");
    fs::create_directory(FsPath(dir / "keep-x.bin-0-DEF-folder"));

    EXPECT_TRUE(AnyEntryNameContains(dir.Path(), "data.bin-0-ABC"));
    // The folder is given with a trailing delimiter and the fragment in other letter case, and it
    // is still found.
    EXPECT_TRUE(AnyEntryNameContains(dir / "", "DATA.BIN-0-abc"));
    EXPECT_TRUE(AnyEntryNameContains(dir.Path(), "x.bin-0-DEF"));
    EXPECT_FALSE(AnyEntryNameContains(dir.Path(), "data.bin-1-ABC"));
    EXPECT_FALSE(AnyEntryNameContains(dir / "missing", "data"));
}

}  // namespace
}  // namespace tavrin
