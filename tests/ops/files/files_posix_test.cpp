// File access, searches, error texts and paths on POSIX systems only:
// letter case as the file system has it, names that hold "?", the proc
// file system, strerror's words and "/" paths.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(FileSearch, LetterCaseCountsAsTheFileSystemHasIt) {
    TempDir dir;
    WriteFile(dir / "data.bin", "12345");
    EXPECT_TRUE(FileExists(dir / "data.bin"));
    EXPECT_FALSE(FileExists(dir / "DATA.BIN"));
    EXPECT_FALSE(FileExists(dir / "DAT?.bin"));
    EXPECT_EQ(FileSizeOf(dir / "Data.bin"), 0);
}

TEST(FileSearch, ANameHoldingWildcardCharactersMatchesItselfFirst) {
    TempDir dir;
    WriteFile(dir / "a1.bin", "1");
    WriteFile(dir / "a?.bin", "12345");
    EXPECT_EQ(FileSizeOf(dir / "a?.bin"), 5);
    EXPECT_TRUE(FileExists(dir / "a?.bin"));
}

TEST(FileStreams, CopiesWholeFilesOfTheProcFileSystem) {
    // The kernel copies nothing from these; the buffer loop must take over.
    TempDir dir;
    InputFile input("/proc/self/status");
    OutputFile output(dir / "status");
    EXPECT_GT(CopyToEnd(input, output), 0);
    output.Close();
    EXPECT_NE(ReadFile(dir / "status").find("Name:"), std::string::npos);
}

TEST(ErrorText, ReasonLosesTrailingBlanksAndFullStops) {
    EXPECT_EQ(ReasonText(ENOENT), "No such file or directory");
    EXPECT_EQ(FullPathOf("/a/./b/../c"), "/a/c");
    EXPECT_EQ(FullPathOf("/abs"), "/abs");
    EXPECT_EQ(FullPathOf("rel")[0], '/');
}

TEST(PathRules, NativeStyleOnThisSystemIsPosix) {
    EXPECT_EQ(kNativePathStyle, PathStyle::Posix);
    EXPECT_EQ(DirectoryPart("/data/movie.avi"), "/data");
}

}  // namespace
}  // namespace tavrin
