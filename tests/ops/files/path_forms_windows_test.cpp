// Windows paths in the forms the system itself takes: "\\?\" paths, which
// it takes as written and which may be longer than 260 characters, and
// wildcards that match the names themselves, never the short 8.3 aliases
// the system keeps beside them.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

#include "ops/files/absolute_path.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/wide_text_windows.h"
#include "ops/join/join_files.h"
#include "ops/split/split_by_size.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::PatternBytes;
using testing::ReadFile;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

// "\\?\" before an absolute drive path: the system takes it as written.
std::string AsWritten(const std::string& path) {
    return "\\\\?\\" + path;
}

TEST(WindowsPathForms, WildcardsMatchTheNamesNotTheirShortAliases) {
    TempDir dir;
    // "B.BINX" has no 8.3 form, so the system gives it an alias such as
    // "B~1.BIN", which its own search matches against "*.bin" too.
    WriteFile(dir / "b.binx", "12345");
    struct Case {
        std::string pattern;
        bool exists;
        std::int64_t size;
    };
    const Case onlyTheLongerName[] = {
        {dir / "*.bin", false, 0},             // what the alias matches
        {dir / "b.bin", false, 0},             // nothing of that name
        {dir / "?.BIN", false, 0},             // one character, not four
        {dir / "*.BINX", true, 5},             // letter case ignored
        {dir / "b.*", true, 5},                // any extension
        {AsWritten(dir / "*.binx"), true, 5},  // the "?" of "\\?\" is none
    };
    for (const Case& c : onlyTheLongerName) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FileExists(c.pattern), c.exists);
        EXPECT_EQ(FileSizeOf(c.pattern), c.size);
    }
    WriteFile(dir / "b.bin", "123");
    EXPECT_TRUE(FileExists(dir / "*.bin"));
    EXPECT_EQ(FileSizeOf(dir / "*.bin"), 3);
}

TEST(WindowsPathForms, PathsTakenAsWrittenAreAbsoluteAlreadyAndExist) {
    TempDir dir;
    WriteFile(dir / "a.bin", "a");
    const std::string asWritten = AsWritten(dir / "a.bin");
    EXPECT_EQ(AbsolutePath(asWritten), asWritten);
    EXPECT_EQ(FullPathOf(asWritten), asWritten);
    EXPECT_TRUE(EntryExists(asWritten));
    EXPECT_FALSE(EntryExists(AsWritten(dir / "none.bin")));
    EXPECT_FALSE(EntryExists(AsWritten(dir / "*.bin")));  // a wildcard in the name names nothing
}

// A split and a join in a folder reached by a "\\?\" path longer than the
// 260 characters other paths are held to without the system's consent.
TEST(WindowsPathForms, SplitAndJoinInALongFolderTakenAsWritten) {
    TempDir dir;
    std::string deep = AsWritten(dir.Path());
    while (deep.size() < 300) {
        deep += "\\folder-with-a-long-name-" + std::to_string(deep.size());
        ASSERT_TRUE(::CreateDirectoryW(WideFromUtf8(deep).c_str(), nullptr)) << deep;
    }
    const std::string input = deep + "\\in.bin";
    WriteFile(input, PatternBytes(10));
    const std::string pieces = deep + "\\pieces";
    ASSERT_TRUE(::CreateDirectoryW(WideFromUtf8(pieces).c_str(), nullptr));
    RecordingProgress progress;
    RecordingNotifier notifier;
    ASSERT_TRUE(RequestSplitBySize({input, pieces, "4", SizeUnit::Bytes}, progress, notifier))
        << (notifier.messages.empty() ? "" : notifier.messages.back());
    // The pieces and manifest, each reported by its "\\?\" path.
    ASSERT_EQ(progress.written.size(), 4u);
    for (const std::string& written : progress.written) {
        EXPECT_EQ(written.rfind(pieces + "\\", 0), 0u) << written;
    }

    // The manifest stands for its pieces, each found and verified there.
    const std::string output = deep + "\\joined.bin";
    JoinRequest join{{progress.written.back()}, output};
    ASSERT_TRUE(RequestJoin(join, progress, notifier)) << notifier.messages.back();
    EXPECT_EQ(ReadFile(output), PatternBytes(10));
    // Now there, it is kept unless it may be replaced.
    RecordingNotifier again;
    EXPECT_FALSE(RequestJoin(join, progress, again));
    EXPECT_EQ(again.messages, std::vector<std::string>{"\"" + output + "\" already exists."});
    join.existing = ExistingFile::Replace;
    EXPECT_TRUE(RequestJoin(join, progress, again));
}

}  // namespace
}  // namespace tavrin
