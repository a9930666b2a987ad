/*
 * Drives RequestJoin end to end on real files in temporary folders. It uses the fixture's folder
 * dir_, its output path output_ and the recording progress and notifier sinks to see what a user
 * would be shown. Each test builds its inputs with Make or with a split, then runs one or more
 * join requests that give the order and the existing-file choice explicitly. It then checks the
 * joined bytes, the notices in order, the progress positions and which names are left in the
 * folder. A failure shows either as one notice with nothing shown or created, or as an exception.
 */
#include "ops/join/join_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ops/files/file_errors.h"
#include "ops/files/path_rules.h"
#include "ops/split/split_by_size.h"
#include "tests/ops/join/join_files_fixture.h"
#include "tests/support/pieces_in_order.h"
#include "tests/support/system_reasons.h"
#include "tests/support/temp_dir.h"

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

// Round trip: the pieces a size split writes are joined back in number order and must equal the
// input byte for byte.
TEST_F(JoinFilesTest, PiecesOfASplitBySizeJoinBackInNumberOrder) {
    struct Case {
        std::size_t fileSize;
        std::string sizeText;
        SizeUnit unit;
        std::size_t pieceCount;
    };
    // Piece counts: 10000 bytes by 3000 gives three full pieces and one of 1000, so 4. 36 by 12
    // gives three full pieces and an empty fourth. 1000003 bytes by 60 kilobytes gives 17 pieces,
    // whether a kilobyte is taken as 1000 or 1024 bytes.
    const Case cases[] = {
        {10000, "3000", SizeUnit::Bytes, 4},
        {36, "12", SizeUnit::Bytes, 4},  // a whole multiple: the last piece is empty
        {1000003, "60", SizeUnit::Kilobytes, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileSize) + " by " + c.sizeText);
        // Three folders keep the input and the output from ever sitting among the pieces that
        // PiecesInOrder lists.
        TempDir in, pieces, out;
        const std::string contents = PatternBytes(c.fileSize, 7);
        WriteFile(in / "in.bin", contents);
        RecordingProgress progress;
        RecordingNotifier notifier;
        RequestSplitBySize({in / "in.bin", pieces.Path(), c.sizeText, c.unit}, progress, notifier);
        // ASSERT ends this case before the join if the split made a different number of pieces.
        const std::vector<std::string> files = PiecesInOrder(pieces.Path());
        ASSERT_EQ(files.size(), c.pieceCount);

        RequestJoin({files, out / "whole.bin", JoinOrder::Numbers, ExistingFile::Replace}, progress,
                    notifier);
        // The one notifier serves both requests, so it holds the split's "Done" first and the
        // join's "Done." after it.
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
    // Plain names such as a.bin carry no piece number, so repeating one is accepted here, and an
    // empty entry adds no bytes.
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
        // Replace lets each case overwrite the output that the case before it left.
        RequestJoin({c.files, output_, JoinOrder::Numbers, ExistingFile::Replace}, progress,
                    notifier);
        EXPECT_EQ(ReadFile(output_), c.joined);
        EXPECT_EQ(notifier.messages, std::vector<std::string>{"Done."});
    }
}

TEST_F(JoinFilesTest, ReplacesAnExistingOutput) {
    const std::string a = Make("a.bin", "short");
    // The earlier output is longer than the new one, so the check also shows that no old tail
    // survives.
    Make("joined.bin", PatternBytes(5000));
    RequestJoin({{a, a}, output_, JoinOrder::Numbers, ExistingFile::Replace}, progress_, notifier_);
    EXPECT_EQ(ReadFile(output_), "shortshort");
}

TEST_F(JoinFilesTest, ProgressFollowsTheEntryNumberAndIsHiddenAfterwards) {
    struct Case {
        std::size_t count;
        std::vector<int> positions;
    };
    // For n entries the positions are 100*i/(n-1) rounded, and a single entry still reports 0 and
    // 100. With 7 entries the steps are 16.67 apart, giving 17, 33, 50 and so on. With 9 entries
    // 12.5 becomes 12 and 37.5 becomes 38.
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
        RequestJoin({std::vector<std::string>(c.count, a), output_, JoinOrder::Numbers,
                     ExistingFile::Replace},
                    progress, notifier);
        EXPECT_EQ(progress.positions, c.positions);
        // The bar is shown once per join, hidden at the end and set back to 0.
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
    // The empty list is checked before the output, since with both wrong only its notice appears.
    // A bare name, an empty output, a missing folder and a path under a regular file each get the
    // same output notice.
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
        RequestJoin({c.files, c.output, JoinOrder::Numbers, ExistingFile::Replace}, progress,
                    notifier);
        EXPECT_EQ(notifier.messages, std::vector<std::string>{c.notice});
        EXPECT_EQ(progress.showCalls, 0);
        EXPECT_TRUE(progress.positions.empty());
        // Only a.bin is left afterwards, so neither an output nor a partial file was made.
        EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"a.bin"});
    }
    // A bare name would resolve against the current directory, so that place is checked for a
    // stray file too.
    EXPECT_FALSE(fs::exists("tavrin-join-bare.bin"));
}

TEST_F(JoinFilesTest, OutputAmongTheInputsIsRefusedUnderAnySpelling) {
    const std::string a = Make("a.bin", "abc");
    const std::string earlier = PatternBytes(3000);
    Make("joined.bin", earlier);
    fs::create_directory(dir_ / "sub");
    // The hard link gives the output a second name for the same file, so the refusal has to
    // compare files and not path text.
    fs::create_hard_link(FsPath(output_), FsPath(dir_ / "hard.bin"));
    // Relative spellings are resolved from dir_ while this object lives, and the previous current
    // directory comes back when it is destroyed.
    const WorkingDirectory inside(dir_.Path());
    ExpectEachRefused({{"same path", {a, output_}, output_},
                       {"same path, first", {output_, a}, output_},
                       {"entry relative", {a, "joined.bin"}, output_},
                       {"output relative", {a, output_}, NativePath("./joined.bin")},
                       {"entry with dot steps", {a, dir_ / "sub/../././joined.bin"}, output_},
                       {"entry a hard link", {a, dir_ / "hard.bin"}, output_},
                       {"output a hard link", {a, output_}, dir_ / "hard.bin"}},
                      earlier);
    // The entries are only read: a.bin keeps its bytes.
    EXPECT_EQ(ReadFile(a), "abc");
}

TEST_F(JoinFilesTest, EntryThatCannotBeOpenedStopsTheJoinLeavingNoOutput) {
    const std::string a = Make("a.bin", "abc");
    const std::string b = Make("b.bin", "defg");
    fs::create_directory(dir_ / "folder");
    struct Case {
        const char* label;
        std::vector<std::string> files;
        std::string text;
        std::vector<int> positions;
    };
    const std::string missing = dir_ / "none.bin";
    // With four entries the steps would be 0, 33, 67 and 100. The missing third entry ends the run
    // once 0 and 33 are reported, so 67 never appears.
    const Case cases[] = {
        {"first entry missing",
         {missing, a},
         "\"" + missing + "\". " + ReasonFor(Failure::NotFound),
         {0}},
        {"later entry missing",
         {a, b, missing, a},
         "\"" + missing + "\". " + ReasonFor(Failure::NotFound),
         {0, 33}},
        {"entry is a folder",
         {a, dir_ / "folder"},
         "\"" + dir_ / "folder" + "\". " + ReasonFor(Failure::OpenFolder),
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The fixture's progress_ is reset for each case, because JoinFailing reports into it and
        // ExpectStoppedAt reads it.
        progress_ = {};
        // JoinFailing catches FileOpenError and returns its text: the quoted path followed by the
        // system's reason.
        EXPECT_EQ(JoinFailing<FileOpenError>(c.files, output_), "Cannot open file " + c.text);
        // Only the inputs remain: there is no joined.bin, not even holding the bytes of entries
        // copied before the failure.
        EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.bin", "b.bin", "folder"}));
        // The bar is still visible and no "Done." was sent.
        ExpectStoppedAt(c.positions);
    }
}

TEST_F(JoinFilesTest, JoinThatCannotFinishLeavesAnExistingOutputAsItWas) {
    const std::string a = Make("a.bin", PatternBytes(3000, 1));
    fs::create_directory(dir_ / "folder");
    const std::string missing = dir_ / "none.bin";
    // What a shell passes on when a pattern matches nothing.
    const std::string pattern = dir_ / "*-movie.avi-0-KDF";
    // join builds a deferred call so that each case can be run later. files is copied into the
    // inner lambda, while progress is held by reference and must outlive the call, as progress_
    // and stopping do.
    const auto join = [this](std::vector<std::string> files, ProgressSink& progress) {
        return [this, files, &progress] {
            RequestJoin({files, output_, JoinOrder::Numbers, ExistingFile::Replace}, progress,
                        notifier_);
        };
    };
    // The last case is ended through its progress sink after the first entry, rather than by a bad
    // entry.
    StoppingProgress stopping;
    ExpectEachLeavesTheOutputAsItWas({
        {"an entry missing", join({a, missing}, progress_),
         "Cannot open file \"" + missing + "\". " + ReasonFor(Failure::NotFound)},
        {"an entry a folder", join({a, dir_ / "folder"}, progress_),
         "Cannot open file \"" + dir_ / "folder" + "\". " + ReasonFor(Failure::OpenFolder)},
        {"a pattern that matched nothing", join({pattern, a}, progress_),
         "Cannot open file \"" + pattern + "\". " + ReasonFor(Failure::WildcardName)},
        {"stopped after the first entry", join({a, a}, stopping), "stopped"},
    });
}

TEST_F(JoinFilesTest, TwoJoinsOntoOneOutputEachGiveAWholeFileAndTheLastWins) {
    // The first join is overtaken, after its first entry, by a whole second
    // one; written in place, the two would leave their bytes mixed.
    const std::string a = Make("a.bin", PatternBytes(70000, 1));
    const std::string b = Make("b.bin", PatternBytes(50000, 2));
    Make("joined.bin", "earlier");
    // Overtaken runs the second join from inside the first join's first BytesDone report.
    class Overtaken : public RecordingProgress {
      public:
        explicit Overtaken(std::function<void()> second) : second_(std::move(second)) {}
        void BytesDone(std::int64_t, std::int64_t) override {
            // std::exchange empties second_ before the call runs, so later reports from the first
            // join do nothing.
            if (second_) std::exchange(second_, nullptr)();
        }

      private:
        std::function<void()> second_;
    };
    std::string afterSecond;
    Overtaken first([&] {
        RecordingProgress progress;
        RecordingNotifier notifier;
        // The second join runs to completion on its own progress and must succeed, and afterSecond
        // captures what it left.
        EXPECT_TRUE(RequestJoin({{b, b}, output_, JoinOrder::Numbers, ExistingFile::Replace},
                                progress, notifier));
        afterSecond = ReadFile(output_);
    });
    EXPECT_TRUE(RequestJoin({{a, a}, output_, JoinOrder::Numbers, ExistingFile::Replace}, first,
                            notifier_));
    // Each join leaves a whole file of its own. The output holds b twice after the second join,
    // and a twice at the end, because the first join finishes last.
    EXPECT_TRUE(afterSecond == ReadFile(b) + ReadFile(b));
    EXPECT_TRUE(ReadFile(output_) == ReadFile(a) + ReadFile(a));
    // Neither join leaves any other name behind.
    EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.bin", "b.bin", "joined.bin"}));
}

TEST_F(JoinFilesTest, PiecesOfOneSplitWithOneMissingAreRefusedUnlessAskedFor) {
    const std::string one = Make("1-x.bin-0-ABC", "11");
    const std::string two = Make("2-x.bin-0-ABC", "22");
    const std::string four = Make("4-x.bin-0-ABC", "44");
    // Numbers order reads 1, 2 and 4 as places of one split. It names the missing third piece by
    // its expected path in the same folder, before any progress is shown or output created.
    EXPECT_FALSE(RequestJoin({{one, two, four}, output_, JoinOrder::Numbers, ExistingFile::Replace},
                             progress_, notifier_));
    EXPECT_EQ(notifier_.messages,
              std::vector<std::string>{"Piece \"" + dir_ / "3-x.bin-0-ABC" + "\" is missing."});
    EXPECT_EQ(progress_.showCalls, 0);
    EXPECT_FALSE(fs::exists(FsPath(output_)));

    // AsGiven skips the gap check and joins in list order. No existing-file choice is passed, and
    // the output is still absent at this point.
    EXPECT_TRUE(RequestJoin({{one, two, four}, output_, JoinOrder::AsGiven}, progress_, notifier_));
    EXPECT_EQ(ReadFile(output_), "112244");
}

// Given twice, a piece would be joined twice and another one's number would
// hide the gap it leaves: refused in every order, as with a manifest.
TEST_F(JoinFilesTest, APieceGivenTwiceIsRefusedWithoutAManifestToo) {
    // Four pieces of one split, each holding its own digit twice.
    std::vector<std::string> pieces;
    for (const char* n : {"1", "2", "3", "4"}) {
        pieces.push_back(Make(std::string(n) + "-x.bin-0-ABC", std::string(2, n[0])));
    }
    // The notice names pieces[0], the piece that is repeated in every case.
    const std::string again = "\"" + pieces[0] + "\" is given twice.";
    const struct {
        std::vector<std::string> files;
        JoinOrder order;
    } cases[] = {
        {{pieces[3], pieces[2], pieces[1], pieces[0], pieces[0]}, JoinOrder::Numbers},
        {{pieces[0], pieces[0], pieces[3]}, JoinOrder::Numbers},
        {{pieces[0], pieces[1], pieces[0]}, JoinOrder::AsGiven},
    };
    // A repeat is refused whether or not it is adjacent in Numbers order, and in AsGiven order as
    // well, with no output written.
    for (const auto& c : cases) {
        testing::RecordingNotifier notifier;
        EXPECT_FALSE(
            RequestJoin({c.files, output_, c.order, ExistingFile::Replace}, progress_, notifier));
        EXPECT_EQ(notifier.messages, std::vector<std::string>{again});
        EXPECT_FALSE(fs::exists(FsPath(output_)));
    }
    // The same number in two folders is two pieces for one place.
    fs::create_directory(FsPath(dir_ / "other"));
    // This is number 1 again in another folder, and the notice names both paths.
    const std::string elsewhere = Make("other/1-x.bin-0-ABC", "xx");
    testing::RecordingNotifier notifier;
    EXPECT_FALSE(RequestJoin(
        {{pieces[0], elsewhere, pieces[1]}, output_, JoinOrder::Numbers, ExistingFile::Replace},
        progress_, notifier));
    EXPECT_EQ(notifier.messages, std::vector<std::string>{"Pieces \"" + pieces[0] + "\" and \"" +
                                                          elsewhere + "\" have the same number."});
}

TEST_F(JoinFilesTest, AFolderAsOutputIsRefusedWithANoticeSayingSo) {
    const std::string a = Make("a.bin", "abc");
    fs::create_directory(dir_ / "folder");
    // Keep and Replace alike refuse a folder as the output, and the folder stays empty.
    for (const ExistingFile existing : {ExistingFile::Keep, ExistingFile::Replace}) {
        testing::RecordingNotifier notifier;
        EXPECT_FALSE(
            RequestJoin({{a}, dir_ / "folder", JoinOrder::Numbers, existing}, progress_, notifier));
        EXPECT_EQ(notifier.messages,
                  std::vector<std::string>{"The output \"" + dir_ / "folder" +
                                           "\" is a folder; name a file to join into."});
        EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.bin", "folder"}));
        EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
        EXPECT_EQ(progress_.showCalls, 0);
    }
}

// An output that is there is replaced only when the user said so; one that
// appears while the join runs is kept too, and the joined data discarded.
TEST_F(JoinFilesTest, AnExistingOutputIsKeptUnlessItMayBeReplaced) {
    const std::string a = Make("a.bin", "abc");
    Make("joined.bin", "theirs");
    // Without Replace, an existing output is refused before any progress is shown, and its
    // contents stay.
    EXPECT_FALSE(RequestJoin({{a}, output_}, progress_, notifier_));
    EXPECT_EQ(notifier_.messages, std::vector<std::string>{"\"" + output_ + "\" already exists."});
    EXPECT_EQ(ReadFile(output_), "theirs");
    EXPECT_EQ(progress_.showCalls, 0);

    EXPECT_TRUE(RequestJoin({{a}, output_, JoinOrder::Numbers, ExistingFile::Replace}, progress_,
                            notifier_));
    EXPECT_EQ(ReadFile(output_), "abc");
}

TEST_F(JoinFilesTest, AnOutputThatAppearsDuringTheJoinIsKept) {
    const std::string a = Make("a.bin", testing::PatternBytes(300000));
    // Someone saves a file under the output's name while the join copies.
    struct SavingMeanwhile : testing::RecordingProgress {
        std::string output;
        // Each report creates the output if it is still absent, so the output exists before the
        // joined result would be put in place.
        void BytesDone(std::int64_t, std::int64_t) override {
            if (!fs::exists(testing::FsPath(output))) testing::WriteFile(output, "theirs");
        }
    } progress;
    progress.output = output_;
    // The join throws OutputExistsError instead of overwriting, and no notice is sent.
    EXPECT_THROW(RequestJoin({{a}, output_}, progress, notifier_), OutputExistsError);
    EXPECT_EQ(ReadFile(output_), "theirs");
    // Only a.bin and the other writer's joined.bin remain, so the joined data leaves nothing
    // behind.
    EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.bin", "joined.bin"}));
    EXPECT_TRUE(notifier_.messages.empty());
}

}  // namespace
}  // namespace tavrin
