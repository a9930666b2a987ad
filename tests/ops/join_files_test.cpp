/*
 * Drives RequestJoin on real files with two-field requests that hold only the entries and the
 * output, so the request's defaults apply. Those defaults replace an existing output, as
 * ReplacesAnExistingOutput shows. The tests check the joined bytes, notices, progress positions
 * and folder contents through the fixture's dir_, output_ and recording sinks, and catch file
 * errors with JoinFailing. An entry that cannot be opened ends the join with the bytes already
 * copied still in the output. An output that cannot be created throws before anything is shown.
 */
#include "join_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_errors.h"
#include "join_files_fixture.h"
#include "path_rules.h"
#include "pieces_in_order.h"
#include "split_by_size.h"
#include "system_reasons.h"
#include "temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using testing::Failure;
using testing::FsPath;
using testing::NativePath;
using testing::PatternBytes;
using testing::PiecesInOrder;
using testing::ReadFile;
using testing::ReasonFor;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

TEST_F(JoinFilesTest, PiecesOfASplitBySizeJoinBackInNumberOrder) {
    struct Case {
        std::size_t fileSize;
        std::string sizeText;
        int unitIndex;
        std::size_t pieceCount;
    };
    // 10000 bytes by 3000 gives 4 pieces. 36 by 12 gives three full pieces and an empty fourth.
    // The third case splits 1000003 bytes into 17 pieces.
    const Case cases[] = {
        {10000, "3000", 0, 4},
        {36, "12", 0, 4},  // a whole multiple: the last piece is empty
        {1000003, "60", 1, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileSize) + " by " + c.sizeText);
        TempDir in, pieces, out;
        const std::string contents = PatternBytes(c.fileSize, 7);
        WriteFile(in / "in.bin", contents);
        RecordingProgress progress;
        RecordingNotifier notifier;
        RequestSplitBySize({in / "in.bin", pieces.Path(), c.sizeText, c.unitIndex}, progress,
                           notifier);
        const std::vector<std::string> files = PiecesInOrder(pieces.Path());
        ASSERT_EQ(files.size(), c.pieceCount);

        // The shared notifier collects the split's "Done" and then the join's "Done.".
        RequestJoin({files, out / "whole.bin"}, progress, notifier);
        EXPECT_EQ(notifier.messages, (std::vector<std::string>{"Done", "Done."}));
        EXPECT_EQ(ReadFile(out / "whole.bin"), contents);
    }
}

TEST_F(JoinFilesTest, OutputIsTheEntriesOneAfterAnother) {
    const std::string a = Make("a.bin", PatternBytes(70000, 1));
    const std::string b = Make("b.bin", PatternBytes(1000, 2));
    const std::string empty = Make("empty.bin", "");
    struct Case {
        const char* label;
        std::vector<std::string> files;
        std::string joined;
    };
    const Case cases[] = {
        {"two files", {a, b}, ReadFile(a) + ReadFile(b)},
        {"the same file twice", {b, a, b}, ReadFile(b) + ReadFile(a) + ReadFile(b)},
        {"an empty file in the middle", {a, empty, b}, ReadFile(a) + ReadFile(b)},
        {"one file", {a}, ReadFile(a)},
        {"only empty files", {empty, empty}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingProgress progress;
        RecordingNotifier notifier;
        // With no existing-file choice given, each case still overwrites the output the previous
        // case left.
        RequestJoin({c.files, output_}, progress, notifier);
        EXPECT_EQ(ReadFile(output_), c.joined);
        EXPECT_EQ(notifier.messages, std::vector<std::string>{"Done."});
    }
}

TEST_F(JoinFilesTest, ReplacesAnExistingOutput) {
    const std::string a = Make("a.bin", "short");
    Make("joined.bin", PatternBytes(5000));
    RequestJoin({{a, a}, output_}, progress_, notifier_);
    EXPECT_EQ(ReadFile(output_), "shortshort");
}

TEST_F(JoinFilesTest, ProgressFollowsTheEntryNumberAndIsHiddenAfterwards) {
    struct Case {
        std::size_t count;
        std::vector<int> positions;
    };
    // The positions are 100*i/(n-1) rounded, so for 9 entries 12.5 becomes 12 and 37.5 becomes 38.
    const Case cases[] = {
        {1, {0, 100}},
        {2, {0, 100}},
        {3, {0, 50, 100}},
        {7, {0, 17, 33, 50, 67, 83, 100}},
        {9, {0, 12, 25, 38, 50, 62, 75, 88, 100}},  // halves go to the even neighbour
    };
    const std::string a = Make("a.bin", "abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        RecordingProgress progress;
        RecordingNotifier notifier;
        RequestJoin({std::vector<std::string>(c.count, a), output_}, progress, notifier);
        EXPECT_EQ(progress.positions, c.positions);
        EXPECT_EQ(progress.showCalls, 1);
        EXPECT_FALSE(progress.visible);
        EXPECT_EQ(progress.position, 0);
    }
}

TEST_F(JoinFilesTest, ChecksEndTheRequestWithTheirNoticeAndCreateNothing) {
    const std::string a = Make("a.bin", "abc");
    struct Case {
        const char* label;
        std::vector<std::string> files;
        std::string output;
        std::string notice;
    };
    // With both the list and the output wrong, only the empty-list notice appears, so the list is
    // checked first.
    const Case cases[] = {
        {"empty list", {}, output_, "Select some files to join"},
        {"empty list, bad output too", {}, "", "Select some files to join"},
        {"bare file name", {a}, "tavrin-join-bare.bin", "Can not determine output file/dir."},
        {"empty output", {a}, "", "Can not determine output file/dir."},
        {"missing folder", {a}, dir_ / "none/joined.bin", "Can not determine output file/dir."},
        {"folder is a file",
         {a},
         a + NativePath("/joined.bin"),
         "Can not determine output file/dir."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingProgress progress;
        RecordingNotifier notifier;
        RequestJoin({c.files, c.output}, progress, notifier);
        EXPECT_EQ(notifier.messages, std::vector<std::string>{c.notice});
        EXPECT_EQ(progress.showCalls, 0);
        EXPECT_TRUE(progress.positions.empty());
        EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"a.bin"});
    }
    // A bare name would land in the current directory, so that place is checked as well.
    EXPECT_FALSE(fs::exists("tavrin-join-bare.bin"));
}

TEST_F(JoinFilesTest, OutputAmongTheInputsIsRefusedUnderAnySpelling) {
    const std::string a = Make("a.bin", "abc");
    const std::string earlier = PatternBytes(3000);
    Make("joined.bin", earlier);
    fs::create_directory(dir_ / "sub");
    // The hard link names the output's file a second way, so the refusal must compare files and
    // not path text.
    fs::create_hard_link(FsPath(output_), FsPath(dir_ / "hard.bin"));
    // Relative spellings resolve from dir_ until this object is destroyed.
    const WorkingDirectory inside(dir_.Path());
    ExpectEachRefused({{"same path", {a, output_}, output_},
                       {"same path, first", {output_, a}, output_},
                       {"entry relative", {a, "joined.bin"}, output_},
                       {"output relative", {a, output_}, NativePath("./joined.bin")},
                       {"entry with dot steps", {a, dir_ / "sub/../././joined.bin"}, output_},
                       {"entry a hard link", {a, dir_ / "hard.bin"}, output_},
                       {"output a hard link", {a, output_}, dir_ / "hard.bin"}},
                      earlier);
    EXPECT_EQ(ReadFile(a), "abc");
}

TEST_F(JoinFilesTest, EntryThatCannotBeOpenedStopsTheJoinKeepingWhatWasWritten) {
    const std::string a = Make("a.bin", "abc");
    const std::string b = Make("b.bin", "defg");
    fs::create_directory(dir_ / "folder");
    struct Case {
        const char* label;
        std::vector<std::string> files;
        std::string text;
        std::string left;
        std::vector<int> positions;
    };
    const std::string missing = dir_ / "none.bin";
    // left is what the output holds once the failing entry is reached. It is empty when that entry
    // comes first, and "abc" then "defg" when two entries came before it.
    const Case cases[] = {
        {"first entry missing",
         {missing, a},
         "\"" + missing + "\". " + ReasonFor(Failure::NotFound),
         "",
         {0}},
        {"later entry missing",
         {a, b, missing, a},
         "\"" + missing + "\". " + ReasonFor(Failure::NotFound),
         "abcdefg",
         {0, 33}},
        {"entry is a folder",
         {a, dir_ / "folder"},
         "\"" + dir_ / "folder" + "\". " + ReasonFor(Failure::OpenFolder),
         "abc",
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // progress_ is reset for each case because JoinFailing reports into it and ExpectStoppedAt
        // reads it.
        progress_ = {};
        EXPECT_EQ(JoinFailing<FileOpenError>(c.files, output_), "Cannot open file " + c.text);
        // The output keeps the bytes of every entry copied before the failure.
        EXPECT_EQ(ReadFile(output_), c.left);
        ExpectStoppedAt(c.positions);
    }
}

TEST_F(JoinFilesTest, OutputThatCannotBeCreatedGetsNothingWritten) {
    const std::string a = Make("a.bin", "abc");
    fs::create_directory(dir_ / "folder");
    struct Case {
        const char* label;
        std::string output;
        std::string reason;
    };
    // A folder standing where the output should go cannot be created as a file. FileCreateError
    // carries the path and the reason for CreateOverFolder.
    const Case cases[] = {
        {"output is a folder", dir_ / "folder", ReasonFor(Failure::CreateOverFolder)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(JoinFailing<FileCreateError>({a}, c.output),
                  "Cannot create file \"" + c.output + "\". " + c.reason);
        // Nothing was created inside the folder or beside it, and neither a notice nor progress
        // was shown.
        EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.bin", "folder"}));
        EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
        EXPECT_TRUE(notifier_.messages.empty());
        EXPECT_EQ(progress_.showCalls, 0);
        EXPECT_TRUE(progress_.positions.empty());
    }
}

}  // namespace
}  // namespace tavrin
