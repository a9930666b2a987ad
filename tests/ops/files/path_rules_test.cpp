#include "ops/files/path_rules.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

struct PathCase {
    const char* path;
    const char* name;
    const char* dir;
    const char* ext;
};

// Windows grammar: "\" delimits (and "/", which the system takes for it), a drive
// prefix ends in ":".
const PathCase kWindowsCases[] = {
    {"C:\\data\\x.bin", "x.bin", "C:\\data", ".bin"},
    {"C:\\x.bin", "x.bin", "C:\\", ".bin"},
    {"\\x.bin", "x.bin", "\\", ".bin"},
    {"x.bin", "x.bin", "", ".bin"},
    {"C:x.bin", "x.bin", "C:", ".bin"},
    {"\\\\server\\share", "share", "\\\\server", ""},
    {"C:\\data\\", "", "C:\\data", ""},
    {"C:\\a.b\\notes", "notes", "C:\\a.b", ""},
    {"a.b.c", "a.b.c", "", ".c"},
    // "/" for "\", as the system takes it
    {"dir/with/slashes.txt", "slashes.txt", "dir/with", ".txt"},
    {"C:/data/x.bin", "x.bin", "C:/data", ".bin"},
    {"C:/x.bin", "x.bin", "C:/", ".bin"},
    {"C:\\data/sub\\x.bin", "x.bin", "C:\\data/sub", ".bin"},
    // Network shares, and paths the system takes as written ("\\?\"; its
    // "?" is no wildcard): the folder of a file on a share's root is the
    // share itself, as the system takes it with or without a "\" after it.
    {"\\\\host\\share\\x.bin", "x.bin", "\\\\host\\share", ".bin"},
    {"\\\\?\\C:\\x\\y.bin", "y.bin", "\\\\?\\C:\\x", ".bin"},
    {"\\\\?\\C:\\y.bin", "y.bin", "\\\\?\\C:\\", ".bin"},
    {"\\\\?\\UNC\\host\\share\\x.bin", "x.bin", "\\\\?\\UNC\\host\\share", ".bin"},
};

// POSIX grammar: "/" only; a colon or backslash is an ordinary character.
const PathCase kPosixCases[] = {
    {"/data/x.bin", "x.bin", "/data", ".bin"},
    {"/x.bin", "x.bin", "/", ".bin"},
    {"x.bin", "x.bin", "", ".bin"},
    {"rel/dir/x", "x", "rel/dir", ""},
    {"/data/", "", "/data", ""},
    {"//x", "x", "//", ""},
    {"/a.b/notes", "notes", "/a.b", ""},
    {"C:\\x.tar.gz", "C:\\x.tar.gz", "", ".gz"},
    {"/dir/.hidden", ".hidden", "/dir", ".hidden"},
};

TEST(PathRules, WindowsStyle) {
    for (const PathCase& c : kWindowsCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNamePart(c.path, PathStyle::Windows), c.name);
        EXPECT_EQ(DirectoryPart(c.path, PathStyle::Windows), c.dir);
        EXPECT_EQ(ExtensionOf(c.path, PathStyle::Windows), c.ext);
    }
}

TEST(PathRules, PosixStyle) {
    for (const PathCase& c : kPosixCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNamePart(c.path, PathStyle::Posix), c.name);
        EXPECT_EQ(DirectoryPart(c.path, PathStyle::Posix), c.dir);
        EXPECT_EQ(ExtensionOf(c.path, PathStyle::Posix), c.ext);
    }
}

TEST(PathRules, TrailingDelimiterIsAddedOnce) {
    EXPECT_EQ(WithTrailingDelimiter("/data", PathStyle::Posix), "/data/");
    EXPECT_EQ(WithTrailingDelimiter("/data/", PathStyle::Posix), "/data/");
    EXPECT_EQ(WithTrailingDelimiter("/", PathStyle::Posix), "/");
    EXPECT_EQ(WithTrailingDelimiter("", PathStyle::Posix), "/");
    EXPECT_EQ(WithTrailingDelimiter("C:\\data", PathStyle::Windows), "C:\\data\\");
    EXPECT_EQ(WithTrailingDelimiter("D:\\", PathStyle::Windows), "D:\\");
    EXPECT_EQ(WithTrailingDelimiter("/data", PathStyle::Windows), "/data\\");
    EXPECT_EQ(WithTrailingDelimiter("C:/data/", PathStyle::Windows), "C:/data/");
}

// Windows' file systems ignore letter case, POSIX systems' do not; bytes
// beyond ASCII are compared as they are on both.
TEST(PathRules, FileNamesAreComparedAsTheSystemComparesThem) {
    struct NameCase {
        const char* a;
        const char* b;
        bool sameOnWindows;
        bool sameOnPosix;
    };
    const NameCase cases[] = {
        {"data.bin.001", "data.bin.001", true, true},
        {"DATA.BIN.001", "data.bin.001", true, false},
        {"Data.Bin.Part1", "data.bin.part1", true, false},
        {"data.bin.001", "data.bin.0010", false, false},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false, false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(SameFileName(c.a, c.b, PathStyle::Windows), c.sameOnWindows);
        EXPECT_EQ(SameFileName(c.a, c.b, PathStyle::Posix), c.sameOnPosix);
        EXPECT_EQ(FileNameKey(c.a, PathStyle::Windows) == FileNameKey(c.b, PathStyle::Windows),
                  c.sameOnWindows);
        const bool native =
            kNativePathStyle == PathStyle::Windows ? c.sameOnWindows : c.sameOnPosix;
        EXPECT_EQ(!FileNameOrder()(c.a, c.b) && !FileNameOrder()(c.b, c.a), native);
    }
    EXPECT_TRUE(FileNameStartsWith("DATA.bin.001", "data.BIN.", PathStyle::Windows));
    EXPECT_FALSE(FileNameStartsWith("DATA.bin.001", "data.BIN.", PathStyle::Posix));
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

// A stranger's name in a message can neither break its line nor act on a
// terminal: C0 controls, DEL and UTF-8's C1 controls shown as codes; other
// characters, accented ones included (whose UTF-8 bytes may be 0x80-0x9F
// after another lead byte), as they are.
TEST(PathRules, PrintableNamesShowControlCharactersAsCodes) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"plain.bin", "plain.bin"},
        {"a\nb\x1b[2J.bin", "a\\x0ab\\x1b[2J.bin"},
        {"del\x7f", "del\\x7f"},
        {"csi\xc2\x9b" "2J", "csi\\xc2\\x9b2J"},
        {"nbsp\xc2\xa0ok", "nbsp\xc2\xa0ok"},
        {"\xc5\x9b" "wiat.bin", "\xc5\x9b" "wiat.bin"},  // ś: 0x9B after another lead byte
        {"end\xc2", "end\xc2"},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableName(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace tavrin
